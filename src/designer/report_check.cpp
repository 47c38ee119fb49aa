#include "designer/report_check.h"

#include <algorithm>

#include "designer/page_layout.h"
#include "report/expr/expr.h"
#include "report/model/template_bands.h"
#include "util/U_String.h"

namespace ventor::designer {

namespace {

using report::ObjectKind;

constexpr double kSlack = 0.5;  // px: rounding of positions stored with a few decimals

bool isMemo(const report::View& v) { return v.kind == ObjectKind::Memo || v.kind == ObjectKind::SysMemo; }

class Checker {
 public:
  Checker(const report::Template& t, const DataCatalog& data) : t_(t), data_(data), program_(t) {}

  std::vector<Problem> run() {
    for (const report::Variable& v : t_.variables) variable(v);
    for (const report::VariableCategory& c : t_.variableCategories)
      for (const report::Variable& v : c.variables) variable(v);
    for (size_t p = 0; p < t_.pages.size(); ++p) page(static_cast<int>(p));
    return std::move(out_);
  }

 private:
  void add(std::string message, int page, int band, std::optional<ObjectRef> object = std::nullopt) {
    out_.push_back({std::move(message), page, band, object});
  }

  // Compiles an expression (or a text with expressions); its faults and the fields it names
  // that the data lacks become problems of the place.
  template <class Compile>
  void expressions(Compile compile, int page, int band, std::optional<ObjectRef> object) {
    const size_t diags = program_.diagnostics().size(), fields = program_.fields().size();
    compile();
    const auto& d = program_.diagnostics();
    for (size_t i = diags; i < d.size(); ++i) add(d[i].message, page, band, object);
    if (!data_.hasData) return;
    const auto& f = program_.fields();
    for (size_t i = fields; i < f.size(); ++i) {
      const DataSetInfo* ds = data_.find(f[i].dataSet);
      if (!ds || !ds->available) continue;  // the dataset itself is reported where a band names it
      const bool known = std::any_of(ds->fields.begin(), ds->fields.end(),
                                     [&](const FieldInfo& fi) { return util::SameTextAscii(fi.name, f[i].field); });
      if (!known) add("Pole " + f[i].dataSet + ".\"" + f[i].field + "\" v testovacích datech není.", page, band, object);
    }
  }

  void variable(const report::Variable& v) {
    if (v.value.empty()) return;
    expressions([&] { program_.compile(v.value, {"", "proměnná " + v.name, ""}); }, -1, -1, std::nullopt);
  }

  void dataset(const std::string& alias, const std::string& owner, int page, int band) {
    if (alias.empty()) return;
    if (data_.hasData) {
      const DataSetInfo* ds = data_.find(alias);
      if (!ds || !ds->available) add(owner + ": datová sada " + alias + " v testovacích datech není.", page, band);
      return;
    }
    const bool declared = std::any_of(t_.datasets.begin(), t_.datasets.end(), [&](const report::DataSetRef& d) {
      return util::SameTextAscii(d.dataSetName, alias) || util::SameTextAscii(d.dataSet, alias);
    });
    if (!declared) add(owner + ": datová sada " + alias + " není v seznamu dat sestavy.", page, band);
  }

  void page(int p) {
    const report::ReportPage& page = t_.pages[static_cast<size_t>(p)];
    const PageLayout layout = layoutPage(page);
    dataset(t_.dataSetAlias(page.dataSet, page.dataSetName), "Stránka " + page.name, p, -1);
    if (!page.outlineText.empty())
      expressions([&] { program_.compile(page.outlineText, {"", page.name, ""}); }, p, -1, std::nullopt);

    std::vector<report::Diagnostic> structure;
    report::deriveBandStructure(page, &structure);
    for (const report::Diagnostic& d : structure) {
      // The structure's remarks begin with the band's name.
      int band = -1;
      for (size_t b = 0; b < page.bands.size(); ++b)
        if (d.message.starts_with("Pás " + page.bands[b].name + ":")) band = static_cast<int>(b);
      add(d.message + ".", p, band);
    }

    for (const BandPlace& place : layout.bands) {
      const int b = place.band;
      const report::Band& band = page.bands[static_cast<size_t>(b)];
      const report::CompileSite site{band.name, "", ""};
      if (band.isDataBand()) dataset(t_.dataSetAlias(band.dataSet, band.dataSetName), "Datový pás " + band.name, p, b);
      if (!band.filter.empty()) expressions([&] { program_.compile(band.filter, site); }, p, b, std::nullopt);
      if (!band.condition.empty()) expressions([&] { program_.compile(band.condition, site); }, p, b, std::nullopt);
      if (!band.outlineText.empty()) expressions([&] { program_.compile(band.outlineText, site); }, p, b, std::nullopt);
      for (size_t i = 0; i < band.objects.size(); ++i) object(page, layout, ObjectRef{p, b, static_cast<int>(i)});
      if (band.isDataBand()) overlaps(band, p, b);
    }
    for (size_t i = 0; i < page.objects.size(); ++i) object(page, layout, ObjectRef{p, -1, static_cast<int>(i)});
  }

