#include "designer/object_painter.h"

#include "report/expr/format.h"
#include "report/fill/objects.h"
#include "report/output/render.h"
#include "report/pages/prepared.h"

namespace ventor::designer {

namespace {

// The fill's host for objects shown as designed: nothing is evaluated, no file is read.
class DesignHost : public report::fill::ObjectHost {
 public:
  explicit DesignHost(report::PictureStore& pictures) : pictures_(pictures) {}
  const report::Locale& locale() const override { return locale_; }
  void render(const report::CompiledText&, const report::MemoProps*, std::string& out, report::Value*) override {
    out.clear();
  }
  bool test(report::ExprId, const report::Value*) override { return false; }
  report::Value evaluate(report::ExprId) override { return {}; }
  double subreport(int, double, report::PreparedPage& fragment) override {
    fragment = report::PreparedPage();
    return 0;
  }
  report::PictureStore& pictures() override { return pictures_; }
  std::string pictureFile(const std::string&) override { return {}; }
  void warn(const std::string&) override { warned = true; }
  // The canvas shows no page count; a text sized to one is sized for three digits.
  std::string pageCountForMeasuring() const override { return "888"; }

  bool warned = false;

 private:
  report::PictureStore& pictures_;
  report::Locale locale_;
};

// What the object shows in the designer: a memo its text as written (a memo bound to a
// field without a text, the field), a barcode its static value.
std::string designText(const report::View& v) {
  if (const report::MemoProps* m = v.memo()) {
    if (!m->text.empty() || v.dataField.empty()) return m->text;
    return "[" + (v.dataSetName.empty() ? v.dataSet : v.dataSetName) + ".\"" + v.dataField + "\"]";
  }
  if (const report::BarcodeProps* b = v.barcode()) return b->text.empty() ? std::string("12345678") : b->text;
  return {};
}

}  // namespace

struct ObjectPainter::Entry {
  std::vector<report::View> view;  // the object at (0, 0)
  std::vector<report::ViewExpressions> exprs;
  std::vector<report::fill::CompiledView> compiled;
  report::PreparedPage page;
  bool drawn = false;  // the engine drew something
  bool used = false;
};

ObjectPainter::ObjectPainter()
    : pictures_(std::make_shared<report::PictureStore>()), renderer_(std::make_unique<report::PageRenderer>(pictures_)) {}

ObjectPainter::~ObjectPainter() = default;

ObjectPainter::Entry& ObjectPainter::entryFor(const report::View& v) {
  std::unique_ptr<Entry>& slot = cache_[&v];
  if (slot) {
    // The same look at another place needs no new fragment.
    report::View& cachedView = slot->view.front();
    cachedView.left = v.left;
    cachedView.top = v.top;
    const bool same = cachedView == v;
    cachedView.left = cachedView.top = 0;
    if (same) return *slot;
  }
  slot = std::make_unique<Entry>();
  Entry& e = *slot;
  e.view.push_back(v);
  e.view.front().left = e.view.front().top = 0;
  report::ViewExpressions expr;
  expr.text.parts.push_back({designText(v), -1, std::nullopt, 0});
  e.exprs.push_back(std::move(expr));

  DesignHost host(*pictures_);
  report::fill::CompileInput in;
  in.host = &host;
  in.pageIndex = [](const std::string&) { return -1; };
  report::fill::compileObjects(e.view, e.exprs, in, e.compiled);
  report::fill::layoutAsDesigned(e.compiled, host);
  int32_t band = 0;
  host.warned = false;
  report::fill::drawObjects(e.compiled, e.page, 0, 0, band, host);
  const report::fill::CompiledView& c = e.compiled.front();
  switch (v.kind) {
    case report::ObjectKind::Unknown:
    case report::ObjectKind::Subreport: e.drawn = false; break;
    case report::ObjectKind::Picture: e.drawn = c.embedded != UINT32_MAX; break;
    case report::ObjectKind::Barcode:
    case report::ObjectKind::Barcode2D: e.drawn = !c.skip && !host.warned; break;
    default: e.drawn = true; break;
  }
  return e;
}

bool ObjectPainter::draw(QPainter& painter, const report::View& v) {
  Entry& e = entryFor(v);
  if (!e.used) {
    e.used = true;
    ++used_;
  }
  if (!e.page.objects.empty()) renderer_->render(painter, e.page);
  return e.drawn;
}

void ObjectPainter::beginPass() {
  for (auto& [view, entry] : cache_) entry->used = false;
  used_ = 0;
}

void ObjectPainter::endPass() {
  // Objects out of sight keep their fragments unless the cache holds many more than a pass needs.
  if (cache_.size() <= 2 * used_ + 256) return;
  for (auto it = cache_.begin(); it != cache_.end();) it = it->second->used ? std::next(it) : cache_.erase(it);
}

}  // namespace ventor::designer
