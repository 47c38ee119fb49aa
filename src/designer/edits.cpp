#include "designer/edits.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

#include "report/fr3/properties.h"
#include "report/model/template_bands.h"
#include "util/text_file.h"
#include "util/U_String.h"

namespace ventor::designer {

namespace {

using report::Band;
using report::BandType;
using report::ObjectKind;
using report::ReportPage;
using report::Template;
using report::View;

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// The places that exist and hold objects the designer may change, without repeats.
std::vector<ObjectRef> editable(const Template& t, const std::vector<ObjectRef>& refs) {
  std::vector<ObjectRef> out;
  std::set<ObjectRef> seen;
  for (const ObjectRef& r : refs) {
    const View* v = findObject(t, r);
    if (v && !isLocked(*v) && seen.insert(r).second) out.push_back(r);
  }
  return out;
}

Selection selectionOf(int page, std::vector<ObjectRef> refs) {
  Selection s;
  s.page = page;
  s.objects = std::move(refs);
  return s;
}

Selection bandSelection(int page, int band) {
  Selection s;
  s.page = page;
  s.band = band;
  return s;
}

// "objekt Memo1" or "3 objekty", for the names of edits.
std::string objectsWord(const Template& t, const std::vector<ObjectRef>& refs) {
  if (refs.size() == 1) return "objekt " + findObject(t, refs[0])->name;
  const size_t n = refs.size();
  return std::to_string(n) + (n >= 2 && n <= 4 ? " objekty" : " objektů");
}

// Changes every object by `change`; the edit holds those that changed.
std::unique_ptr<Command> replaceEach(const Template& t, const std::vector<ObjectRef>& refs,
                                     const std::function<void(View&)>& change, std::string text, Selection after) {
  std::vector<ReplaceObjects::Item> items;
  items.reserve(refs.size());
  for (const ObjectRef& r : refs) {
    const View& before = *findObject(t, r);
    View changed = before;
    change(changed);
    if (changed == before) continue;
    items.push_back({r, before, std::move(changed)});
  }
  if (items.empty()) return nullptr;
  auto c = std::make_unique<ReplaceObjects>(std::move(text), std::move(items));
  c->after = std::move(after);
  return c;
}

// ---------------------------------------------------------------------------------------------
// Band order

// Where a band type stands among the bands of a page, top to bottom: 3 is the data area.
int rankOfType(BandType type) {
  switch (type) {
    case BandType::ReportTitle: return 0;
    case BandType::PageHeader: return 1;
    case BandType::ColumnHeader: return 2;
    case BandType::ReportSummary: return 4;
    case BandType::ColumnFooter: return 5;
    case BandType::PageFooter: return 6;
    case BandType::Overlay: return 7;
    default: return 3;
  }
}

// The band that names this one as its child, -1 when none.
int parentOf(const ReportPage& page, int band) {
  const std::string& name = page.bands[static_cast<size_t>(band)].name;
  for (size_t i = 0; i < page.bands.size(); ++i)
    if (static_cast<int>(i) != band && !page.bands[i].child.empty() && util::SameTextAscii(page.bands[i].child, name))
      return static_cast<int>(i);
  return -1;
}

// The first band of a child chain: the band that is no band's child.
int chainHead(const ReportPage& page, int band) {
  for (int steps = 0; steps < static_cast<int>(page.bands.size()); ++steps) {
    const int p = parentOf(page, band);
    if (p < 0) break;
    band = p;
  }
  return band;
}

int rankOfBand(const ReportPage& page, int band) {
  const Band& b = page.bands[static_cast<size_t>(band)];
  return rankOfType(b.type == BandType::Child ? page.bands[static_cast<size_t>(chainHead(page, band))].type : b.type);
}

// The bands of a page with their structure, for finding where a new band goes.
class BandOrder {
 public:
  explicit BandOrder(const ReportPage& page)
      : page_(page), order_(report::bandsInDesignOrder(page)), s_(report::deriveBandStructure(page)) {
    pos_.assign(page.bands.size(), 0);
    for (size_t p = 0; p < order_.size(); ++p) pos_[static_cast<size_t>(order_[p])] = static_cast<int>(p);
  }

  const std::vector<int>& order() const { return order_; }
  int count() const { return static_cast<int>(order_.size()); }
  int pos(int band) const { return pos_[static_cast<size_t>(band)]; }

  // The first design position whose band stands below the rank (the end when none does).
  int firstAbove(int rank) const {
    for (int p = 0; p < count(); ++p)
      if (rankOfBand(page_, order_[static_cast<size_t>(p)]) > rank) return p;
    return count();
  }

