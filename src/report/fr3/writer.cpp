// Writes the template model as .fr3 XML.
//
// The model is turned into an element tree through the property tables (properties.h),
// writing what differs from the format's defaults (geometry and paper always), then the
// tree is serialised. The attributes and elements the reader kept unread follow the typed
// ones; an attribute name that was already written is not written twice.
#include <algorithm>
#include <optional>
#include <set>

#include "report/fr3/fr3.h"
#include "report/fr3/properties.h"
#include "report/fr3/property_stream.h"
#include "util/text_file.h"

namespace ventor::report {

namespace {

std::string cat(std::string_view a, std::string_view b) { return std::string(a) + std::string(b); }

// The attributes of one element under construction; a name is written once, its first value.
class Attrs {
 public:
  void add(std::string_view name, std::string value) {
    if (names_.insert(std::string(name)).second) list_.push_back({std::string(name), std::move(value)});
  }
  void all(const Attributes& attrs) {
    for (const Attribute& a : attrs) add(a.name, a.value);
  }
  // The properties of the table that the owner's values ask to be written, under the prefix.
  template <class T>
  void properties(std::string_view prefix, fr3::Properties<T> table, const T& owner) {
    for (const fr3::Property<T>& p : table) {
      if (!p.write) continue;
      if (std::optional<std::string> text = p.write(owner)) add(cat(prefix, p.name), std::move(*text));
    }
  }
  Attributes take() { return std::move(list_); }

