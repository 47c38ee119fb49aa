// Reads .fr3 XML into the template model.
//
// Two steps: the bytes are decoded and parsed into a plain element tree (QXmlStreamReader;
// the only place that can fail), then the tree is mapped onto the model. The mapping takes
// every attribute it understands out of a bag; what is left goes to `extra` and is written
// back unchanged. A value it cannot use (a number that is not one, an unknown enumeration
// identifier) stays in the bag too, with a diagnostic, and the property keeps its default.
#include <QString>
#include <QXmlStreamReader>
#include <zlib.h>

#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "report/fr3/fr3.h"
#include "report/fr3/property_stream.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/text_file.h"

namespace ventor::report {

namespace {

constexpr int kMaxDepth = 64;                                 // element nesting the reader accepts
constexpr size_t kMaxInflated = size_t{256} * 1024 * 1024;  // a compressed template's limit

// ---------------------------------------------------------------------------------------------
// Bytes to text

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// The encoding named by the XML declaration, lower-case; empty when none.
std::string DeclaredEncoding(std::string_view bytes) {
  if (!StartsWith(bytes, "<?xml")) return {};
  const size_t end = bytes.find("?>");
  std::string_view decl = bytes.substr(0, end == std::string_view::npos ? std::min<size_t>(bytes.size(), 200) : end);
  const size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  size_t q = decl.find_first_of("\"'", at);
  if (q == std::string_view::npos) return {};
  const size_t close = decl.find(decl[q], q + 1);
  if (close == std::string_view::npos) return {};
  return Lower(decl.substr(q + 1, close - q - 1));
}

std::optional<std::string> Inflate(std::string_view gz) {
  z_stream zs{};
  if (inflateInit2(&zs, 15 + 32) != Z_OK) return std::nullopt;  // gzip or zlib header
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  zs.avail_in = static_cast<uInt>(gz.size());
  std::string out;
  char buf[65536];
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buf, sizeof buf - zs.avail_out);
    if (out.size() > kMaxInflated) rc = Z_MEM_ERROR;
  }
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

// The template's text as UTF-16 for the XML reader; throws for what is no XML at all.
QString DecodeText(std::string_view bytes, const ReadOptions& options, std::vector<Diagnostic>& diags) {
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE)
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data() + 2), static_cast<qsizetype>((bytes.size() - 2) / 2));
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFE && static_cast<uint8_t>(bytes[1]) == 0xFF) {
    std::u16string be;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      be += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) << 8 | static_cast<uint8_t>(bytes[i + 1]));
    return QString::fromStdU16String(be);
  }
  if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
  size_t first = 0;
  while (first < bytes.size() && (bytes[first] == ' ' || bytes[first] == '\t' || bytes[first] == '\r' || bytes[first] == '\n')) ++first;
  if (first == bytes.size()) throw TemplateError(TemplateError::Kind::NotTemplate, 0, "Šablona sestavy je prázdná.");
  if (bytes[first] != '<')
    throw TemplateError(TemplateError::Kind::Encrypted, 0,
                        "Šablona sestavy není čitelný soubor XML: je zašifrovaná heslem, nebo to není šablona.");
  bytes.remove_prefix(first);

  const std::string declared = DeclaredEncoding(bytes);
  const bool declaredUtf8 = declared.empty() || declared == "utf-8" || declared == "utf8";
  std::string utf8;
  if (util::IsValidUtf8(bytes) && (declaredUtf8 || util::IsAscii(bytes))) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }
  std::string codePage = declaredUtf8 ? options.fallbackCodePage : declared;
  std::optional<std::string> converted = util::CodePageToUtf8(bytes, codePage);
  if (!converted && codePage != options.fallbackCodePage) {
    codePage = options.fallbackCodePage;
    converted = util::CodePageToUtf8(bytes, codePage);
  }
  if (!converted) {
    codePage = "CP1250";
    converted = util::Cp1250ToUtf8(bytes);
  }
  if (declaredUtf8)
    diags.push_back({0, "Šablona není v kódování UTF-8, jak uvádí; čte se v kódové stránce " + codePage + "."});
  return QString::fromUtf8(converted->data(), static_cast<qsizetype>(converted->size()));
}

// ---------------------------------------------------------------------------------------------
// Text to an element tree

struct Node {
  std::string name;
  Attributes attrs;
  std::vector<Node> children;
  int line = 0;
};

std::string ToStd(QStringView s) { return s.toString().toStdString(); }

Node ParseXml(const QString& text) {
  QXmlStreamReader xml(text);
  Node root;
  std::vector<Node*> path;
  bool haveRoot = false;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      Node n;
      n.name = ToStd(xml.name());
      n.line = static_cast<int>(xml.lineNumber());
      for (const QXmlStreamAttribute& a : xml.attributes()) n.attrs.push_back({ToStd(a.qualifiedName()), ToStd(a.value())});
      if (path.empty()) {
        root = std::move(n);
        path.push_back(&root);
        haveRoot = true;
      } else {
        if (path.size() >= kMaxDepth)
          throw TemplateError(TemplateError::Kind::TooComplex, static_cast<int>(xml.lineNumber()),
                              "Šablonu sestavy nelze přečíst: prvky jsou na řádku " + std::to_string(xml.lineNumber()) +
                                  " vnořeny příliš hluboko.");
        path.back()->children.push_back(std::move(n));
        path.push_back(&path.back()->children.back());
      }
    } else if (token == QXmlStreamReader::EndElement) {
      path.pop_back();
    }
  }
  if (xml.hasError()) {
    const int line = static_cast<int>(xml.lineNumber());
    throw TemplateError(TemplateError::Kind::Xml, line,
                        "Šablonu sestavy nelze přečíst: chyba XML na řádku " + std::to_string(line) + ", sloupci " +
                            std::to_string(xml.columnNumber()) + " (" + xml.errorString().toStdString() + ").");
  }
  if (!haveRoot) throw TemplateError(TemplateError::Kind::NotXml, 0, "Šablona sestavy neobsahuje žádný prvek XML.");
  return root;
}