  // The data band (index in the structure) that a band is or belongs to; -1 when none.
  int dataNodeOf(int band) const {
    if (band < 0 || band >= static_cast<int>(page_.bands.size())) return -1;
    band = chainHead(page_, band);
    for (size_t i = 0; i < s_.dataBands.size(); ++i)
      if (s_.dataBands[i].band == band) return static_cast<int>(i);
    return s_.ownerOf(band);
  }
  const report::DataBandNode& node(int i) const { return s_.dataBands[static_cast<size_t>(i)]; }

  // The last design position of the band's child chain.
  int chainEnd(int band) const {
    int last = pos(band);
    for (int steps = 0; steps < count(); ++steps) {
      const int c = s_.childOf[static_cast<size_t>(band)];
      if (c < 0) break;
      last = std::max(last, pos(c));
      band = c;
    }
    return last;
  }

  // The last design position of a data band's details (or of the band itself).
  int detailsEnd(int node) const {
    const report::DataBandNode& n = this->node(node);
    int last = chainEnd(n.band);
    for (int d : n.details) last = std::max(last, blockEnd(d));
    return last;
  }
  // ... and of its group footers too.
  int groupFootersEnd(int node) const {
    int last = detailsEnd(node);
    for (const report::GroupBands& g : this->node(node).groups)
      if (g.footer >= 0) last = std::max(last, chainEnd(g.footer));
    return last;
  }
  // Whether a footer placed after the data band's block is bound to it: the data band
  // visited last in the block, and every band between it and this one, has its footer, or a
  // group footer of this band leads back to it.
  bool footerReachesBand(int node) const {
    const report::DataBandNode& n = this->node(node);
    for (const report::GroupBands& g : n.groups)
      if (g.footer >= 0) return true;
    int last = node;
    while (!this->node(last).details.empty()) last = this->node(last).details.back();
    for (int d = last; d != node && d >= 0; d = this->node(d).master)
      if (this->node(d).footer < 0) return false;
    return true;
  }
  // Where the next data band of the node's level or above begins (its header or its first
  // group header), after the node in design order; `end` when there is none.
  int nextUnit(int node, int end) const {
    const int from = pos(this->node(node).band), level = this->node(node).level;
    int best = end;
    for (const report::DataBandNode& n : s_.dataBands) {
      if (n.level > level || pos(n.band) <= from) continue;
      int start = pos(n.band);
      if (n.header >= 0) start = std::min(start, pos(n.header));
      for (const report::GroupBands& g : n.groups) start = std::min(start, pos(g.header));
      best = std::min(best, start);
    }
    return best;
  }
  // The last design position of everything that belongs to a data band.
  int blockEnd(int node) const {
    const report::DataBandNode& n = this->node(node);
    int last = groupFootersEnd(node);
    if (n.footer >= 0) last = std::max(last, chainEnd(n.footer));
    return last;
  }

