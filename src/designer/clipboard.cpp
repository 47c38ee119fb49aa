#include "designer/clipboard.h"

#include <algorithm>
#include <cctype>

#include "designer/edits.h"
#include "designer/page_layout.h"
#include "report/fr3/fr3.h"
#include "report/model/template_bands.h"
#include "util/U_String.h"

namespace ventor::designer {

namespace {

constexpr const char* kFragmentPage = "Clipboard";

// The name without its trailing number ("Memo12" gives "Memo"); a default for none.
std::string nameBase(const std::string& name, const std::string& fallback) {
  size_t end = name.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
  std::string base = name.substr(0, end);
  return base.empty() ? fallback : base;
}

bool hasName(const report::Template& t, const std::string& name) {
  for (const report::ReportPage& p : t.pages) {
    if (util::SameTextAscii(p.name, name)) return true;
    for (const report::View& v : p.objects)
      if (util::SameTextAscii(v.name, name)) return true;
    for (const report::Band& b : p.bands) {
      if (util::SameTextAscii(b.name, name)) return true;
      for (const report::View& v : b.objects)
        if (util::SameTextAscii(v.name, name)) return true;
    }
  }
  return false;
}

// A free name for a pasted part: its own when nobody has it, else its base with a number.
std::string freeName(const report::Template& t, const std::string& name, const std::string& fallback,
                     std::vector<std::string>& taken) {
  bool clash = name.empty() || hasName(t, name);
  for (const std::string& n : taken) clash = clash || util::SameTextAscii(n, name);
  std::string out = clash ? uniqueName(t, nameBase(name, fallback), taken) : name;
  taken.push_back(out);
  return out;
}

}  // namespace

std::string copyFragment(const report::Template& t, const Selection& s) {
  if (s.page < 0 || s.page >= static_cast<int>(t.pages.size())) return {};
  const report::ReportPage& page = t.pages[static_cast<size_t>(s.page)];
  report::Template frag;
  frag.version = t.version;
  report::ReportPage fp;
  fp.name = kFragmentPage;
  if (!s.objects.empty()) {
    const PageLayout layout = layoutPage(page);
    const PointD base = layout.origin(s.objects.front().band);
    for (const ObjectRef& r : s.objects) {
      const report::View* v = findObject(t, r);
      if (!v) continue;
      report::View copy = *v;
      const PointD o = layout.origin(r.band);
      copy.left += o.x - base.x;
      copy.top += o.y - base.y;
      fp.objects.push_back(std::move(copy));
    }
  } else if (s.band >= 0 && s.band < static_cast<int>(page.bands.size())) {
    fp.bands.push_back(page.bands[static_cast<size_t>(s.band)]);
  }
  if (fp.objects.empty() && fp.bands.empty()) return {};
  frag.pages.push_back(std::move(fp));
  return report::writeTemplate(frag);
}

std::unique_ptr<Command> pasteFragment(const report::Template& t, int page, int band, std::string_view text) {
  if (page < 0 || page >= static_cast<int>(t.pages.size())) return nullptr;
  const report::ReportPage& p = t.pages[static_cast<size_t>(page)];
  if (band >= static_cast<int>(p.bands.size())) band = -1;
  report::Template frag;
  try {
    frag = report::readTemplate(text);
  } catch (const report::TemplateError&) {
    return nullptr;
  }
  if (frag.pages.empty()) return nullptr;
  report::ReportPage& fp = frag.pages.front();
  if (fp.objects.empty() && fp.bands.empty()) return nullptr;  // nothing to paste

  std::vector<std::string> taken;
  auto seq = std::make_unique<CommandSequence>("Vložit ze schránky");
  Selection after;
  after.page = page;

  if (!fp.objects.empty()) {
    double top = 1e300, bottom = -1e300;
    for (const report::View& v : fp.objects) {
      top = std::min(top, std::min(v.top, v.top + v.height));
      bottom = std::max(bottom, std::max(v.top, v.top + v.height));
    }
    double dy = 0;
    if (band >= 0) {
      const double height = p.bands[static_cast<size_t>(band)].height;
      if (bottom > height) dy = std::max(-top, height - bottom);
      if (top + dy < 0) dy = -top;
    }
    std::vector<InsertObjects::Item> items;
    const int size = static_cast<int>(objectsOf(t, page, band).size());
    for (report::View& v : fp.objects) {
      v.name = freeName(t, v.name, "Memo", taken);
      v.top += dy;
      const ObjectRef ref{page, band, size + static_cast<int>(items.size())};
      after.objects.push_back(ref);
      items.push_back({ref, std::move(v)});
    }
    seq->add(std::make_unique<InsertObjects>("", std::move(items), true));
  }

  if (!fp.bands.empty()) {
    // Each band where its type goes; child names inside the fragment follow renames, others
    // are dropped, so that a pasted band never takes over a band of the page as its child.
    std::vector<std::pair<std::string, std::string>> renamed;
    for (report::Band& b : fp.bands) {
      const std::string old = b.name;
      b.name = freeName(t, b.name, std::string(report::elementName(b.type).substr(4)), taken);
      renamed.push_back({old, b.name});
      for (report::View& v : b.objects) v.name = freeName(t, v.name, "Memo", taken);
    }
    for (report::Band& b : fp.bands) {
      std::string child;
      for (const auto& [old, now] : renamed)
        if (!b.child.empty() && util::SameTextAscii(old, b.child)) child = now;
      b.child = child;
    }
    report::Template work = t;  // the page grows band by band, each placed against it
    auto bands = std::make_unique<CommandSequence>("");
    for (report::Band& b : fp.bands) {
      auto add = insertBand(work, page, std::move(b), band);
      if (!add) continue;
      add->apply(work);
      after.band = static_cast<int>(work.pages[static_cast<size_t>(page)].bands.size()) - 1;
      bands->add(std::move(add));
    }
    seq->add(std::move(bands));
    if (!fp.objects.empty()) after.band = -1;
  }
  if (seq->empty()) return nullptr;
  seq->after = after;
  return seq;
}

}  // namespace ventor::designer
