#include "report/expr/template_expressions.h"

#include "report/model/template_bands.h"

namespace ventor::report {

namespace {

class Compiler {
 public:
  Compiler(const Template& t, std::vector<std::string> hostFunctions)
      : t_(t), out_{ExprProgram(t, std::move(hostFunctions)), {}} {}

  TemplateExpressions run() {
    for (const ReportPage& p : t_.pages) out_.pages.push_back(page(p));
    return std::move(out_);
  }

 private:
  ExprProgram& program() { return out_.program; }

  PageExpressions page(const ReportPage& p) {
    PageExpressions pe;
    pe.outline = program().compile(p.outlineText, {"", p.name, ""});
    const BandStructure s = deriveBandStructure(p);
    for (size_t i = 0; i < p.bands.size(); ++i) {
      const Band& b = p.bands[i];
      std::string dataBand;
      if (b.isDataBand()) dataBand = b.name;
      else if (const int owner = s.ownerOf(static_cast<int>(i)); owner >= 0)
        dataBand = p.bands[static_cast<size_t>(s.dataBands[static_cast<size_t>(owner)].band)].name;
      pe.bands.push_back(band(b, dataBand));
    }
    for (const View& v : p.objects) pe.objects.push_back(view(v, {"", v.name, ""}));
    return pe;
  }

  BandExpressions band(const Band& b, const std::string& dataBand) {
    BandExpressions be;
    const CompileSite site{b.name, b.name, dataBand};
    be.condition = program().compile(b.condition, site);
    be.filter = program().compile(b.filter, site);
    be.outline = program().compile(b.outlineText, site);
    for (const View& v : b.objects) be.objects.push_back(view(v, {b.name, v.name, dataBand}));
    return be;
  }

  // The field a DataField binding names, as an expression.
  ExprId boundField(const View& v, const CompileSite& site) {
    if (v.dataField.empty()) return -1;
    return program().compile("<" + t_.dataSetAlias(v.dataSet, v.dataSetName) + ".\"" + v.dataField + "\">", site);
  }

  ViewExpressions view(const View& v, const CompileSite& site) {
    ViewExpressions ve;
    if (const MemoProps* m = v.memo()) {
      if (m->text.empty() && !v.dataField.empty())
        ve.text = program().compileText("[" + t_.dataSetAlias(v.dataSet, v.dataSetName) + ".\"" + v.dataField + "\"]",
                                        "[", "]", true, site);
      else
        ve.text = program().compileMemo(*m, site);
      for (const Highlight& h : m->highlights) ve.highlights.push_back(program().compile(h.condition, site));
    } else if (const BarcodeProps* b = v.barcode()) {
      ve.value = !b->expression.empty() ? program().compile(b->expression, site) : boundField(v, site);
      if (ve.value < 0) ve.text = program().compileText(b->text, "[", "]", true, site);
    } else if (const CheckBoxProps* c = v.checkBox()) {
      ve.value = !c->expression.empty() ? program().compile(c->expression, site) : boundField(v, site);
    } else if (const PictureProps* p = v.picture()) {
      ve.value = boundField(v, site);
      ve.text = program().compileText(p->fileLink, "[", "]", true, site);
    }
    return ve;
  }

  const Template& t_;
  TemplateExpressions out_;
};

}  // namespace

TemplateExpressions compileTemplate(const Template& tmpl, std::vector<std::string> hostFunctions) {
  return Compiler(tmpl, std::move(hostFunctions)).run();
}

}  // namespace ventor::report