 private:
  const ReportPage& page_;
  std::vector<int> order_;
  report::BandStructure s_;
  std::vector<int> pos_;
};

// The design position before which a new band of the type goes. The engine binds footers to
// the data band visited last (climbing to masters that have theirs) and a detail to the data
// band one level up visited last, so the places are chosen such that no band already there
// is bound anew.
int insertPosition(const ReportPage& page, BandType type, int near) {
  const BandOrder o(page);
  const int dataEnd = o.firstAbove(3);
  if (rankOfType(type) != 3) return o.firstAbove(rankOfType(type));
  int node = o.dataNodeOf(near);
  const int level = report::dataLevel(type);
  switch (type) {
    case BandType::MasterData: return dataEnd;
    case BandType::Child: return near >= 0 ? o.pos(near) + 1 : dataEnd;
    case BandType::Header:
      if (node < 0) return dataEnd;
      return o.node(node).groups.empty() ? o.pos(o.node(node).band) : o.pos(o.node(node).groups.front().header);
    case BandType::GroupHeader: return node < 0 ? dataEnd : o.pos(o.node(node).band);
    case BandType::GroupFooter: return node < 0 ? dataEnd : o.groupFootersEnd(node) + 1;
    case BandType::Footer:
      if (node < 0) return dataEnd;
      // After the band's block when the bands visited last there lead back to it; else right
      // below the band, before its details.
      return o.footerReachesBand(node) ? o.blockEnd(node) + 1 : o.chainEnd(o.node(node).band) + 1;
    default: break;
  }
  // A detail band: under the data band one level up, before the next data band of that
  // level or above (and its headers), so that it takes no footer of another band.
  while (node >= 0 && o.node(node).level >= level) node = o.node(node).master;
  if (node < 0 || o.node(node).level != level - 1) return dataEnd;
  return o.nextUnit(node, dataEnd);
}

// Bands whose Top changes when the page's bands stand in `order` with these heights: the
// changes as band edits (the band itself given by `changed`, when it is one of them).
void restack(const ReportPage& page, int pageIndex, const std::vector<int>& order, std::vector<double> heights,
             std::vector<ReplaceBands::Item>& items) {
  const std::vector<double> tops = stackedTops(heights, order);
  for (int idx : order) {
    if (idx >= static_cast<int>(page.bands.size())) continue;  // a band being added
    auto found = std::find_if(items.begin(), items.end(), [&](const ReplaceBands::Item& i) { return i.band == idx; });
    const double top = tops[static_cast<size_t>(idx)];
    if (found != items.end()) {
      found->after.top = top;
      continue;
    }
    const Band& b = page.bands[static_cast<size_t>(idx)];
    if (std::abs(b.top - top) < 1e-9) continue;
    Band head = b;
    head.objects.clear();
    ReplaceBands::Item item{pageIndex, idx, head, head};
    item.after.top = top;
    items.push_back(std::move(item));
  }
}

std::vector<double> heightsOf(const ReportPage& page) {
  std::vector<double> h;
  h.reserve(page.bands.size() + 1);
  for (const Band& b : page.bands) h.push_back(b.height);
  return h;
}

std::string baseNameOf(BandType type) { return std::string(report::elementName(type).substr(4)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Names

std::string uniqueName(const Template& t, const std::string& base, const std::vector<std::string>& taken) {
  std::set<std::string> names;
  for (const std::string& n : taken) names.insert(lowerAscii(n));
  for (const ReportPage& p : t.pages) {
    names.insert(lowerAscii(p.name));
    for (const View& v : p.objects) names.insert(lowerAscii(v.name));
    for (const Band& b : p.bands) {
      names.insert(lowerAscii(b.name));
      for (const View& v : b.objects) names.insert(lowerAscii(v.name));
    }
  }
  const std::string lower = lowerAscii(base);
  for (int n = 1;; ++n)
    if (!names.count(lower + std::to_string(n))) return base + std::to_string(n);
}

std::string bandTypeName(BandType type) {
  switch (type) {
    case BandType::ReportTitle: return "Titulek sestavy";
    case BandType::ReportSummary: return "Souhrn sestavy";
    case BandType::PageHeader: return "Záhlaví stránky";
    case BandType::PageFooter: return "Zápatí stránky";
    case BandType::ColumnHeader: return "Záhlaví sloupce";
    case BandType::ColumnFooter: return "Zápatí sloupce";
    case BandType::Header: return "Záhlaví dat";
    case BandType::Footer: return "Zápatí dat";
    case BandType::MasterData: return "Hlavní data";
    case BandType::DetailData: return "Podřízená data";
    case BandType::SubdetailData: return "Data 3. úrovně";
    case BandType::DataBand4: return "Data 4. úrovně";
    case BandType::DataBand5: return "Data 5. úrovně";
    case BandType::DataBand6: return "Data 6. úrovně";
    case BandType::GroupHeader: return "Záhlaví skupiny";
    case BandType::GroupFooter: return "Zápatí skupiny";
    case BandType::Child: return "Připojený pás";
    case BandType::Overlay: return "Podklad stránky";
  }
  return "Pás";
}

std::string objectKindName(const View& v) {
  switch (v.kind) {
    case ObjectKind::Memo: return "Text";
    case ObjectKind::SysMemo: return "Systémový text";
    case ObjectKind::Line: return "Čára";
    case ObjectKind::Shape: return "Tvar";
    case ObjectKind::Picture: return "Obrázek";
    case ObjectKind::Barcode: return "Čárový kód";
    case ObjectKind::Barcode2D: return "2D kód";
    case ObjectKind::CheckBox: return "Zaškrtávací pole";
    case ObjectKind::Subreport: return "Podsestava";
    case ObjectKind::Rich: return "Formátovaný text";
    case ObjectKind::Unknown: return "Nepodporovaný objekt " + v.elementName;
  }
  return "Objekt";
}

// ---------------------------------------------------------------------------------------------
// Guides

namespace {
constexpr std::string_view kVGuides = "VGuides.Text", kHGuides = "HGuides.Text";
}

std::vector<double> pageGuides(const ReportPage& page, bool vertical) {
  std::vector<double> out;
  for (const report::Attribute& a : page.extra) {
    if (a.name != (vertical ? kVGuides : kHGuides)) continue;
    for (std::string_view line : util::SplitLineViews(a.value))
      if (auto v = report::fr3::parseNumber(line)) out.push_back(*v);
  }
  return out;
}

std::unique_ptr<Command> setGuides(const Template& t, int page, bool vertical, std::vector<double> values) {
  return editPage(
      t, page,
      [&](ReportPage& p) {
        const std::string_view name = vertical ? kVGuides : kHGuides;
        // Written as the engine's designer writes them: one a line, with a decimal comma.
        std::string text;
        for (double v : values) {
          std::string item = report::fr3::formatNumber(v);
          std::replace(item.begin(), item.end(), '.', ',');
          if (!text.empty()) text += "\r\n";
          text += item;
        }
        auto it = std::find_if(p.extra.begin(), p.extra.end(), [&](const report::Attribute& a) { return a.name == name; });
        if (it != p.extra.end()) it->value = text;
        else p.extra.push_back({std::string(name), text});
      },
      vertical ? "Svislá vodítka" : "Vodorovná vodítka");
}

// ---------------------------------------------------------------------------------------------
// Place and size

std::unique_ptr<Command> moveObjects(const Template& t, const std::vector<ObjectRef>& refs, double dx, double dy) {
  const auto list = editable(t, refs);
  if (list.empty() || (dx == 0 && dy == 0)) return nullptr;
  return replaceEach(
      t, list,
      [&](View& v) {
        v.left += dx;
        v.top += dy;
      },
      "Přesunout " + objectsWord(t, list), selectionOf(list.front().page, list));
}

std::unique_ptr<Command> resizeObjects(const Template& t, const std::vector<ObjectRef>& refs, double dw, double dh) {
  const auto list = editable(t, refs);
  if (list.empty() || (dw == 0 && dh == 0)) return nullptr;
  return replaceEach(
      t, list,
      [&](View& v) {
        v.width += dw;
        v.height += dh;
        if (v.kind != ObjectKind::Line) {
          v.width = std::max(0.0, v.width);
          v.height = std::max(0.0, v.height);
        }
      },
      "Změnit velikost: " + objectsWord(t, list), selectionOf(list.front().page, list));
}

std::unique_ptr<Command> placeObjects(const Template& t, const std::vector<std::pair<ObjectRef, RectD>>& rects,
                                      std::string text) {
  std::vector<ReplaceObjects::Item> items;
  std::vector<ObjectRef> refs;
  for (const auto& [ref, r] : rects) {
    const View* v = findObject(t, ref);
    if (!v || isLocked(*v)) continue;
    refs.push_back(ref);
    View after = *v;
    after.left = r.x;
    after.top = r.y;
    after.width = r.w;
    after.height = r.h;
    if (after == *v) continue;
    items.push_back({ref, *v, std::move(after)});
  }
  if (items.empty()) return nullptr;
  auto c = std::make_unique<ReplaceObjects>(std::move(text), std::move(items));
  c->after = selectionOf(refs.front().page, refs);
  return c;
}

std::unique_ptr<Command> alignObjects(const Template& t, const std::vector<ObjectRef>& refs, AlignMode mode) {
  const auto list = editable(t, refs);
  if (list.empty() || (list.size() < 2 && mode != AlignMode::CenterInBand)) return nullptr;
  const int page = list.front().page;
  const PageLayout layout = layoutPage(t.pages[static_cast<size_t>(page)]);
  const RectD ref = objectRect(layout, list.front(), *findObject(t, list.front()));
  std::vector<std::pair<ObjectRef, RectD>> rects;
  for (const ObjectRef& r : list) {
    const View& v = *findObject(t, r);
    const RectD a = objectRect(layout, r, v);
    double dx = 0, dy = 0;
    switch (mode) {
      case AlignMode::Left: dx = ref.x - a.x; break;
      case AlignMode::Right: dx = ref.right() - a.right(); break;
      case AlignMode::HCenter: dx = (ref.x + ref.w / 2) - (a.x + a.w / 2); break;
      case AlignMode::Top: dy = ref.y - a.y; break;
      case AlignMode::Bottom: dy = ref.bottom() - a.bottom(); break;
      case AlignMode::VCenter: dy = (ref.y + ref.h / 2) - (a.y + a.h / 2); break;
      case AlignMode::CenterInBand: {
        const BandPlace* b = layout.place(r.band);
        const RectD area = b ? b->body : layout.printable;
        dx = (area.x + area.w / 2) - (a.x + a.w / 2);
        break;
      }
    }
    rects.push_back({r, RectD{v.left + dx, v.top + dy, v.width, v.height}});
  }
  return placeObjects(t, rects, "Zarovnat " + objectsWord(t, list));
}

std::unique_ptr<Command> sameSize(const Template& t, const std::vector<ObjectRef>& refs, SizeMode mode) {
  const auto list = editable(t, refs);
  if (list.size() < 2) return nullptr;
  const View& first = *findObject(t, list.front());
  const double w = std::abs(first.width), h = std::abs(first.height);
  return replaceEach(
      t, list,
      [&](View& v) {
        // A line keeps its direction.
        if (mode != SizeMode::Height) v.width = v.width < 0 ? -w : w;
        if (mode != SizeMode::Width) v.height = v.height < 0 ? -h : h;
      },
      "Stejná velikost: " + objectsWord(t, list), selectionOf(list.front().page, list));
}

std::unique_ptr<Command> moveToBand(const Template& t, int page, int targetBand,
                                    const std::vector<std::pair<ObjectRef, PointD>>& positions) {
  if (page < 0 || page >= static_cast<int>(t.pages.size())) return nullptr;
  if (targetBand >= static_cast<int>(t.pages[static_cast<size_t>(page)].bands.size())) return nullptr;
  std::vector<ReplaceObjects::Item> stay;
  std::vector<InsertObjects::Item> leave, arrive;
  std::vector<ObjectRef> after;
  const int targetSize = static_cast<int>(objectsOf(t, page, targetBand).size());
  std::set<ObjectRef> seen;
  for (const auto& [ref, p] : positions) {
    const View* v = findObject(t, ref);
    if (!v || isLocked(*v) || ref.page != page || !seen.insert(ref).second) continue;
    View moved = *v;
    moved.left = p.x;
    moved.top = p.y;
    if (ref.band == targetBand) {
      after.push_back(ref);
      if (!(moved == *v)) stay.push_back({ref, *v, std::move(moved)});
      continue;
    }
    const ObjectRef to{page, targetBand, targetSize + static_cast<int>(arrive.size())};
    leave.push_back({ref, {}});
    arrive.push_back({to, std::move(moved)});
    after.push_back(to);
  }
  if (stay.empty() && arrive.empty()) return nullptr;
  const std::string target =
      targetBand < 0 ? std::string("na stránku") : "do pásu " + t.pages[static_cast<size_t>(page)].bands[static_cast<size_t>(targetBand)].name;
  auto seq = std::make_unique<CommandSequence>(arrive.empty() ? "Přesunout objekty" : "Přesunout objekty " + target);
  if (!stay.empty()) seq->add(std::make_unique<ReplaceObjects>("", std::move(stay)));
  // The target's own objects stay where they are, so the arriving ones take its end.
  if (!leave.empty()) seq->add(std::make_unique<InsertObjects>("", std::move(leave), false));
  if (!arrive.empty()) seq->add(std::make_unique<InsertObjects>("", std::move(arrive), true));
  seq->after = selectionOf(page, std::move(after));
  return seq;
}

// ---------------------------------------------------------------------------------------------
// Adding and removing objects

namespace {

View newView(const Template& t, NewObject kind, RectD rect, const std::vector<std::string>& taken) {
  View v;
  std::string base;
  double w = kNewObjectWidth, h = kNewObjectHeight;
  switch (kind) {
    case NewObject::Memo:
      v.kind = ObjectKind::Memo;
      v.props = report::MemoProps{};
      // The designer's setting: new memos carry their own font (Arial, 13 px).
      v.parentFont = false;
      base = "Memo";
      break;
    case NewObject::Line: {
      v.kind = ObjectKind::Line;
      report::LineProps l;
      l.diagonal = true;
      v.props = l;
      h = 0;
      base = "Line";
      break;
    }
    case NewObject::Rectangle:
    case NewObject::Ellipse: {
      v.kind = ObjectKind::Shape;
      report::ShapeProps s;
      s.shape = kind == NewObject::Ellipse ? report::ShapeKind::Ellipse : report::ShapeKind::Rectangle;
      v.props = s;
      h = kNewObjectWidth;
      base = "Shape";
      break;
    }
    case NewObject::Picture:
      v.kind = ObjectKind::Picture;
      v.props = report::PictureProps{};
      h = kNewObjectWidth;
      base = "Picture";
      break;
    case NewObject::Barcode: {
      v.kind = ObjectKind::Barcode;
      report::BarcodeProps b;
      b.barType = "bcCode128";
      b.text = "12345678";  // the designer's sample value until an expression is given
      v.props = b;
      h = 2 * kNewObjectHeight;
      base = "BarCode";
      break;
    }
    case NewObject::Barcode2D: {
      v.kind = ObjectKind::Barcode2D;
      report::BarcodeProps b;
      b.twoD = true;
      b.barType = "bcCodeQR";
      b.text = "12345678";
      b.textAsHex = true;
      v.props = b;
      h = kNewObjectWidth;
      base = "Barcode2D";
      break;
    }
    case NewObject::CheckBox:
      v.kind = ObjectKind::CheckBox;
      v.props = report::CheckBoxProps{};
      w = h = kNewObjectHeight;
      base = "CheckBox";
      break;
    case NewObject::Subreport:
      v.kind = ObjectKind::Subreport;
      v.props = report::SubreportProps{};
      base = "Subreport";
      break;
  }
  v.name = uniqueName(t, base, taken);
  const bool clicked = std::abs(rect.w) < 1 && std::abs(rect.h) < 1;
  if (kind == NewObject::Line) {
    v.left = rect.x;
    v.top = rect.y;
    v.width = clicked ? w : rect.w;
    v.height = clicked ? h : rect.h;
  } else {
    const RectD r = rect.normalized();
    v.left = r.x;
    v.top = r.y;
    v.width = clicked ? w : r.w;
    v.height = clicked ? h : r.h;
  }
  return v;
}

}  // namespace

std::unique_ptr<Command> addObject(const Template& t, int page, int band, NewObject kind, RectD rect) {
  if (page < 0 || page >= static_cast<int>(t.pages.size())) return nullptr;
  const ReportPage& p = t.pages[static_cast<size_t>(page)];
  if (band >= static_cast<int>(p.bands.size())) return nullptr;
  std::vector<std::string> taken;
  auto seq = std::make_unique<CommandSequence>("");
  View v = newView(t, kind, rect, taken);
  if (kind == NewObject::Subreport) {
    // The subreport prints a page of its own, on the paper of this one.
    ReportPage sub;
    sub.name = uniqueName(t, "Page", {v.name});
    sub.paperWidth = p.paperWidth;
    sub.paperHeight = p.paperHeight;
    sub.paperSize = p.paperSize;
    sub.orientation = p.orientation;
    sub.leftMargin = p.leftMargin;
    sub.rightMargin = p.rightMargin;
    sub.topMargin = p.topMargin;
    sub.bottomMargin = p.bottomMargin;
    std::get<report::SubreportProps>(v.props).page = sub.name;
    seq->add(std::make_unique<InsertPage>("", static_cast<int>(t.pages.size()), std::move(sub), true));
  }
  const ObjectRef ref{page, band, static_cast<int>(objectsOf(t, page, band).size())};
  seq->setText("Vložit objekt " + v.name);
  seq->add(std::make_unique<InsertObjects>("", std::vector<InsertObjects::Item>{{ref, std::move(v)}}, true));
  seq->after = selectionOf(page, {ref});
  return seq;
}

std::unique_ptr<Command> deleteObjects(const Template& t, const std::vector<ObjectRef>& refs) {
  const auto list = editable(t, refs);
  if (list.empty()) return nullptr;
  std::vector<InsertObjects::Item> items;
  for (const ObjectRef& r : list) items.push_back({r, {}});
  auto c = std::make_unique<InsertObjects>("Odstranit " + objectsWord(t, list), std::move(items), false);
  c->after = selectionOf(list.front().page, {});
  return c;
}

std::unique_ptr<Command> editObjects(const Template& t, const std::vector<ObjectRef>& refs,
                                     const std::function<void(View&)>& change, std::string text) {
  const auto list = editable(t, refs);
  if (list.empty()) return nullptr;
  return replaceEach(t, list, change, std::move(text), selectionOf(list.front().page, list));
}

std::unique_ptr<Command> addFieldMemo(const Template& t, int page, int band, PointD at, const std::string& dataset,
                                      const std::string& field) {
  if (page < 0 || page >= static_cast<int>(t.pages.size()) || dataset.empty() || field.empty()) return nullptr;
  const ReportPage& p = t.pages[static_cast<size_t>(page)];
  if (band >= static_cast<int>(p.bands.size())) return nullptr;
  auto seq = std::make_unique<CommandSequence>("Vložit pole " + dataset + "." + field);

  // The dataset as the report declares it; declared now when it is not yet.
  std::string component;
  for (const report::DataSetRef& d : t.datasets)
    if (util::SameTextAscii(d.dataSetName, dataset)) component = d.dataSet;
  if (component.empty()) {
    std::set<std::string> used;
    for (const report::DataSetRef& d : t.datasets) used.insert(lowerAscii(d.dataSet));
    for (int n = 1; component.empty(); ++n)
      if (!used.count("frxdbdataset" + std::to_string(n))) component = "frxDBDataset" + std::to_string(n);
    Template after = t;
    after.datasets.push_back({component, dataset});
    seq->add(std::make_unique<ReplaceReport>("", t, std::move(after)));
  }

  std::vector<std::string> taken;
  View memo = newView(t, NewObject::Memo, RectD{at.x, at.y, 0, 0}, taken);
  taken.push_back(memo.name);
  std::get<report::MemoProps>(memo.props).text = "[" + dataset + ".\"" + field + "\"]";
  memo.dataSet = component;
  memo.dataSetName = dataset;
  memo.dataField = field;
  const ObjectRef ref{page, band, static_cast<int>(objectsOf(t, page, band).size())};
  std::vector<InsertObjects::Item> items{{ref, memo}};

  // Above it, in the data band's header, the field's name as the column's heading.
  if (band >= 0 && p.bands[static_cast<size_t>(band)].isDataBand()) {
    const report::BandStructure s = report::deriveBandStructure(p);
    const report::DataBandNode* node = s.nodeOfBand(band);
    if (node && node->header >= 0) {
      const Band& header = p.bands[static_cast<size_t>(node->header)];
      View heading = newView(t, NewObject::Memo, RectD{at.x, 0, 0, 0}, taken);
      std::get<report::MemoProps>(heading.props).text = field;
      heading.font.style = report::kBold;
      heading.width = memo.width;
      heading.top = std::max(0.0, std::min(at.y, header.height - heading.height));
      items.push_back({ObjectRef{page, node->header, static_cast<int>(header.objects.size())}, std::move(heading)});
    }
  }
  seq->add(std::make_unique<InsertObjects>("", std::move(items), true));
  seq->after = selectionOf(page, {ref});
  return seq;
}

std::unique_ptr<Command> addTextMemo(const Template& t, int page, int band, PointD at, const std::string& text) {
  if (page < 0 || page >= static_cast<int>(t.pages.size())) return nullptr;
  if (band >= static_cast<int>(t.pages[static_cast<size_t>(page)].bands.size())) return nullptr;
  View memo = newView(t, NewObject::Memo, RectD{at.x, at.y, 0, 0}, {});
  std::get<report::MemoProps>(memo.props).text = text;
  const ObjectRef ref{page, band, static_cast<int>(objectsOf(t, page, band).size())};
  auto c = std::make_unique<InsertObjects>("Vložit objekt " + memo.name, std::vector<InsertObjects::Item>{{ref, std::move(memo)}}, true);
  c->after = selectionOf(page, {ref});
  return c;
}

// ---------------------------------------------------------------------------------------------
// Bands

std::unique_ptr<Command> addBand(const Template& t, int page, BandType type, int near) {
  if (page < 0 || page >= static_cast<int>(t.pages.size())) return nullptr;
  const ReportPage& p = t.pages[static_cast<size_t>(page)];
  Band b;
  b.type = type;
  b.name = uniqueName(t, baseNameOf(type));
  b.height = kNewBandHeight;
  b.width = std::max(0.0, p.printableWidthMm()) * kPxPerMm;
  return insertBand(t, page, std::move(b), near);
}

std::unique_ptr<Command> insertBand(const Template& t, int page, Band b, int near) {
  if (page < 0 || page >= static_cast<int>(t.pages.size())) return nullptr;
  const ReportPage& p = t.pages[static_cast<size_t>(page)];
  if (near >= static_cast<int>(p.bands.size())) near = -1;
  const int index = static_cast<int>(p.bands.size());
  std::vector<int> order = report::bandsInDesignOrder(p);
  const int at = insertPosition(p, b.type, near);
  order.insert(order.begin() + std::clamp(at, 0, static_cast<int>(order.size())), index);
  std::vector<double> heights = heightsOf(p);
  heights.push_back(b.height);

  std::vector<ReplaceBands::Item> items;
  if (b.type == BandType::Child && near >= 0) {
    // Into the chain right after `near`.
    const Band& parent = p.bands[static_cast<size_t>(near)];
    b.child = parent.child;
    Band head = parent;
    head.objects.clear();
    ReplaceBands::Item item{page, near, head, head};
    item.after.child = b.name;
    items.push_back(std::move(item));
  }
  restack(p, page, order, heights, items);
  b.top = stackedTops(heights, order)[static_cast<size_t>(index)];

  auto seq = std::make_unique<CommandSequence>("Přidat pás " + b.name);
  seq->add(std::make_unique<InsertBands>("", std::vector<InsertBands::Item>{{page, index, std::move(b)}}, true));
  if (!items.empty()) seq->add(std::make_unique<ReplaceBands>("", std::move(items)));
  seq->after = bandSelection(page, index);
  return seq;
}

std::unique_ptr<Command> deleteBand(const Template& t, int page, int band) {
  if (page < 0 || page >= static_cast<int>(t.pages.size())) return nullptr;
  const ReportPage& p = t.pages[static_cast<size_t>(page)];
  if (band < 0 || band >= static_cast<int>(p.bands.size())) return nullptr;
  const Band& gone = p.bands[static_cast<size_t>(band)];
  if (isLocked(gone)) return nullptr;
  for (const View& v : gone.objects)
    if (isLocked(v)) return nullptr;  // what the designer cannot edit it does not throw away

  std::vector<ReplaceBands::Item> items;
  // A chain through the band closes over it.
  for (size_t i = 0; i < p.bands.size(); ++i) {
    if (static_cast<int>(i) == band || p.bands[i].child.empty() || !util::SameTextAscii(p.bands[i].child, gone.name))
      continue;
    Band head = p.bands[i];
    head.objects.clear();
    ReplaceBands::Item item{page, static_cast<int>(i), head, head};
    item.after.child = gone.child;
    items.push_back(std::move(item));
  }
  std::vector<int> order = report::bandsInDesignOrder(p);
  order.erase(std::remove(order.begin(), order.end(), band), order.end());
  restack(p, page, order, heightsOf(p), items);

  // The edits of the other bands use the places from before the removal, so they come first.
  auto seq = std::make_unique<CommandSequence>("Odstranit pás " + gone.name);
  if (!items.empty()) seq->add(std::make_unique<ReplaceBands>("", std::move(items)));
  seq->add(std::make_unique<InsertBands>("", std::vector<InsertBands::Item>{{page, band, {}}}, false));
  seq->after = selectionOf(page, {});
  return seq;
}

std::unique_ptr<Command> editBand(const Template& t, int page, int band, const std::function<void(Band&)>& change,
                                  std::string text) {
  if (page < 0 || page >= static_cast<int>(t.pages.size())) return nullptr;
  const ReportPage& p = t.pages[static_cast<size_t>(page)];
  if (band < 0 || band >= static_cast<int>(p.bands.size()) || isLocked(p.bands[static_cast<size_t>(band)])) return nullptr;
  Band head = p.bands[static_cast<size_t>(band)];
  head.objects.clear();
  Band changed = head;
  change(changed);
  changed.objects.clear();
  changed.height = std::max(0.0, changed.height);
  if (changed == head) return nullptr;

  std::vector<ReplaceBands::Item> items{{page, band, head, changed}};
  if (changed.name != head.name) {
    // Child references follow a renamed band.
    for (size_t i = 0; i < p.bands.size(); ++i) {
      if (static_cast<int>(i) == band || !util::SameTextAscii(p.bands[i].child, head.name)) continue;
      Band other = p.bands[i];
      other.objects.clear();
      ReplaceBands::Item item{page, static_cast<int>(i), other, other};
      item.after.child = changed.name;
      items.push_back(std::move(item));
    }
  }
  if (changed.height != head.height || changed.top != head.top) {
    std::vector<double> heights = heightsOf(p);
    heights[static_cast<size_t>(band)] = changed.height;
    // The design order with the band at its new Top (ties in file order, as the reader's).
    std::vector<int> order(p.bands.size());
    std::iota(order.begin(), order.end(), 0);
    auto topOf = [&](int i) { return i == band ? changed.top : p.bands[static_cast<size_t>(i)].top; };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return topOf(a) < topOf(b); });
    restack(p, page, order, heights, items);
  }
  auto c = std::make_unique<ReplaceBands>(std::move(text), std::move(items));
  c->after = bandSelection(page, band);
  return c;
}

std::unique_ptr<Command> setBandHeight(const Template& t, int page, int band, double height) {
  return editBand(
      t, page, band, [&](Band& b) { b.height = height; }, "Výška pásu");
}

// ---------------------------------------------------------------------------------------------
// Pages and the report

std::unique_ptr<Command> editPage(const Template& t, int page, const std::function<void(ReportPage&)>& change,
                                  std::string text) {
  if (page < 0 || page >= static_cast<int>(t.pages.size())) return nullptr;
  const ReportPage& p = t.pages[static_cast<size_t>(page)];
  ReportPage head = p;
  head.bands.clear();
  head.objects.clear();
  ReportPage changed = head;
  change(changed);
  changed.bands.clear();
  changed.objects.clear();
  if (changed == head) return nullptr;
  // A page from the parent template keeps its properties; the guides are the designer's own.
  if (isLocked(p)) {
    auto withoutGuides = [](ReportPage x) {
      std::erase_if(x.extra, [](const report::Attribute& a) { return a.name == kVGuides || a.name == kHGuides; });
      return x;
    };
    if (withoutGuides(changed) != withoutGuides(head)) return nullptr;
  }
  auto seq = std::make_unique<CommandSequence>(text);
  seq->add(std::make_unique<ReplacePage>("", page, head, changed));
  // Bands as wide as the printable area stay so.
  const double oldWidth = p.printableWidthMm() * kPxPerMm, newWidth = changed.printableWidthMm() * kPxPerMm;
  if (std::abs(oldWidth - newWidth) > 1e-6) {
    std::vector<ReplaceBands::Item> items;
    for (size_t i = 0; i < p.bands.size(); ++i) {
      if (std::abs(p.bands[i].width - oldWidth) > 0.5) continue;
      Band b = p.bands[i];
      b.objects.clear();
      ReplaceBands::Item item{page, static_cast<int>(i), b, b};
      item.after.width = std::max(0.0, newWidth);
      items.push_back(std::move(item));
    }
    if (!items.empty()) seq->add(std::make_unique<ReplaceBands>("", std::move(items)));
  }
  Selection s;
  s.page = page;
  seq->after = s;
  return seq;
}

std::unique_ptr<Command> editReport(const Template& t, const std::function<void(Template&)>& change, std::string text) {
  Template head = t;
  head.pages.clear();
  Template changed = head;
  change(changed);
  changed.pages.clear();
  if (changed == head) return nullptr;
  auto c = std::make_unique<ReplaceReport>(std::move(text), std::move(head), std::move(changed));
  return c;
}

std::unique_ptr<Command> addPage(const Template& t) {
  ReportPage p;
  p.name = uniqueName(t, "Page");
  const int index = static_cast<int>(t.pages.size());
  auto c = std::make_unique<InsertPage>("Přidat stránku " + p.name, index, std::move(p), true);
  Selection s;
  s.page = index;
  c->after = s;
  return c;
}

}  // namespace ventor::designer
