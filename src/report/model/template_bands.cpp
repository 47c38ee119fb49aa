#include "report/model/template_bands.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "util/U_String.h"

namespace ventor::report {

namespace {

class Builder {
 public:
  Builder(const ReportPage& page, std::vector<Diagnostic>* diagnostics) : page_(page), diagnostics_(diagnostics) {}

  BandStructure run() {
    s_.childOf.assign(page_.bands.size(), -1);
    for (int idx : bandsInDesignOrder(page_)) visit(idx);
    if (pendingHeader_ >= 0) unbound(pendingHeader_, "pod ní není žádný datový pás");
    for (int g : pendingGroups_) unbound(g, "pod ní není žádný datový pás");
    linkChildren();
    return std::move(s_);
  }

 private:
  void note(int idx, const std::string& what) {
    if (diagnostics_) diagnostics_->push_back({0, "Pás " + page_.bands[static_cast<size_t>(idx)].name + ": " + what});
  }
  void unbound(int idx, const std::string& why) {
    s_.unbound.push_back(idx);
    note(idx, "nebude vytištěn, " + why);
  }

  void pageLevel(int idx, int& slot) {
    if (slot < 0) slot = idx;
    else unbound(idx, "stránka už pás tohoto druhu má");
  }

  void visit(int idx) {
    const Band& band = page_.bands[static_cast<size_t>(idx)];
    switch (band.type) {
      case BandType::ReportTitle: pageLevel(idx, s_.reportTitle); return;
      case BandType::ReportSummary: pageLevel(idx, s_.reportSummary); return;
      case BandType::PageHeader: pageLevel(idx, s_.pageHeader); return;
      case BandType::PageFooter: pageLevel(idx, s_.pageFooter); return;
      case BandType::ColumnHeader: pageLevel(idx, s_.columnHeader); return;
      case BandType::ColumnFooter: pageLevel(idx, s_.columnFooter); return;
      case BandType::Overlay: pageLevel(idx, s_.overlay); return;
      case BandType::Child: return;  // tied by the Child attribute alone
      case BandType::Header:
        if (pendingHeader_ >= 0) unbound(pendingHeader_, "další záhlaví následuje dřív než datový pás");
        pendingHeader_ = idx;
        return;
      case BandType::GroupHeader: pendingGroups_.push_back(idx); return;
      case BandType::GroupFooter: groupFooter(idx); return;
      case BandType::Footer: footer(idx); return;
      default: data(idx, band.dataLevel()); return;
    }
  }

  void data(int idx, int level) {
    DataBandNode node;
    node.band = idx;
    node.level = level;
    for (int l = level - 1; l >= 1 && node.master < 0; --l) node.master = active_[static_cast<size_t>(l)];
    if (level > 1) {
      if (node.master < 0) note(idx, "nad ním není nadřízený datový pás, tiskne se samostatně");
      else if (s_.dataBands[static_cast<size_t>(node.master)].level != level - 1)
        note(idx, "nad ním chybí datový pás o úroveň vyšší, váže se na " +
                      page_.bands[static_cast<size_t>(s_.dataBands[static_cast<size_t>(node.master)].band)].name);
    }
    node.header = pendingHeader_;
    pendingHeader_ = -1;
    for (int g : pendingGroups_) node.groups.push_back({g, -1});
    pendingGroups_.clear();
    const int me = static_cast<int>(s_.dataBands.size());
    if (node.master >= 0) s_.dataBands[static_cast<size_t>(node.master)].details.push_back(me);
    else s_.roots.push_back(me);
    s_.dataBands.push_back(std::move(node));
    active_[static_cast<size_t>(level)] = me;
    for (size_t l = static_cast<size_t>(level) + 1; l < active_.size(); ++l) active_[l] = -1;
    current_ = me;
  }

  void groupFooter(int idx) {
    for (size_t l = active_.size() - 1; l >= 1; --l) {
      const int d = active_[l];
      if (d < 0) continue;
      auto& groups = s_.dataBands[static_cast<size_t>(d)].groups;
      for (size_t g = groups.size(); g-- > 0;) {
        if (groups[g].footer < 0) {
          groups[g].footer = idx;
          current_ = d;
          return;
        }
      }
    }
    unbound(idx, "nad ní není otevřená skupina");
  }

  void footer(int idx) {
    int d = current_;
    while (d >= 0 && s_.dataBands[static_cast<size_t>(d)].footer >= 0) d = s_.dataBands[static_cast<size_t>(d)].master;
    if (d < 0) {
      unbound(idx, "nad ním není datový pás bez zápatí");
      return;
    }
    s_.dataBands[static_cast<size_t>(d)].footer = idx;
    current_ = d;
  }

  void linkChildren() {
    const auto& bands = page_.bands;
    std::vector<bool> named(bands.size(), false);
    for (size_t i = 0; i < bands.size(); ++i) {
      if (bands[i].child.empty()) continue;
      int target = -1;
      for (size_t j = 0; j < bands.size(); ++j)
        if (bands[j].type == BandType::Child && util::SameTextAscii(bands[j].name, bands[i].child)) target = static_cast<int>(j);
      if (target < 0) {
        note(static_cast<int>(i), "podřízený pás " + bands[i].child + " neexistuje");
        continue;
      }
      s_.childOf[i] = target;
    }
    // Cut chains that return to a band already in them.
    for (size_t i = 0; i < bands.size(); ++i) {
      std::vector<bool> seen(bands.size(), false);
      size_t b = i;
      seen[b] = true;
      while (s_.childOf[b] >= 0) {
        const size_t next = static_cast<size_t>(s_.childOf[b]);
        if (seen[next]) {
          note(static_cast<int>(b), "podřízené pásy tvoří kruh, řetěz se zde přerušuje");
          s_.childOf[b] = -1;
          break;
        }
        seen[next] = true;
        b = next;
      }
    }
    for (size_t i = 0; i < bands.size(); ++i)
      if (s_.childOf[i] >= 0) named[static_cast<size_t>(s_.childOf[i])] = true;
    for (size_t i = 0; i < bands.size(); ++i)
      if (bands[i].type == BandType::Child && !named[i]) unbound(static_cast<int>(i), "žádný pás jej neuvádí jako podřízený");
  }

  const ReportPage& page_;
  std::vector<Diagnostic>* diagnostics_;
  BandStructure s_;
  int pendingHeader_ = -1;
  std::vector<int> pendingGroups_;
  std::array<int, 7> active_{-1, -1, -1, -1, -1, -1, -1};  // by level 1..6: the data band in effect
  int current_ = -1;  // the data band a following footer refers to
};

}  // namespace

std::vector<int> bandsInDesignOrder(const ReportPage& page) {
  std::vector<int> order(page.bands.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return page.bands[static_cast<size_t>(a)].top < page.bands[static_cast<size_t>(b)].top;
  });
  return order;
}

BandStructure deriveBandStructure(const ReportPage& page, std::vector<Diagnostic>* diagnostics) {
  return Builder(page, diagnostics).run();
}

const DataBandNode* BandStructure::nodeOfBand(int bandIndex) const {
  for (const DataBandNode& n : dataBands)
    if (n.band == bandIndex) return &n;
  return nullptr;
}

int BandStructure::ownerOf(int bandIndex) const {
  for (size_t i = 0; i < dataBands.size(); ++i) {
    const DataBandNode& n = dataBands[i];
    if (n.header == bandIndex || n.footer == bandIndex) return static_cast<int>(i);
    for (const GroupBands& g : n.groups)
      if (g.header == bandIndex || g.footer == bandIndex) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace ventor::report