 private:
  Attributes list_;
  std::set<std::string> names_;
};

void writeFrame(Attrs& a, std::string_view prefix, const Frame& f) {
  a.properties(prefix, fr3::kFrameProperties, f);
  const FrameLineOverride* lines[] = {&f.left, &f.top, &f.right, &f.bottom};
  for (size_t i = 0; i < std::size(lines); ++i)
    a.properties(cat(prefix, fr3::kFrameLinePrefixes[i]), fr3::kFrameLineProperties, *lines[i]);
}

// An object's or band's own font, with the switch that says so.
void writeOwnFont(Attrs& a, const Font& font, bool parentFont) {
  if (parentFont) return;
  a.properties(fr3::kFontPrefix, fr3::kFontProperties, font);
  a.add(fr3::kParentFont, "False");
}

void writeHighlight(Attrs& a, std::string_view prefix, const Highlight& h) {
  a.properties(prefix, fr3::kHighlightProperties, h);
  if (h.font != Font{}) a.properties(cat(prefix, fr3::kFontPrefix), fr3::kFontProperties, h.font);
  a.properties(prefix, fr3::kFillProperties, h.fill);
  writeFrame(a, cat(prefix, fr3::kFramePrefix), h.frame);
}

std::string encodePicture(const EmbeddedImage& img) {
  std::string payload;
  fr3::appendShortString(payload, img.className);
  payload += img.prefix;
  payload += img.data;
  std::string stream;
  fr3::appendBinaryProperty(stream, "Data", payload);
  return fr3::hexEncode(stream);
}

XmlElement element(std::string name, Attrs& attrs) { return XmlElement{std::move(name), attrs.take(), {}}; }

XmlElement viewElement(const View& v) {
  Attrs a;
  a.properties("", fr3::kViewHeadProperties, v);
  a.properties("", fr3::kFillProperties, v.fill);
  writeFrame(a, fr3::kFramePrefix, v.frame);
  writeOwnFont(a, v.font, v.parentFont);
  a.properties("", fr3::kViewTailProperties, v);
  std::vector<XmlElement> children;

  if (const MemoProps* m = v.memo()) {
    a.properties("", fr3::kMemoHeadProperties, *m);
    a.properties(fr3::kDisplayFormatPrefix, fr3::kDisplayFormatProperties, m->displayFormat);
    a.properties("", fr3::kMemoTailProperties, *m);
    if (m->highlights.size() == 1) {
      writeHighlight(a, fr3::kHighlightPrefix, m->highlights[0]);
    } else if (m->highlights.size() > 1) {
      XmlElement list{"Highlights", {}, {}};
      for (const Highlight& h : m->highlights) {
        Attrs ha;
        writeHighlight(ha, "", h);
        list.children.push_back(element("item", ha));
      }
      children.push_back(std::move(list));
    }
    if (!m->formats.empty()) {
      XmlElement list{"Formats", {}, {}};
      for (const DisplayFormat& f : m->formats) {
        Attrs fa;
        fa.properties("", fr3::kDisplayFormatProperties, f);
        list.children.push_back(element("item", fa));
      }
      children.push_back(std::move(list));
    }
  } else if (const LineProps* l = v.line()) {
    a.properties("", fr3::kLineProperties, *l);
  } else if (const ShapeProps* s = v.shape()) {
    a.properties("", fr3::kShapeProperties, *s);
  } else if (const PictureProps* p = v.picture()) {
    if (!p->image.data.empty() || !p->image.className.empty()) a.add(fr3::kPicturePropData, encodePicture(p->image));
    a.properties("", fr3::kPictureProperties, *p);
  } else if (const BarcodeProps* b = v.barcode()) {
    a.properties("", fr3::kBarcodeProperties, *b);
    for (const Attribute& prop : b->properties) a.add(cat(fr3::kBarPropertiesPrefix, prop.name), prop.value);
  } else if (const CheckBoxProps* c = v.checkBox()) {
    a.properties("", fr3::kCheckBoxProperties, *c);
  } else if (const SubreportProps* sub = v.subreport()) {
    a.properties("", fr3::kSubreportProperties, *sub);
  }
  a.all(v.events);
  a.all(v.extra);
  XmlElement e = element(v.kind == ObjectKind::Unknown ? v.elementName : std::string(elementName(v.kind)), a);
  e.children = std::move(children);
  for (const XmlElement& c : v.extraChildren) e.children.push_back(c);
  return e;
}

XmlElement bandElement(const Band& b) {
  Attrs a;
  a.properties("", fr3::kBandHeadProperties, b);
  writeOwnFont(a, b.font, b.parentFont);
  a.properties("", fr3::kFillProperties, b.fill);
  writeFrame(a, fr3::kFramePrefix, b.frame);
  a.properties("", fr3::kBandTailProperties, b);
  a.all(b.events);
  a.all(b.extra);
  XmlElement e = element(std::string(elementName(b.type)), a);
  for (const View& v : b.objects) e.children.push_back(viewElement(v));
  for (const XmlElement& c : b.extraChildren) e.children.push_back(c);
  return e;
}

XmlElement pageElement(const ReportPage& p) {
  Attrs a;
  a.properties("", fr3::kPageProperties, p);
  if (p.font != Font{}) a.properties(fr3::kFontPrefix, fr3::kFontProperties, p.font);
  a.properties("", fr3::kFillProperties, p.fill);
  writeFrame(a, fr3::kFramePrefix, p.frame);
  a.all(p.events);
  a.all(p.extra);
  XmlElement e = element("TfrxReportPage", a);
  for (const Band& b : p.bands) e.children.push_back(bandElement(b));
  for (const View& v : p.objects) e.children.push_back(viewElement(v));
  for (const XmlElement& c : p.extraChildren) e.children.push_back(c);
  return e;
}

std::string escapeAttribute(std::string_view s);

// Attributes as the fragment text that the PropData lists hold (` Name="x" Color="0"`).
std::string fragment(const Attributes& attrs) {
  std::string out;
  for (const Attribute& a : attrs) out += " " + a.name + "=\"" + escapeAttribute(a.value) + "\"";
  return out;
}

XmlElement reportElement(const Template& t) {
  Attrs a;
  a.properties("", fr3::kReportHeadProperties, t);
  a.properties(fr3::kEngineOptionsPrefix, fr3::kEngineOptionProperties, t.engineOptions);
  a.properties(fr3::kPrintOptionsPrefix, fr3::kPrintOptionProperties, t.printOptions);
  a.properties(fr3::kReportOptionsPrefix, fr3::kReportOptionProperties, t.reportOptions);
  a.properties("", fr3::kReportTailProperties, t);
  if (!t.styles.empty()) {
    // Styles have no element form we know; they go back into a PropData list.
    std::vector<std::string> items;
    for (const Attributes& s : t.styles) items.push_back(fragment(s));
    std::string stream;
    fr3::appendStringListProperty(stream, "Style", items);
    a.add(fr3::kPropData, fr3::hexEncode(stream));
  }
  a.all(t.events);
  a.all(t.extra);
  XmlElement e = element("TfrxReport", a);
  if (!t.datasets.empty()) {
    XmlElement list{"Datasets", {}, {}};
    for (const DataSetRef& ds : t.datasets) {
      Attrs ia;
      ia.properties("", fr3::kDataSetItemProperties, ds);
      list.children.push_back(element("item", ia));
    }
    e.children.push_back(std::move(list));
  }
  if (!t.variables.empty() || !t.variableCategories.empty()) {
    XmlElement list{"Variables", {}, {}};
    auto add = [&](const Variable& v) {
      Attrs ia;
      ia.properties("", fr3::kVariableItemProperties, v);
      list.children.push_back(element("item", ia));
    };
    for (const Variable& v : t.variables) add(v);
    for (const VariableCategory& c : t.variableCategories) {
      add({" " + c.name, {}});  // a category: its name after a space, no value
      for (const Variable& v : c.variables) add(v);
    }
    e.children.push_back(std::move(list));
  }
  if (t.dataPage) e.children.push_back(*t.dataPage);
  for (const ReportPage& p : t.pages) e.children.push_back(pageElement(p));
  for (const XmlElement& c : t.extraChildren) e.children.push_back(c);
  return e;
}

const std::string* nameOf(const XmlElement& e) {
  for (const Attribute& a : e.attributes)
    if (a.name == fr3::kName) return &a.value;
  return nullptr;
}

// What a derived template's element holds beyond its parent's: the attributes that differ
// and the children that are new or changed, as <inherited Name="..">; nothing when the
// element is as the parent has it. An attribute the parent sets and the element no longer
// does cannot be said in this form: the designer keeps inherited parts as they are.
std::optional<XmlElement> derived(const XmlElement& mine, const XmlElement& parents) {
  XmlElement out{"inherited", {}, {}};
  const std::string* name = nameOf(mine);
  if (name) out.attributes.push_back({std::string(fr3::kName), *name});
  for (const Attribute& a : mine.attributes) {
    if (a.name == fr3::kName) continue;
    auto same = std::find_if(parents.attributes.begin(), parents.attributes.end(),
                             [&](const Attribute& p) { return p.name == a.name; });
    if (same == parents.attributes.end() || same->value != a.value) out.attributes.push_back(a);
  }
  for (const XmlElement& c : mine.children) {
    const std::string* childName = nameOf(c);
    auto base = std::find_if(parents.children.begin(), parents.children.end(), [&](const XmlElement& p) {
      const std::string* n = nameOf(p);
      return p.name == c.name && (childName ? n && *n == *childName : !n);
    });
    if (base == parents.children.end()) {
      out.children.push_back(c);
    } else if (childName) {
      if (auto d = derived(c, *base)) out.children.push_back(std::move(*d));
    } else if (c != *base) {
      out.children.push_back(c);
    }
  }
  if (out.attributes.size() == (name ? 1u : 0u) && out.children.empty()) return std::nullopt;
  return out;
}

std::string escapeAttribute(std::string_view s) {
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

void serialise(std::string& out, const XmlElement& e, int depth) {
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += '<';
  out += e.name;
  for (const Attribute& a : e.attributes) {
    out += ' ';
    out += a.name;
    out += "=\"";
    out += escapeAttribute(a.value);
    out += '"';
  }
  if (e.children.empty()) {
    out += "/>\r\n";
    return;
  }
  out += ">\r\n";
  for (const XmlElement& c : e.children) serialise(out, c, depth + 1);
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += "</" + e.name + ">\r\n";
}

}  // namespace

std::string writeTemplate(const Template& tmpl) {
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n";
  if (!tmpl.parent) {
    serialise(out, reportElement(tmpl), 0);
    return out;
  }
  XmlElement root = derived(reportElement(tmpl), reportElement(*tmpl.parent.model)).value_or(XmlElement{"inherited", {}, {}});
  root.attributes.insert(root.attributes.begin(), {"ParentReport", tmpl.parent.name});
  serialise(out, root, 0);
  return out;
}

void writeTemplateFile(const Template& tmpl, const std::string& path) { util::WriteFileAtomic(path, writeTemplate(tmpl)); }

}  // namespace ventor::report