  void object(const report::ReportPage& page, const PageLayout& layout, const ObjectRef& ref) {
    const report::View& v = *findObject(t_, ref);
    if (isLocked(v)) return;
    const report::Band* band = ref.band >= 0 ? &page.bands[static_cast<size_t>(ref.band)] : nullptr;
    const report::CompileSite site{band ? band->name : std::string(), v.name, ""};
    const RectD local = RectD{v.left, v.top, v.width, v.height}.normalized();
    if (band && (local.x < -kSlack || local.y < -kSlack || local.right() > band->width + kSlack ||
                 local.bottom() > band->height + kSlack))
      add("Objekt " + v.name + " přesahuje pás " + band->name + ".", ref.page, ref.band, ref);
    const RectD r = objectRect(layout, ref, v);
    const RectD& area = layout.printable;
    if (r.x < area.x - kSlack || r.right() > area.right() + kSlack ||
        (!band && (r.y < area.y - kSlack || r.bottom() > area.bottom() + kSlack)))
      add("Objekt " + v.name + " leží mimo tiskovou plochu stránky " + page.name + ".", ref.page, ref.band, ref);

    if (const report::MemoProps* m = v.memo()) {
      expressions([&] { program_.compileMemo(*m, site); }, ref.page, ref.band, ref);
      for (const report::Highlight& h : m->highlights)
        if (!h.condition.empty()) expressions([&] { program_.compile(h.condition, site); }, ref.page, ref.band, ref);
    } else if (const report::BarcodeProps* b = v.barcode()) {
      if (!b->expression.empty()) expressions([&] { program_.compile(b->expression, site); }, ref.page, ref.band, ref);
    } else if (const report::CheckBoxProps* c = v.checkBox()) {
      if (!c->expression.empty()) expressions([&] { program_.compile(c->expression, site); }, ref.page, ref.band, ref);
    } else if (const report::SubreportProps* s = v.subreport()) {
      if (!t_.findPage(s->page))
        add("Podsestava " + v.name + " odkazuje na stránku " + s->page + ", která neexistuje.", ref.page, ref.band, ref);
    }
    if (!v.dataSetName.empty() || !v.dataSet.empty()) {
      const std::string alias = t_.dataSetAlias(v.dataSet, v.dataSetName);
      const DataSetInfo* ds = data_.hasData ? data_.find(alias) : nullptr;
      if (data_.hasData && (!ds || !ds->available))
        add("Objekt " + v.name + ": datová sada " + alias + " v testovacích datech není.", ref.page, ref.band, ref);
    }
  }

  // Memos of a data band that cover each other print their texts over each other.
  void overlaps(const report::Band& band, int p, int b) {
    struct Box {
      RectD r;
      int index;
    };
    std::vector<Box> boxes;
    for (size_t i = 0; i < band.objects.size(); ++i) {
      const report::View& v = band.objects[i];
      if (!isMemo(v) || !v.visible) continue;
      boxes.push_back({RectD{v.left, v.top, v.width, v.height}.normalized(), static_cast<int>(i)});
    }
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& c) { return a.r.x < c.r.x; });
    for (size_t i = 0; i < boxes.size(); ++i) {
      for (size_t j = i + 1; j < boxes.size() && boxes[j].r.x < boxes[i].r.right() - kSlack; ++j) {
        const RectD& a = boxes[i].r;
        const RectD& c = boxes[j].r;
        const double w = std::min(a.right(), c.right()) - std::max(a.x, c.x);
        const double h = std::min(a.bottom(), c.bottom()) - std::max(a.y, c.y);
        if (w <= kSlack || h <= kSlack) continue;
        const int first = std::min(boxes[i].index, boxes[j].index), second = std::max(boxes[i].index, boxes[j].index);
        add("Objekty " + band.objects[static_cast<size_t>(first)].name + " a " +
                band.objects[static_cast<size_t>(second)].name + " se v datovém pásu " + band.name + " překrývají.",
            p, b, ObjectRef{p, b, second});
      }
    }
  }

  const report::Template& t_;
  const DataCatalog& data_;
  report::ExprProgram program_;
  std::vector<Problem> out_;
};

}  // namespace

std::vector<Problem> checkReport(const report::Template& t, const DataCatalog& data) { return Checker(t, data).run(); }

std::vector<std::string> checkExpression(const report::Template& t, const DataCatalog& data, std::string_view text,
                                         bool memoText, std::string_view open, std::string_view close) {
  std::vector<std::string> out;
  report::ExprProgram program(t);
  const size_t diags = program.diagnostics().size(), fields = program.fields().size();
  if (memoText) {
    program.compileText(text, open, close);
    for (const auto& [expression, part] : report::splitText(text, open, close))
      if (!expression && !open.empty() && part.find(open) != std::string::npos)
        out.push_back("Výraz začatý „" + std::string(open) + "“ nemá konec „" + std::string(close) + "“.");
  } else {
    program.compile(text);
  }
  const auto& d = program.diagnostics();
  for (size_t i = diags; i < d.size(); ++i) out.push_back(d[i].message);
  if (data.hasData) {
    for (size_t i = fields; i < program.fields().size(); ++i) {
      const report::FieldSymbol& f = program.fields()[i];
      const DataSetInfo* ds = data.find(f.dataSet);
      if (!ds || !ds->available) {
        out.push_back("Datová sada " + f.dataSet + " v testovacích datech není.");
        continue;
      }
      if (std::none_of(ds->fields.begin(), ds->fields.end(),
                       [&](const FieldInfo& fi) { return util::SameTextAscii(fi.name, f.field); }))
        out.push_back("Pole " + f.dataSet + ".\"" + f.field + "\" v testovacích datech není.");
    }
  }
  return out;
}

}  // namespace ventor::designer
