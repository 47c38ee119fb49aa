// Writes the template model as .fr3 XML.
//
// The model is turned into an element tree, property by property, writing what differs from
// the format's defaults (geometry and paper always), then the tree is serialised. The
// attributes and elements the reader kept unread follow the typed ones; an attribute name
// that was already written is not written twice.
#include <QString>

#include <charconv>
#include <set>

#include "report/fr3/fr3.h"
#include "report/fr3/property_stream.h"
#include "util/text_file.h"

namespace ventor::report {

namespace {

std::string FormatNumber(double v) {
  if (v == 0) return "0";
  char buf[32];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

const char* Bool(bool v) { return v ? "True" : "False"; }

// The attributes of one element under construction.
class Attrs {
 public:
  void add(std::string_view name, std::string value) {
    if (names_.insert(std::string(name)).second) list_.push_back({std::string(name), std::move(value)});
  }
  void str(std::string_view name, const std::string& v) {
    if (!v.empty()) add(name, v);
  }
  void num(std::string_view name, double v, std::optional<double> def = std::nullopt) {
    if (!def || v != *def) add(name, FormatNumber(v));
  }
  void integer(std::string_view name, int64_t v, std::optional<int64_t> def = std::nullopt) {
    if (!def || v != *def) add(name, std::to_string(v));
  }
  void boolean(std::string_view name, bool v, bool def) {
    if (v != def) add(name, Bool(v));
  }
  void color(std::string_view name, Color v, Color def) {
    if (v != def) add(name, std::to_string(v.value));
  }
  template <class E>
  void enumeration(std::string_view name, E v, E def) {
    if (v != def) add(name, std::string(ToString(v)));
  }
  void all(const Attributes& attrs) {
    for (const Attribute& a : attrs) add(a.name, a.value);
  }
  Attributes take() { return std::move(list_); }

 private:
  Attributes list_;
  std::set<std::string> names_;
};

std::string Cat(std::string_view a, std::string_view b) { return std::string(a) + std::string(b); }

void WriteFont(Attrs& a, std::string_view prefix, const Font& f) {
  a.add(Cat(prefix, "Charset"), std::to_string(f.charset));
  a.add(Cat(prefix, "Color"), std::to_string(f.color.value));
  a.add(Cat(prefix, "Height"), std::to_string(f.height));
  a.add(Cat(prefix, "Name"), f.name);
  a.add(Cat(prefix, "Style"), std::to_string(f.style));
}

void WriteFrameLine(Attrs& a, const std::string& prefix, const FrameLineOverride& l) {
  if (l.color) a.add(prefix + "Color", std::to_string(l.color->value));
  if (l.style) a.add(prefix + "Style", std::string(ToString(*l.style)));
  if (l.width) a.add(prefix + "Width", FormatNumber(*l.width));
}

void WriteFrame(Attrs& a, std::string_view prefix, const Frame& f) {
  const std::string p(prefix);
  const Frame d;
  a.integer(p + "Typ", f.sides, 0);
  a.color(p + "Color", f.color, d.color);
  a.enumeration(p + "Style", f.style, d.style);
  a.num(p + "Width", f.width, d.width);
  a.boolean(p + "DropShadow", f.dropShadow, d.dropShadow);
  a.num(p + "ShadowWidth", f.shadowWidth, d.shadowWidth);
  a.color(p + "ShadowColor", f.shadowColor, d.shadowColor);
  WriteFrameLine(a, p + "LeftLine.", f.left);
  WriteFrameLine(a, p + "TopLine.", f.top);
  WriteFrameLine(a, p + "RightLine.", f.right);
  WriteFrameLine(a, p + "BottomLine.", f.bottom);
}

void WriteFill(Attrs& a, std::string_view base, const Fill& f) {
  const std::string p(base);
  const Fill d;
  a.enumeration(p + "FillType", f.type, d.type);
  a.color(p + "Color", f.backColor, d.backColor);
  a.color(p + "Fill.ForeColor", f.foreColor, d.foreColor);
  a.enumeration(p + "Fill.Style", f.brushStyle, d.brushStyle);
  a.color(p + "Fill.StartColor", f.startColor, d.startColor);
  a.color(p + "Fill.EndColor", f.endColor, d.endColor);
  a.enumeration(p + "Fill.GradientStyle", f.gradientStyle, d.gradientStyle);
  a.color(p + "Fill.Color", f.glassColor, d.glassColor);
  a.num(p + "Fill.Blend", f.glassBlend, d.glassBlend);
  a.boolean(p + "Fill.Hatch", f.glassHatch, d.glassHatch);
}

void WriteDisplayFormat(Attrs& a, std::string_view prefix, const DisplayFormat& f) {
  a.str(Cat(prefix, "DecimalSeparator"), f.decimalSeparator);
  a.str(Cat(prefix, "FormatStr"), f.formatStr);
  a.enumeration(Cat(prefix, "Kind"), f.kind, FormatKind::Text);
  a.str(Cat(prefix, "ThousandSeparator"), f.thousandSeparator);
}

// A highlight always carries its condition, so that it is read back even when empty.
void WriteHighlight(Attrs& a, std::string_view prefix, const Highlight& h) {
  const std::string p(prefix);
  const Highlight d;
  a.add(p + "Condition", h.condition);
  a.boolean(p + "ApplyFont", h.applyFont, d.applyFont);
  a.boolean(p + "ApplyFill", h.applyFill, d.applyFill);
  a.boolean(p + "ApplyFrame", h.applyFrame, d.applyFrame);
  a.boolean(p + "Visible", h.visible, d.visible);
  if (h.font != d.font) WriteFont(a, p + "Font.", h.font);
  WriteFill(a, p, h.fill);
  WriteFrame(a, p + "Frame.", h.frame);
}

std::string EncodePicture(const EmbeddedImage& img) {
  std::string payload;
  fr3::AppendShortString(payload, img.className);
  payload += img.prefix;
  payload += img.data;
  std::string stream;
  fr3::AppendBinaryProperty(stream, "Data", payload);
  return fr3::HexEncode(stream);
}

std::string Utf16Hex(const std::string& utf8) {
  std::string le;
  for (char16_t c : QString::fromStdString(utf8).toStdU16String()) {
    le += static_cast<char>(c & 0xFF);
    le += static_cast<char>(c >> 8);
  }
  return fr3::HexEncode(le);
}

XmlElement Element(std::string name, Attrs& attrs) { return XmlElement{std::move(name), attrs.take(), {}}; }

XmlElement ViewElement(const View& v) {
  Attrs a;
  const View d;
  a.add("Name", v.name);
  a.num("Left", v.left);
  a.num("Top", v.top);
  a.num("Width", v.width);
  a.num("Height", v.height);
  a.enumeration("Align", v.align, d.align);
  a.boolean("Visible", v.visible, d.visible);
  a.boolean("Printable", v.printable, d.printable);
  a.enumeration("StretchMode", v.stretchMode, d.stretchMode);
  a.enumeration("ShiftMode", v.shiftMode, d.shiftMode);
  a.num("Rotation", v.rotation, 0);
  WriteFill(a, "", v.fill);
  WriteFrame(a, "Frame.", v.frame);
  if (!v.parentFont) {
    WriteFont(a, "Font.", v.font);
    a.add("ParentFont", "False");
  }
  a.str("DataSet", v.dataSet);
  a.str("DataSetName", v.dataSetName);
  a.str("DataField", v.dataField);
  a.str("Style", v.style);
  a.str("TagStr", v.tagStr);
  a.str("Hint", v.hint);
  a.str("URL", v.url);
  std::vector<XmlElement> children;

  if (const MemoProps* m = v.memo()) {
    const MemoProps md;
    a.add("Text", m->text);
    a.boolean("AllowExpressions", m->allowExpressions, md.allowExpressions);
    if (m->expressionDelimiters != md.expressionDelimiters) a.add("ExpressionDelimiters", m->expressionDelimiters);
    WriteDisplayFormat(a, "DisplayFormat.", m->displayFormat);
    a.boolean("HideZeros", m->hideZeros, md.hideZeros);
    a.boolean("SuppressRepeated", m->suppressRepeated, md.suppressRepeated);
    a.enumeration("Duplicates", m->duplicates, md.duplicates);
    a.boolean("AllowHTMLTags", m->allowHtmlTags, md.allowHtmlTags);
    a.boolean("RTLReading", m->rtlReading, md.rtlReading);
    a.str("FlowTo", m->flowTo);
    a.enumeration("HAlign", m->hAlign, md.hAlign);
    a.enumeration("VAlign", m->vAlign, md.vAlign);
    a.boolean("WordWrap", m->wordWrap, md.wordWrap);
    a.boolean("WordBreak", m->wordBreak, md.wordBreak);
    a.boolean("AutoWidth", m->autoWidth, md.autoWidth);
    a.boolean("Clipped", m->clipped, md.clipped);
    a.num("GapX", m->gapX, md.gapX);
    a.num("GapY", m->gapY, md.gapY);
    a.num("LineSpacing", m->lineSpacing, md.lineSpacing);
    a.num("CharSpacing", m->charSpacing, md.charSpacing);
    a.num("ParagraphGap", m->paragraphGap, md.paragraphGap);
    a.boolean("Underlines", m->underlines, md.underlines);
    a.str("Processing.ProcessAt", m->processAt);
    a.integer("Processing.GroupLevel", m->processGroupLevel, 0);
    if (m->highlights.size() == 1) {
      WriteHighlight(a, "Highlight.", m->highlights[0]);
    } else if (m->highlights.size() > 1) {
      XmlElement list{"Highlights", {}, {}};
      for (const Highlight& h : m->highlights) {
        Attrs ha;
        WriteHighlight(ha, "", h);
        list.children.push_back(Element("item", ha));
      }
      children.push_back(std::move(list));
    }
    if (!m->formats.empty()) {
      XmlElement list{"Formats", {}, {}};
      for (const DisplayFormat& f : m->formats) {
        Attrs fa;
        WriteDisplayFormat(fa, "", f);
        list.children.push_back(Element("item", fa));
      }
      children.push_back(std::move(list));
    }
  } else if (const LineProps* l = v.line()) {
    const LineProps ld;
    a.boolean("Diagonal", l->diagonal, ld.diagonal);
    a.boolean("ArrowStart", l->arrowStart, ld.arrowStart);
    a.boolean("ArrowEnd", l->arrowEnd, ld.arrowEnd);
    a.num("ArrowLength", l->arrowLength, ld.arrowLength);
    a.num("ArrowWidth", l->arrowWidth, ld.arrowWidth);
    a.boolean("ArrowSolid", l->arrowSolid, ld.arrowSolid);
  } else if (const ShapeProps* s = v.shape()) {
    a.enumeration("Shape", s->shape, ShapeKind::Rectangle);
    a.num("Curve", s->curve, 0);
  } else if (const PictureProps* p = v.picture()) {
    const PictureProps pd;
    if (!p->image.data.empty() || !p->image.className.empty()) a.add("Picture.PropData", EncodePicture(p->image));
    a.str("FileLink", p->fileLink);
    a.boolean("Stretched", p->stretched, pd.stretched);
    a.boolean("KeepAspectRatio", p->keepAspectRatio, pd.keepAspectRatio);
    a.boolean("Center", p->center, pd.center);
    a.boolean("AutoSize", p->autoSize, pd.autoSize);
    a.boolean("Transparent", p->transparent, pd.transparent);
    a.color("TransparentColor", p->transparentColor, pd.transparentColor);
    a.boolean("HightQuality", p->highQuality, pd.highQuality);
  } else if (const BarcodeProps* b = v.barcode()) {
    const BarcodeProps bd;
    a.add("BarType", b->barType);
    a.str("Expression", b->expression);
    if (b->textAsHex) a.add("HexData", Utf16Hex(b->text));
    else a.str("Text", b->text);
    a.boolean("CalcCheckSum", b->calcCheckSum, bd.calcCheckSum);
    a.boolean("ShowText", b->showText, bd.showText);
    a.num("Zoom", b->zoom, bd.zoom);
    a.num("WideBarRatio", b->wideBarRatio, bd.wideBarRatio);
    a.boolean("AutoSize", b->autoSize, bd.autoSize);
    a.enumeration("HAlign", b->hAlign, bd.hAlign);
    a.color("ColorBar", b->barColor, bd.barColor);
    for (const Attribute& prop : b->properties) a.add("BarProperties." + prop.name, prop.value);
  } else if (const CheckBoxProps* c = v.checkBox()) {
    const CheckBoxProps cd;
    a.boolean("Checked", c->checked, cd.checked);
    a.str("Expression", c->expression);
    a.enumeration("CheckStyle", c->checkStyle, cd.checkStyle);
    a.enumeration("UncheckStyle", c->uncheckStyle, cd.uncheckStyle);
    a.color("CheckColor", c->checkColor, cd.checkColor);
  } else if (const SubreportProps* sub = v.subreport()) {
    a.str("Page", sub->page);
    a.boolean("PrintOnParent", sub->printOnParent, false);
  }
  a.all(v.events);
  a.all(v.extra);
  XmlElement e = Element(v.kind == ObjectKind::Unknown ? v.elementName : std::string(ElementName(v.kind)), a);
  e.children = std::move(children);
  for (const XmlElement& c : v.extraChildren) e.children.push_back(c);
  return e;
}

XmlElement BandElement(const Band& b) {
  Attrs a;
  const Band d;
  a.add("Name", b.name);
  a.num("Left", b.left);
  a.num("Top", b.top);
  a.num("Width", b.width);
  a.num("Height", b.height);
  a.boolean("Visible", b.visible, d.visible);
  a.boolean("Stretched", b.stretched, d.stretched);
  a.boolean("AllowSplit", b.allowSplit, d.allowSplit);
  a.str("Child", b.child);
  a.boolean("KeepChild", b.keepChild, d.keepChild);
  a.boolean("PrintChildIfInvisible", b.printChildIfInvisible, d.printChildIfInvisible);
  a.boolean("StartNewPage", b.startNewPage, d.startNewPage);
  a.str("OutlineText", b.outlineText);
  if (!b.parentFont) {
    WriteFont(a, "Font.", b.font);
    a.add("ParentFont", "False");
  }
  WriteFill(a, "", b.fill);
  WriteFrame(a, "Frame.", b.frame);
  a.boolean("PrintOnFirstPage", b.printOnFirstPage, d.printOnFirstPage);
  a.boolean("PrintOnLastPage", b.printOnLastPage, d.printOnLastPage);
  a.boolean("PrintOnSinglePage", b.printOnSinglePage, d.printOnSinglePage);
  a.boolean("ReprintOnNewPage", b.reprintOnNewPage, d.reprintOnNewPage);
  a.str("Condition", b.condition);
  a.boolean("KeepTogether", b.keepTogether, d.keepTogether);
  a.boolean("ResetPageNumbers", b.resetPageNumbers, d.resetPageNumbers);
  a.boolean("DrillDown", b.drillDown, d.drillDown);
  a.boolean("ExpandDrillDown", b.expandDrillDown, d.expandDrillDown);
  a.boolean("HideIfSingleDataRecord", b.hideIfSingleDataRecord, d.hideIfSingleDataRecord);
  a.boolean("PrintAtBottom", b.printAtBottom, d.printAtBottom);
  a.boolean("PrintOnTop", b.printOnTop, d.printOnTop);
  a.str("DataSet", b.dataSet);
  a.str("DataSetName", b.dataSetName);
  if (b.isDataBand()) a.integer("RowCount", b.rowCount);
  else a.integer("RowCount", b.rowCount, 0);
  a.str("Filter", b.filter);
  a.boolean("PrintIfDetailEmpty", b.printIfDetailEmpty, d.printIfDetailEmpty);
  a.boolean("FooterAfterEach", b.footerAfterEach, d.footerAfterEach);
  a.boolean("KeepHeader", b.keepHeader, d.keepHeader);
  a.boolean("KeepFooter", b.keepFooter, d.keepFooter);
  a.integer("Columns", b.columns, 0);
  a.num("ColumnWidth", b.columnWidth, 0);
  a.num("ColumnGap", b.columnGap, 0);
  a.boolean("Vertical", b.vertical, d.vertical);
  a.all(b.events);
  a.all(b.extra);
  XmlElement e = Element(std::string(ElementName(b.type)), a);
  for (const View& v : b.objects) e.children.push_back(ViewElement(v));
  for (const XmlElement& c : b.extraChildren) e.children.push_back(c);
  return e;
}

XmlElement PageElement(const ReportPage& p) {
  Attrs a;
  const ReportPage d;
  a.add("Name", p.name);
  a.num("PaperWidth", p.paperWidth);
  a.num("PaperHeight", p.paperHeight);
  a.integer("PaperSize", p.paperSize);
  a.enumeration("Orientation", p.orientation, d.orientation);
  a.num("LeftMargin", p.leftMargin);
  a.num("RightMargin", p.rightMargin);
  a.num("TopMargin", p.topMargin);
  a.num("BottomMargin", p.bottomMargin);
  a.boolean("MirrorMargins", p.mirrorMargins, d.mirrorMargins);
  a.integer("Columns", p.columns, 0);
  a.num("ColumnWidth", p.columnWidth, 0);
  if (!p.columnPositions.empty()) {
    std::string text;
    for (double c : p.columnPositions) text += (text.empty() ? "" : "\r\n") + FormatNumber(c);
    a.add("ColumnPositions.Text", text);
  }
  a.boolean("TitleBeforeHeader", p.titleBeforeHeader, d.titleBeforeHeader);
  a.boolean("PrintOnPreviousPage", p.printOnPreviousPage, d.printOnPreviousPage);
  a.boolean("PrintIfEmpty", p.printIfEmpty, d.printIfEmpty);
  a.boolean("ResetPageNumbers", p.resetPageNumbers, d.resetPageNumbers);
  a.boolean("EndlessHeight", p.endlessHeight, d.endlessHeight);
  a.boolean("EndlessWidth", p.endlessWidth, d.endlessWidth);
  a.str("Duplex", p.duplex);
  a.integer("Bin", p.bin, -1);
  a.integer("BinOtherPages", p.binOtherPages, -1);
  a.boolean("Visible", p.visible, d.visible);
  a.str("DataSet", p.dataSet);
  a.str("DataSetName", p.dataSetName);
  a.str("OutlineText", p.outlineText);
  if (p.font != d.font) WriteFont(a, "Font.", p.font);
  WriteFill(a, "", p.fill);
  WriteFrame(a, "Frame.", p.frame);
  a.all(p.events);
  a.all(p.extra);
  XmlElement e = Element("TfrxReportPage", a);
  for (const Band& b : p.bands) e.children.push_back(BandElement(b));
  for (const View& v : p.objects) e.children.push_back(ViewElement(v));
  for (const XmlElement& c : p.extraChildren) e.children.push_back(c);
  return e;
}

std::string EscapeAttribute(std::string_view s);

// Attributes as the fragment text that the PropData lists hold (` Name="x" Color="0"`).
std::string Fragment(const Attributes& attrs) {
  std::string out;
  for (const Attribute& a : attrs) out += " " + a.name + "=\"" + EscapeAttribute(a.value) + "\"";
  return out;
}

XmlElement ReportElement(const Template& t) {
  Attrs a;
  const Template d;
  a.str("Version", t.version);
  a.boolean("DotMatrixReport", t.dotMatrix, d.dotMatrix);
  a.boolean("EngineOptions.DoublePass", t.engineOptions.doublePass, d.engineOptions.doublePass);
  a.boolean("EngineOptions.ConvertNulls", t.engineOptions.convertNulls, d.engineOptions.convertNulls);
  a.boolean("EngineOptions.PrintIfEmpty", t.engineOptions.printIfEmpty, d.engineOptions.printIfEmpty);
  if (t.printOptions.printer != d.printOptions.printer) a.add("PrintOptions.Printer", t.printOptions.printer);
  a.integer("PrintOptions.Copies", t.printOptions.copies, d.printOptions.copies);
  a.boolean("PrintOptions.Collate", t.printOptions.collate, d.printOptions.collate);
  a.boolean("PrintOptions.Reverse", t.printOptions.reverse, d.printOptions.reverse);
  a.str("PrintOptions.PageNumbers", t.printOptions.pageNumbers);
  const ReportOptions& ro = t.reportOptions;
  a.str("ReportOptions.Author", ro.author);
  a.num("ReportOptions.CreateDate", ro.createDate, 0);
  a.str("ReportOptions.Description.Text", ro.description);
  a.num("ReportOptions.LastChange", ro.lastChange, 0);
  a.str("ReportOptions.Name", ro.name);
  a.str("ReportOptions.Password", ro.password);
  a.boolean("ReportOptions.Compressed", ro.compressed, false);
  a.str("ReportOptions.VersionMajor", ro.versionMajor);
  a.str("ReportOptions.VersionMinor", ro.versionMinor);
  a.str("ReportOptions.VersionRelease", ro.versionRelease);
  a.str("ReportOptions.VersionBuild", ro.versionBuild);
  a.add("ScriptLanguage", t.scriptLanguage);
  a.str("ScriptText.Text", t.scriptText);
  if (!t.styles.empty()) {
    // Styles have no element form we know; they go back into a PropData list.
    std::vector<std::string> items;
    for (const Attributes& s : t.styles) items.push_back(Fragment(s));
    std::string stream;
    fr3::AppendStringListProperty(stream, "Style", items);
    a.add("PropData", fr3::HexEncode(stream));
  }
  a.all(t.events);
  a.all(t.extra);
  XmlElement e = Element("TfrxReport", a);
  if (!t.datasets.empty()) {
    XmlElement list{"Datasets", {}, {}};
    for (const DataSetRef& ds : t.datasets) {
      Attrs ia;
      ia.str("DataSet", ds.dataSet);
      ia.str("DataSetName", ds.dataSetName);
      list.children.push_back(Element("item", ia));
    }
    e.children.push_back(std::move(list));
  }
  if (!t.variables.empty() || !t.variableCategories.empty()) {
    XmlElement list{"Variables", {}, {}};
    auto add = [&](const Variable& v) {
      Attrs ia;
      ia.add("Name", v.name);
      ia.str("Value", v.value);
      list.children.push_back(Element("item", ia));
    };
    for (const Variable& v : t.variables) add(v);
    for (const VariableCategory& c : t.variableCategories) {
      Attrs ca;
      ca.add("Name", " " + c.name);
      list.children.push_back(Element("item", ca));
      for (const Variable& v : c.variables) add(v);
    }
    e.children.push_back(std::move(list));
  }
  if (t.dataPage) e.children.push_back(*t.dataPage);
  for (const ReportPage& p : t.pages) e.children.push_back(PageElement(p));
  for (const XmlElement& c : t.extraChildren) e.children.push_back(c);
  return e;
}

std::string EscapeAttribute(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&#38;"; break;
      case '<': out += "&#60;"; break;
      case '>': out += "&#62;"; break;
      case '"': out += "&#34;"; break;
      case '\r': out += "&#13;"; break;
      case '\n': out += "&#10;"; break;
      case '\t': out += "&#9;"; break;
      default:
        // Other control characters cannot stand in XML 1.0, not even as references.
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
        break;
    }
  }
  return out;
}

void Serialise(std::string& out, const XmlElement& e, int depth) {
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += '<';
  out += e.name;
  for (const Attribute& a : e.attributes) {
    out += ' ';
    out += a.name;
    out += "=\"";
    out += EscapeAttribute(a.value);
    out += '"';
  }
  if (e.children.empty()) {
    out += "/>\r\n";
    return;
  }
  out += ">\r\n";
  for (const XmlElement& c : e.children) Serialise(out, c, depth + 1);
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += "</" + e.name + ">\r\n";
}

}  // namespace

std::string WriteTemplate(const Template& tmpl) {
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n";
  Serialise(out, ReportElement(tmpl), 0);
  return out;
}

void WriteTemplateFile(const Template& tmpl, const std::string& path) { util::WriteFileAtomic(path, WriteTemplate(tmpl)); }

}  // namespace ventor::report