XmlElement ToElement(const Node& n) {
  XmlElement e{n.name, n.attrs, {}};
  for (const Node& c : n.children) e.children.push_back(ToElement(c));
  return e;
}

// ---------------------------------------------------------------------------------------------
// Values

std::optional<double> ParseNumber(std::string_view s) {
  std::string t;
  for (char c : s) {
    if (c == ' ' || c == '\t') continue;
    t += c == ',' ? '.' : c;
  }
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  double v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int64_t> ParseInteger(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  int base = 10;
  if (!s.empty() && s.front() == '$') s.remove_prefix(1), base = 16;
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<int> ParseInt(std::string_view s) {
  auto v = ParseInteger(s);
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
  return static_cast<int>(*v);
}

std::optional<bool> ParseBool(std::string_view s) {
  const std::string l = Lower(s);
  if (l == "true" || l == "1") return true;
  if (l == "false" || l == "0") return false;
  return std::nullopt;
}

// A TColor: signed or unsigned 32-bit decimal, or $hex.
std::optional<Color> ParseColor(std::string_view s) {
  auto v = ParseInteger(s);
  if (!v || *v < INT32_MIN || *v > UINT32_MAX) return std::nullopt;
  return Color{static_cast<int32_t>(static_cast<uint32_t>(*v))};
}

template <class E>
std::optional<E> ParseEnum(std::string_view s, int count) {
  for (int i = 0; i < count; ++i)
    if (util::SameTextAscii(ToString(static_cast<E>(i)), s)) return static_cast<E>(i);
  return std::nullopt;
}

// Bits of a set written as an integer or as identifiers ("fsBold,fsItalic", "[ftLeft, ftTop]").
std::optional<int> ParseSet(std::string_view s, std::initializer_list<std::string_view> names) {
  if (auto v = ParseInt(s)) return *v;
  int bits = 0;
  std::string word;
  auto flush = [&]() -> bool {
    if (word.empty()) return true;
    int k = 0;
    for (std::string_view n : names) {
      if (util::SameTextAscii(n, word)) {
        bits |= 1 << k;
        word.clear();
        return true;
      }
      ++k;
    }
    return false;
  };
  for (char c : s) {
    if (c == '[' || c == ']' || c == ',' || c == ' ') {
      if (!flush()) return std::nullopt;
    } else {
      word += c;
    }
  }
  if (!flush()) return std::nullopt;
  return bits;
}

// ---------------------------------------------------------------------------------------------
// Diagnostics

class Diagnostics {
 public:
  explicit Diagnostics(std::vector<Diagnostic>& out) : out_(out) {}

  void add(int line, std::string message) { out_.push_back({line, std::move(message)}); }

  // Unknown attributes are reported once per element type and name.
  void unknownAttribute(const Node& n, const std::string& attr) {
    auto& entry = unknown_[{n.name, attr}];
    if (entry.count++ == 0) entry.line = n.line;
  }

  void flush() {
    for (const auto& [key, e] : unknown_) {
      std::string msg = "Vlastnost " + key.second + " (" + key.first + ") není podporována, zůstane beze změny";
      if (e.count > 1) msg += " (" + std::to_string(e.count) + "×)";
      add(e.line, msg + ".");
    }
    unknown_.clear();
  }

 private:
  struct Count {
    int line = 0;
    int count = 0;
  };
  std::vector<Diagnostic>& out_;
  std::map<std::pair<std::string, std::string>, Count> unknown_;
};

// Attributes that matter neither to output nor to the model: kept, not reported.
bool Ignorable(std::string_view name) {
  static const std::set<std::string_view> kNames = {
      "IndexTag", "AllowVectorExport", "ShowHint", "Restrictions", "Wysiwyg", "Cursor", "FirstParaBreak",
      "LastParaBreak", "Editable", "LargeDesignHeight", "MirrorMode", "HGuides.Text", "VGuides.Text", "IniFile",
      "StoreInDFM", "FontScaled", "TestLine", "Font.Pitch", "Font.Quality", "AllowMirrorMode", "Description"};
  static const std::initializer_list<std::string_view> kPrefixes = {
      "PreviewOptions.", "PrintOptions.", "EngineOptions.", "ReportOptions.", "Hyperlink.", "FillGap.",
      "Highlight.Font.Pitch", "Processing."};
  if (kNames.count(name)) return true;
  for (std::string_view p : kPrefixes)
    if (StartsWith(name, p)) return true;
  return false;
}

bool IsEvent(std::string_view name) { return name.size() > 2 && name[0] == 'O' && name[1] == 'n' && name[2] >= 'A' && name[2] <= 'Z'; }

// The attributes of one element, taken one by one by the mapping.
class Bag {
 public:
  Bag(const Node& node, Diagnostics& diags) : node_(node), diags_(diags), used_(node.attrs.size(), false) {}

  // The value without taking it.
  const std::string* peek(std::string_view name) const {
    const int i = find(name);
    return i < 0 ? nullptr : &node_.attrs[static_cast<size_t>(i)].value;
  }
  const std::string* take(std::string_view name) {
    const int i = find(name);
    if (i < 0) return nullptr;
    used_[static_cast<size_t>(i)] = true;
    return &node_.attrs[static_cast<size_t>(i)].value;
  }
  bool has(std::string_view name) const { return find(name) >= 0; }
  bool hasPrefix(std::string_view prefix) const {
    for (const Attribute& a : node_.attrs)
      if (StartsWith(a.name, prefix)) return true;
    return false;
  }

  void str(std::string_view name, std::string& out) {
    if (const std::string* v = take(name)) out = *v;
  }
  template <class T, class Parse>
  bool get(std::string_view name, T& out, Parse parse) {
    const int i = find(name);
    if (i < 0) return false;
    const auto& a = node_.attrs[static_cast<size_t>(i)];
    auto v = parse(a.value);
    if (!v) {
      diags_.add(node_.line, "Hodnotu „" + a.value + "“ vlastnosti " + a.name + " (" + describe() +
                                 ") nelze použít, zůstane beze změny.");
      return false;
    }
    out = static_cast<T>(*v);
    used_[static_cast<size_t>(i)] = true;
    return true;
  }
  bool num(std::string_view name, double& out) { return get(name, out, ParseNumber); }
  bool integer(std::string_view name, int& out) { return get(name, out, ParseInt); }
  bool boolean(std::string_view name, bool& out) { return get(name, out, ParseBool); }
  bool color(std::string_view name, Color& out) { return get(name, out, ParseColor); }
  template <class E>
  bool enumeration(std::string_view name, E& out, int count) {
    return get(name, out, [count](std::string_view s) { return ParseEnum<E>(s, count); });
  }
  template <class T>
  bool optional(std::string_view name, std::optional<T>& out, std::optional<T> (*parse)(std::string_view)) {
    T v{};
    if (!get(name, v, parse)) return false;
    out = v;
    return true;
  }

  // The handlers of script events (On...).
  Attributes events() {
    Attributes out;
    for (size_t i = 0; i < node_.attrs.size(); ++i)
      if (!used_[i] && IsEvent(node_.attrs[i].name)) {
        used_[i] = true;
        out.push_back(node_.attrs[i]);
      }
    return out;
  }

  // What nobody took, for `extra`; unknown names are reported unless `quiet`.
  Attributes rest(bool quiet = false) {
    Attributes out;
    for (size_t i = 0; i < node_.attrs.size(); ++i) {
      if (used_[i]) continue;
      const Attribute& a = node_.attrs[i];
      if (!quiet && !Ignorable(a.name)) diags_.unknownAttribute(node_, a.name);
      out.push_back(a);
    }
    return out;
  }

  std::string describe() const {
    for (const Attribute& a : node_.attrs)
      if (a.name == "Name") return node_.name + " " + a.value;
    return node_.name;
  }

 private:
  int find(std::string_view name) const {
    for (size_t i = 0; i < node_.attrs.size(); ++i)
      if (node_.attrs[i].name == name) return static_cast<int>(i);
    return -1;
  }

  const Node& node_;
  Diagnostics& diags_;
  std::vector<bool> used_;
};

std::string Cat(std::string_view a, std::string_view b) { return std::string(a) + std::string(b); }

// ---------------------------------------------------------------------------------------------
// Shared visual properties

// Reads prefix+"Name" ... into font; true when any font attribute was present.
bool ReadFont(Bag& b, std::string_view prefix, Font& f) {
  bool any = false;
  if (const std::string* v = b.take(Cat(prefix, "Name"))) f.name = *v, any = true;
  double size = 0;
  if (b.num(Cat(prefix, "Size"), size)) {
    f.height = -static_cast<int>(std::lround(size * 96.0 / 72.0));
    any = true;
  }
  any |= b.integer(Cat(prefix, "Height"), f.height);
  any |= b.get(Cat(prefix, "Style"), f.style, [](std::string_view s) {
    return ParseSet(s, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
  });
  any |= b.color(Cat(prefix, "Color"), f.color);
  any |= b.integer(Cat(prefix, "Charset"), f.charset);
  return any;
}

void ReadFrameLine(Bag& b, const std::string& prefix, FrameLineOverride& line) {
  b.optional(prefix + "Color", line.color, ParseColor);
  b.optional<LineStyle>(prefix + "Style", line.style,
                        [](std::string_view s) { return ParseEnum<LineStyle>(s, 8); });
  b.optional(prefix + "Width", line.width, ParseNumber);
}

void ReadFrame(Bag& b, std::string_view prefix, Frame& f) {
  const std::string p(prefix);
  b.get(p + "Typ", f.sides, [](std::string_view s) { return ParseSet(s, {"ftLeft", "ftRight", "ftTop", "ftBottom"}); });
  b.color(p + "Color", f.color);
  b.enumeration(p + "Style", f.style, 8);
  b.num(p + "Width", f.width);
  b.boolean(p + "DropShadow", f.dropShadow);
  b.num(p + "ShadowWidth", f.shadowWidth);
  b.color(p + "ShadowColor", f.shadowColor);
  ReadFrameLine(b, p + "LeftLine.", f.left);
  ReadFrameLine(b, p + "TopLine.", f.top);
  ReadFrameLine(b, p + "RightLine.", f.right);
  ReadFrameLine(b, p + "BottomLine.", f.bottom);
}

// `base` is "" for objects and "Highlight." for a highlight.
void ReadFill(Bag& b, std::string_view base, Fill& f) {
  const std::string p(base);
  b.color(p + "Color", f.backColor);
  b.enumeration(p + "FillType", f.type, 3);
  b.color(p + "Fill.BackColor", f.backColor);  // wins over Color
  b.color(p + "Fill.ForeColor", f.foreColor);
  b.enumeration(p + "Fill.Style", f.brushStyle, 8);
  b.color(p + "Fill.StartColor", f.startColor);
  b.color(p + "Fill.EndColor", f.endColor);
  b.enumeration(p + "Fill.GradientStyle", f.gradientStyle, 6);
  b.color(p + "Fill.Color", f.glassColor);
  b.num(p + "Fill.Blend", f.glassBlend);
  b.boolean(p + "Fill.Hatch", f.glassHatch);
}

void ReadDisplayFormat(Bag& b, std::string_view prefix, DisplayFormat& d) {
  b.enumeration(Cat(prefix, "Kind"), d.kind, 4);
  b.str(Cat(prefix, "FormatStr"), d.formatStr);
  b.str(Cat(prefix, "DecimalSeparator"), d.decimalSeparator);
  b.str(Cat(prefix, "ThousandSeparator"), d.thousandSeparator);
}

void ReadHighlight(Bag& b, std::string_view prefix, Highlight& h) {
  const std::string p(prefix);
  b.str(p + "Condition", h.condition);
  b.boolean(p + "ApplyFont", h.applyFont);
  b.boolean(p + "ApplyFill", h.applyFill);
  b.boolean(p + "ApplyFrame", h.applyFrame);
  b.boolean(p + "Visible", h.visible);
  ReadFont(b, p + "Font.", h.font);
  ReadFill(b, p, h.fill);
  ReadFrame(b, p + "Frame.", h.frame);
}

// ---------------------------------------------------------------------------------------------
// Embedded images and texts

// Picture.PropData: a stream with one binary property "Data" = class name + image.
std::optional<EmbeddedImage> DecodePicture(std::string_view hex) {
  auto bytes = fr3::HexDecode(hex);
  if (!bytes) return std::nullopt;
  auto props = fr3::ParsePropertyStream(*bytes);
  if (!props) return std::nullopt;
  for (const fr3::StreamProperty& p : *props) {
    if (p.name != "Data" || p.value.type != fr3::StreamValue::Type::Binary) continue;
    const std::string& payload = p.value.bytes;
    if (payload.empty()) return EmbeddedImage{};
    const size_t nameLen = static_cast<uint8_t>(payload[0]);
    if (payload.size() < 1 + nameLen) return std::nullopt;
    EmbeddedImage img;
    img.className = payload.substr(1, nameLen);
    const std::string_view rest = std::string_view(payload).substr(1 + nameLen);
    // Some classes write a length before the image; look for a signature in the first bytes.
    for (size_t skip = 0; skip <= 8 && skip < rest.size(); ++skip) {
      const ImageFormat f = ImageFormatOf(rest.substr(skip));
      if (f != ImageFormat::None) {
        img.format = f;
        img.prefix = std::string(rest.substr(0, skip));
        img.data = std::string(rest.substr(skip));
        return img;
      }
    }
    img.format = ImageFormat::Unknown;
    img.data = std::string(rest);
    return img;
  }
  return std::nullopt;
}

std::optional<std::string> DecodeUtf16Hex(std::string_view hex) {
  auto bytes = fr3::HexDecode(hex);
  if (!bytes || bytes->size() % 2 != 0) return std::nullopt;
  std::u16string u;
  for (size_t i = 0; i < bytes->size(); i += 2)
    u += static_cast<char16_t>(static_cast<uint8_t>((*bytes)[i]) | static_cast<uint8_t>((*bytes)[i + 1]) << 8);
  return QString::fromStdU16String(u).toStdString();
}

// The RTF text of a rich object's stream, when one is found.
std::string FindRtf(const Attributes& attrs) {
  for (const Attribute& a : attrs) {
    if (a.name.size() < 8 || a.name.substr(a.name.size() - 8) != "PropData") continue;
    auto bytes = fr3::HexDecode(a.value);
    if (!bytes) continue;
    const size_t start = bytes->find("{\\rtf");
    if (start == std::string::npos) continue;
    const size_t end = bytes->rfind('}');
    std::string rtf = bytes->substr(start, end == std::string::npos || end < start ? std::string::npos : end - start + 1);
    return util::IsValidUtf8(rtf) ? rtf : util::Cp1250ToUtf8(rtf);
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// The mapping

ObjectKind KindOfElement(std::string_view name) {
  for (int k = 0; k < static_cast<int>(ObjectKind::Unknown); ++k)
    if (ElementName(static_cast<ObjectKind>(k)) == name) return static_cast<ObjectKind>(k);
  return ObjectKind::Unknown;
}

class Mapper {
 public:
  explicit Mapper(Diagnostics& diags) : diags_(diags) {}

  Template report(const Node& root) {
    if (root.name == "inherited") {
      std::string parent;
      for (const Attribute& a : root.attrs)
        if (a.name == "ParentReport") parent = a.value;
      throw TemplateError(TemplateError::Kind::NotTemplate, root.line,
                          "Šablona je odvozena od šablony " + parent + "; odvozené šablony nejsou podporovány.");
    }
    if (root.name != "TfrxReport")
      throw TemplateError(TemplateError::Kind::NotTemplate, root.line,
                          "Soubor není šablona sestavy: kořenový prvek je " + root.name + ", ne TfrxReport.");
    Template t;
    Bag b(root, diags_);
    b.str("Version", t.version);
    b.str("ScriptLanguage", t.scriptLanguage);
    b.str("ScriptText.Text", t.scriptText);
    b.boolean("DotMatrixReport", t.dotMatrix);
    b.boolean("EngineOptions.DoublePass", t.engineOptions.doublePass);
    b.boolean("EngineOptions.ConvertNulls", t.engineOptions.convertNulls);
    b.boolean("EngineOptions.PrintIfEmpty", t.engineOptions.printIfEmpty);
    b.str("PrintOptions.Printer", t.printOptions.printer);
    b.integer("PrintOptions.Copies", t.printOptions.copies);
    b.boolean("PrintOptions.Collate", t.printOptions.collate);
    b.boolean("PrintOptions.Reverse", t.printOptions.reverse);
    b.str("PrintOptions.PageNumbers", t.printOptions.pageNumbers);
    ReportOptions& ro = t.reportOptions;
    b.str("ReportOptions.Name", ro.name);
    b.str("ReportOptions.Author", ro.author);
    b.str("ReportOptions.Description.Text", ro.description);
    b.num("ReportOptions.CreateDate", ro.createDate);
    b.num("ReportOptions.LastChange", ro.lastChange);
    b.str("ReportOptions.VersionMajor", ro.versionMajor);
    b.str("ReportOptions.VersionMinor", ro.versionMinor);
    b.str("ReportOptions.VersionRelease", ro.versionRelease);
    b.str("ReportOptions.VersionBuild", ro.versionBuild);
    b.str("ReportOptions.Password", ro.password);
    b.boolean("ReportOptions.Compressed", ro.compressed);
    if (b.has("PropData")) rootPropData(b, root.line, t);
    if (t.dotMatrix) diags_.add(root.line, "Sestava pro jehličkové tiskárny (DotMatrixReport) se tiskne jako běžná.");
    if (!util::SameTextAscii(t.scriptLanguage, "PascalScript") && !t.scriptLanguage.empty())
      diags_.add(root.line, "Výrazy v jazyce " + t.scriptLanguage + " nejsou podporovány; čtou se jako PascalScript.");
    t.events = b.events();

    // The list elements of newer files replace what a PropData stream held.
    bool datasetElement = false, variableElement = false;
    for (const Node& c : root.children) {
      if (c.name == "Datasets") {
        if (!datasetElement) t.datasets.clear();
        datasetElement = true;
        datasets(c, t);
      } else if (c.name == "Variables") {
        if (!variableElement) t.variables.clear(), t.variableCategories.clear();
        variableElement = true;
        variables(c, t);
      } else if (c.name == "TfrxDataPage") {
        t.dataPage = ToElement(c);
      } else if (c.name == "TfrxReportPage") {
        t.pages.push_back(page(c));
      } else {
        if (c.name == "TfrxDialogPage")
          diags_.add(c.line, "Dialogová stránka se nezobrazuje; hodnoty jejích prvků zůstanou prázdné.");
        else if (!(c.attrs.empty() && c.children.empty()))
          diags_.add(c.line, "Prvek " + c.name + " není podporován, zůstane beze změny.");
        t.extraChildren.push_back(ToElement(c));
      }
    }
    t.extra = b.rest();
    ResolveParentFonts(t);
    return t;
  }

 private:
  // Parses ` Name="a" Value="b"` (a fragment of attributes) with the XML reader.
  Attributes fragment(const std::string& raw, int line) {
    const std::string text = util::IsValidUtf8(raw) ? raw : util::Cp1250ToUtf8(raw);
    QXmlStreamReader xml(QString::fromUtf8("<x " + QByteArray::fromStdString(text) + "/>"));
    Attributes out;
    while (!xml.atEnd()) {
      if (xml.readNext() == QXmlStreamReader::StartElement)
        for (const QXmlStreamAttribute& a : xml.attributes()) out.push_back({ToStd(a.qualifiedName()), ToStd(a.value())});
    }
    if (xml.hasError()) diags_.add(line, "Položku seznamu v PropData nelze přečíst: " + text);
    return out;
  }

  // The dataset, variable and style lists of 3.x/4.x files.
  void rootPropData(Bag& b, int line, Template& t) {
    auto bytes = fr3::HexDecode(*b.peek("PropData"));
    auto props = bytes ? fr3::ParsePropertyStream(*bytes) : std::nullopt;
    if (!props) {
      diags_.add(line, "Seznamy v PropData sestavy nelze přečíst; zůstanou beze změny.");
      return;  // the stream stays in `extra`
    }
    b.take("PropData");
    std::vector<std::string> unread;
    for (const fr3::StreamProperty& p : *props) {
      if (p.name == "Left" || p.name == "Top") continue;  // designer position of the component
      if (p.value.type != fr3::StreamValue::Type::List ||
          (p.name != "Datasets" && p.name != "Variables" && p.name != "Style")) {
        unread.push_back(p.name);
        continue;
      }
      std::optional<Node> holder;
      for (const fr3::StreamValue& item : p.value.items) {
        const fr3::StreamValue* s = &item;
        if (s->type == fr3::StreamValue::Type::List && !s->items.empty()) s = &s->items[0];
        if (s->type != fr3::StreamValue::Type::String) continue;
        Attributes attrs = fragment(s->bytes, line);
        if (p.name == "Style") {
          t.styles.push_back(std::move(attrs));
          continue;
        }
        Node n;
        n.name = "item";
        n.attrs = std::move(attrs);
        n.line = line;
        if (p.name == "Datasets") datasetItem(n, t);
        else variableItem(n, t);
      }
    }
    if (!unread.empty()) {
      std::string names;
      for (const std::string& n : unread) names += (names.empty() ? "" : ", ") + n;
      diags_.add(line, "Vlastnosti " + names + " v PropData sestavy nejsou podporovány a při uložení se vynechají.");
    }
  }

  void datasetItem(const Node& item, Template& t) {
    Bag b(item, diags_);
    DataSetRef d;
    b.str("DataSet", d.dataSet);
    b.str("DataSetName", d.dataSetName);
    b.rest();
    if (!d.dataSet.empty() || !d.dataSetName.empty()) t.datasets.push_back(std::move(d));
  }

  void datasets(const Node& n, Template& t) {
    for (const Node& item : n.children) datasetItem(item, t);
  }

  void variableItem(const Node& item, Template& t) {
    Bag b(item, diags_);
    std::string name, value;
    b.str("Name", name);
    b.str("Value", value);
    b.rest();
    if (!name.empty() && name[0] == ' ') {
      t.variableCategories.push_back({name.substr(1), {}});
    } else if (!name.empty()) {
      (t.variableCategories.empty() ? t.variables : t.variableCategories.back().variables).push_back({name, value});
    }
  }

  void variables(const Node& n, Template& t) {
    for (const Node& item : n.children) variableItem(item, t);
  }

  ReportPage page(const Node& n) {
    ReportPage p;
    Bag b(n, diags_);
    b.str("Name", p.name);
    b.num("PaperWidth", p.paperWidth);
    b.num("PaperHeight", p.paperHeight);
    b.integer("PaperSize", p.paperSize);
    b.enumeration("Orientation", p.orientation, 2);
    b.num("LeftMargin", p.leftMargin);
    b.num("RightMargin", p.rightMargin);
    b.num("TopMargin", p.topMargin);
    b.num("BottomMargin", p.bottomMargin);
    b.boolean("MirrorMargins", p.mirrorMargins);
    b.integer("Columns", p.columns);
    b.num("ColumnWidth", p.columnWidth);
    if (b.has("ColumnPositions.Text")) {
      b.get("ColumnPositions.Text", p.columnPositions, [](std::string_view s) -> std::optional<std::vector<double>> {
        std::vector<double> out;
        for (const std::string& line : util::SplitLines(s)) {
          if (line.empty()) continue;
          auto v = ParseNumber(line);
          if (!v) return std::nullopt;
          out.push_back(*v);
        }
        return out;
      });
    }
    b.boolean("TitleBeforeHeader", p.titleBeforeHeader);
    b.boolean("PrintOnPreviousPage", p.printOnPreviousPage);
    b.boolean("PrintIfEmpty", p.printIfEmpty);
    b.boolean("ResetPageNumbers", p.resetPageNumbers);
    b.boolean("EndlessHeight", p.endlessHeight);
    b.boolean("EndlessWidth", p.endlessWidth);
    b.str("Duplex", p.duplex);
    b.integer("Bin", p.bin);
    b.integer("BinOtherPages", p.binOtherPages);
    b.boolean("Visible", p.visible);
    b.str("DataSet", p.dataSet);
    b.str("DataSetName", p.dataSetName);
    b.str("OutlineText", p.outlineText);
    ReadFont(b, "Font.", p.font);
    ReadFill(b, "", p.fill);
    ReadFrame(b, "Frame.", p.frame);
    p.events = b.events();
    for (const Node& c : n.children) {
      if (auto type = BandTypeFromElement(c.name)) {
        p.bands.push_back(band(c, *type));
      } else if (StartsWith(c.name, "Tfrx")) {
        p.objects.push_back(view(c));
      } else {
        diags_.add(c.line, "Prvek " + c.name + " na stránce " + p.name + " není podporován, zůstane beze změny.");
        p.extraChildren.push_back(ToElement(c));
      }
    }
    p.extra = b.rest();
    return p;
  }

  Band band(const Node& n, BandType type) {
    Band d;
    d.type = type;
    Bag b(n, diags_);
    b.str("Name", d.name);
    b.num("Left", d.left);
    b.num("Top", d.top);
    b.num("Width", d.width);
    b.num("Height", d.height);
    b.boolean("Visible", d.visible);
    b.boolean("Stretched", d.stretched);
    b.boolean("AllowSplit", d.allowSplit);
    b.str("Child", d.child);
    b.boolean("KeepChild", d.keepChild);
    b.boolean("PrintChildIfInvisible", d.printChildIfInvisible);
    b.boolean("StartNewPage", d.startNewPage);
    b.str("OutlineText", d.outlineText);
    const bool ownFont = ReadFont(b, "Font.", d.font);
    d.parentFont = !ownFont;
    b.boolean("ParentFont", d.parentFont);
    ReadFill(b, "", d.fill);
    ReadFrame(b, "Frame.", d.frame);
    b.boolean("PrintOnFirstPage", d.printOnFirstPage);
    b.boolean("PrintOnLastPage", d.printOnLastPage);
    b.boolean("PrintOnSinglePage", d.printOnSinglePage);
    b.boolean("ReprintOnNewPage", d.reprintOnNewPage);
    b.str("Condition", d.condition);
    b.boolean("KeepTogether", d.keepTogether);
    b.boolean("ResetPageNumbers", d.resetPageNumbers);
    b.boolean("DrillDown", d.drillDown);
    b.boolean("ExpandDrillDown", d.expandDrillDown);
    b.boolean("HideIfSingleDataRecord", d.hideIfSingleDataRecord);
    b.boolean("PrintAtBottom", d.printAtBottom);
    b.boolean("PrintOnTop", d.printOnTop);
    b.str("DataSet", d.dataSet);
    b.str("DataSetName", d.dataSetName);
    b.integer("RowCount", d.rowCount);
    b.str("Filter", d.filter);
    b.boolean("PrintIfDetailEmpty", d.printIfDetailEmpty);
    b.boolean("FooterAfterEach", d.footerAfterEach);
    b.boolean("KeepHeader", d.keepHeader);
    b.boolean("KeepFooter", d.keepFooter);
    b.integer("Columns", d.columns);
    b.num("ColumnWidth", d.columnWidth);
    b.num("ColumnGap", d.columnGap);
    b.boolean("Vertical", d.vertical);
    d.events = b.events();
    for (const Node& c : n.children) {
      if (StartsWith(c.name, "Tfrx") && !BandTypeFromElement(c.name)) {
        d.objects.push_back(view(c));
      } else {
        diags_.add(c.line, "Prvek " + c.name + " v pásu " + d.name + " není podporován, zůstane beze změny.");
        d.extraChildren.push_back(ToElement(c));
      }
    }
    d.extra = b.rest();
    return d;
  }

  View view(const Node& n) {
    View v;
    v.kind = KindOfElement(n.name);
    if (v.kind == ObjectKind::Unknown) v.elementName = n.name;
    Bag b(n, diags_);
    b.str("Name", v.name);
    b.num("Left", v.left);
    b.num("Top", v.top);
    b.num("Width", v.width);
    b.num("Height", v.height);
    b.enumeration("Align", v.align, 7);
    b.boolean("Visible", v.visible);
    b.boolean("Printable", v.printable);
    b.enumeration("StretchMode", v.stretchMode, 3);
    b.enumeration("ShiftMode", v.shiftMode, 3);
    b.num("Rotation", v.rotation);
    ReadFill(b, "", v.fill);
    ReadFrame(b, "Frame.", v.frame);
    const bool ownFont = ReadFont(b, "Font.", v.font);
    v.parentFont = !ownFont;
    b.boolean("ParentFont", v.parentFont);
    b.str("DataSet", v.dataSet);
    b.str("DataSetName", v.dataSetName);
    b.str("DataField", v.dataField);
    b.str("Style", v.style);
    b.str("TagStr", v.tagStr);
    b.str("Hint", v.hint);
    b.str("URL", v.url);
    switch (v.kind) {
      case ObjectKind::Memo:
      case ObjectKind::SysMemo: v.props = memo(n, b, v); break;
      case ObjectKind::Line: v.props = line(b); break;
      case ObjectKind::Shape: v.props = shape(b); break;
      case ObjectKind::Picture: v.props = picture(n, b); break;
      case ObjectKind::Barcode:
      case ObjectKind::Barcode2D: v.props = barcode(n, b, v.kind == ObjectKind::Barcode2D); break;
      case ObjectKind::CheckBox: v.props = checkBox(b); break;
      case ObjectKind::Subreport: {
        SubreportProps s;
        b.str("Page", s.page);
        b.boolean("PrintOnParent", s.printOnParent);
        v.props = s;
        break;
      }
      case ObjectKind::Rich:
        v.props = RichProps{FindRtf(n.attrs)};
        diags_.add(n.line, "Formátovaný text " + v.name + " se tiskne bez formátování RTF.");
        break;
      case ObjectKind::Unknown:
        v.props = UnknownProps{};
        diags_.add(n.line, "Objekt " + v.name + " typu " + n.name + " není podporován a nevytiskne se.");
        break;
    }
    if (!v.memo()) {
      for (const Node& c : n.children) {
        if (v.kind != ObjectKind::Unknown)
          diags_.add(c.line, "Prvek " + c.name + " v objektu " + v.name + " není podporován, zůstane beze změny.");
        v.extraChildren.push_back(ToElement(c));
      }
    }
    v.events = b.events();
    // The own properties of objects the engine does not draw are kept without a report each.
    v.extra = b.rest(v.kind == ObjectKind::Unknown || v.kind == ObjectKind::Rich);
    return v;
  }

  MemoProps memo(const Node& n, Bag& b, View& v) {
    MemoProps m;
    if (!b.has("Text")) {
      // Synonyms of the text in the older form files.
      if (const std::string* s = b.take("Memo.UTF8W")) m.text = *s;
      else if (const std::string* u = b.take("Memo.Text")) m.text = *u;
      else if (const std::string* w = b.take("Memo.UTF8")) m.text = *w;
    }
    b.str("Text", m.text);
    b.boolean("AllowExpressions", m.allowExpressions);
    b.str("ExpressionDelimiters", m.expressionDelimiters);
    ReadDisplayFormat(b, "DisplayFormat.", m.displayFormat);
    b.boolean("HideZeros", m.hideZeros);
    b.boolean("SuppressRepeated", m.suppressRepeated);
    b.enumeration("Duplicates", m.duplicates, 4);
    b.boolean("AllowHTMLTags", m.allowHtmlTags);
    b.boolean("RTLReading", m.rtlReading);
    b.str("FlowTo", m.flowTo);
    b.enumeration("HAlign", m.hAlign, 4);
    b.enumeration("VAlign", m.vAlign, 3);
    b.boolean("WordWrap", m.wordWrap);
    b.boolean("WordBreak", m.wordBreak);
    b.boolean("AutoWidth", m.autoWidth);
    b.boolean("Clipped", m.clipped);
    b.num("GapX", m.gapX);
    b.num("GapY", m.gapY);
    b.num("LineSpacing", m.lineSpacing);
    b.num("CharSpacing", m.charSpacing);
    b.num("ParagraphGap", m.paragraphGap);
    b.boolean("Underlines", m.underlines);
    b.str("Processing.ProcessAt", m.processAt);
    b.integer("Processing.GroupLevel", m.processGroupLevel);
    // Older files: Stretched as the boolean form of StretchMode.
    bool stretched = false;
    if (!b.has("StretchMode") && b.boolean("Stretched", stretched) && stretched) v.stretchMode = StretchMode::ActualHeight;
    if (b.hasPrefix("Highlight.")) {
      Highlight h;
      ReadHighlight(b, "Highlight.", h);
      m.highlights.push_back(std::move(h));
    }
    for (const Node& c : n.children) {
      if (c.name == "Formats") {
        for (const Node& item : c.children) {
          Bag ib(item, diags_);
          DisplayFormat f;
          ReadDisplayFormat(ib, "", f);
          ReadDisplayFormat(ib, "DisplayFormat.", f);
          ib.rest();
          m.formats.push_back(std::move(f));
        }
      } else if (c.name == "Highlights") {
        if (!m.highlights.empty() && c.children.empty()) continue;
        m.highlights.clear();
        for (const Node& item : c.children) {
          Bag ib(item, diags_);
          Highlight h;
          ReadHighlight(ib, "", h);
          ib.rest();
          m.highlights.push_back(std::move(h));
        }
      } else {
        diags_.add(c.line, "Prvek " + c.name + " v objektu " + v.name + " není podporován, zůstane beze změny.");
        v.extraChildren.push_back(ToElement(c));
      }
    }
    return m;
  }

  LineProps line(Bag& b) {
    LineProps l;
    b.boolean("Diagonal", l.diagonal);
    b.boolean("ArrowStart", l.arrowStart);
    b.boolean("ArrowEnd", l.arrowEnd);
    b.num("ArrowLength", l.arrowLength);
    b.num("ArrowWidth", l.arrowWidth);
    b.boolean("ArrowSolid", l.arrowSolid);
    return l;
  }

  ShapeProps shape(Bag& b) {
    ShapeProps s;
    b.enumeration("Shape", s.shape, 7);
    b.num("Curve", s.curve);
    return s;
  }

  PictureProps picture(const Node& n, Bag& b) {
    PictureProps p;
    if (const std::string* hex = b.peek("Picture.PropData")) {
      if (auto img = DecodePicture(*hex)) {
        b.take("Picture.PropData");
        p.image = std::move(*img);
        if (p.image.format == ImageFormat::Unknown)
          diags_.add(n.line, "Obrázek " + p.image.className + " v " + b.describe() + " má neznámý formát.");
      } else {
        diags_.add(n.line, "Obrázek v " + b.describe() + " nelze přečíst; zůstane beze změny.");
      }
    }
    b.str("FileLink", p.fileLink);
    b.boolean("Stretched", p.stretched);
    b.boolean("KeepAspectRatio", p.keepAspectRatio);
    b.boolean("Center", p.center);
    b.boolean("AutoSize", p.autoSize);
    b.boolean("Transparent", p.transparent);
    b.color("TransparentColor", p.transparentColor);
    b.boolean("HightQuality", p.highQuality);
    return p;
  }

  BarcodeProps barcode(const Node& n, Bag& b, bool twoD) {
    BarcodeProps c;
    c.twoD = twoD;
    if (twoD) c.barType = "bcCodeQR";
    b.str("BarType", c.barType);
    b.str("Expression", c.expression);
    b.str("Text", c.text);
    if (b.has("HexData")) {
      std::string decoded;
      if (b.get("HexData", decoded, DecodeUtf16Hex)) {
        c.text = decoded;
        c.textAsHex = true;
      }
    }
    b.boolean("CalcCheckSum", c.calcCheckSum);
    b.boolean("ShowText", c.showText);
    b.num("Zoom", c.zoom);
    b.num("WideBarRatio", c.wideBarRatio);
    b.boolean("AutoSize", c.autoSize);
    b.enumeration("HAlign", c.hAlign, 4);
    b.color("ColorBar", c.barColor);
    for (const Attribute& a : n.attrs)
      if (StartsWith(a.name, "BarProperties.")) {
        b.take(a.name);
        c.properties.push_back({a.name.substr(14), a.value});
      }
    return c;
  }

  CheckBoxProps checkBox(Bag& b) {
    CheckBoxProps c;
    b.boolean("Checked", c.checked);
    b.str("Expression", c.expression);
    b.enumeration("CheckStyle", c.checkStyle, 4);
    b.enumeration("UncheckStyle", c.uncheckStyle, 4);
    b.color("CheckColor", c.checkColor);
    return c;
  }

  Diagnostics& diags_;
};

}  // namespace

Template ReadTemplate(std::string_view bytes, std::vector<Diagnostic>* diagnostics, const ReadOptions& options) {
  std::vector<Diagnostic> local;
  std::vector<Diagnostic>& out = diagnostics ? *diagnostics : local;
  std::optional<std::string> inflated;
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0x1F && static_cast<uint8_t>(bytes[1]) == 0x8B) {
    inflated = Inflate(bytes);
    if (!inflated)
      throw TemplateError(TemplateError::Kind::Compressed, 0, "Komprimovanou šablonu sestavy nelze rozbalit.");
    bytes = *inflated;
  }
  const QString text = DecodeText(bytes, options, out);
  const Node root = ParseXml(text);
  Diagnostics diags(out);
  Template t = Mapper(diags).report(root);
  diags.flush();
  return t;
}

Template ReadTemplateFile(const std::string& path, std::vector<Diagnostic>* diagnostics, const ReadOptions& options) {
  std::string bytes;
  try {
    bytes = util::ReadFileBytes(path);
  } catch (const util::FileError& e) {
    throw TemplateError(TemplateError::Kind::Io, 0, "Šablonu sestavy " + path + " nelze načíst: " + e.what());
  }
  return ReadTemplate(bytes, diagnostics, options);
}

}  // namespace ventor::report
