// Reads .fr3 XML into the template model.
//
// Two steps: the bytes are decoded and parsed into a plain element tree (QXmlStreamReader;
// the only place that can fail), then the tree is mapped onto the model. The mapping takes
// every attribute it understands out of a bag, through the property tables (properties.h);
// what is left goes to `extra` and is written back unchanged. A value it cannot use (a
// number that is not one, an unknown enumeration identifier) stays in the bag too, with a
// diagnostic, and the property keeps its default.
#include <QString>
#include <QXmlStreamReader>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "report/fr3/fr3.h"
#include "report/fr3/properties.h"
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

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// The encoding named by the XML declaration, lower-case; empty when none.
std::string declaredEncoding(std::string_view bytes) {
  if (!bytes.starts_with("<?xml")) return {};
  const size_t end = bytes.find("?>");
  std::string_view decl = bytes.substr(0, end == std::string_view::npos ? std::min<size_t>(bytes.size(), 200) : end);
  const size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  size_t q = decl.find_first_of("\"'", at);
  if (q == std::string_view::npos) return {};
  const size_t close = decl.find(decl[q], q + 1);
  if (close == std::string_view::npos) return {};
  return lower(decl.substr(q + 1, close - q - 1));
}

std::optional<std::string> inflate(std::string_view gz) {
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
QString decodeText(std::string_view bytes, const ReadOptions& options, std::vector<Diagnostic>& diags) {
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE)
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data() + 2), static_cast<qsizetype>((bytes.size() - 2) / 2));
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFE && static_cast<uint8_t>(bytes[1]) == 0xFF) {
    std::u16string be;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      be += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) << 8 | static_cast<uint8_t>(bytes[i + 1]));
    return QString::fromStdU16String(be);
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  size_t first = 0;
  while (first < bytes.size() && (bytes[first] == ' ' || bytes[first] == '\t' || bytes[first] == '\r' || bytes[first] == '\n')) ++first;
  if (first == bytes.size()) throw TemplateError(TemplateError::Kind::NotTemplate, 0, "Šablona sestavy je prázdná.");
  if (bytes[first] != '<')
    throw TemplateError(TemplateError::Kind::Encrypted, 0,
                        "Šablona sestavy není čitelný soubor XML: je zašifrovaná heslem, nebo to není šablona.");
  bytes.remove_prefix(first);

  const std::string declared = declaredEncoding(bytes);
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
  bool inherited = false;  // taken from the parent of a derived template
};

std::string toStd(QStringView s) { return s.toString().toStdString(); }

Node parseXml(const QString& text) {
  QXmlStreamReader xml(text);
  Node root;
  std::vector<Node*> path;
  bool haveRoot = false;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      Node n;
      n.name = toStd(xml.name());
      n.line = static_cast<int>(xml.lineNumber());
      for (const QXmlStreamAttribute& a : xml.attributes()) n.attrs.push_back({toStd(a.qualifiedName()), toStd(a.value())});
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

XmlElement toElement(const Node& n) {
  XmlElement e{n.name, n.attrs, {}};
  for (const Node& c : n.children) e.children.push_back(toElement(c));
  return e;
}

// ---------------------------------------------------------------------------------------------
// Derived templates: <inherited ParentReport="base.fr3"> holds what differs from the parent

constexpr size_t kMaxParents = 16;  // a chain of parents longer than this is taken for a loop

const std::string* nameOf(const Node& n) {
  for (const Attribute& a : n.attrs)
    if (a.name == fr3::kName) return &a.value;
  return nullptr;
}

void markInherited(Node& n) {
  n.inherited = true;
  for (Node& c : n.children) markInherited(c);
}

// Applies a derived element to its parent's element: its attributes replace or add to the
// parent's; an <inherited Name=".."> child applies to the parent's child of that name; an
// unnamed child (the dataset and variable lists, a memo's formats) replaces the parent's of
// the same element; anything else is new and follows the parent's children.
void applyDerived(Node& base, const Node& derived, std::vector<Diagnostic>& diags) {
  for (const Attribute& a : derived.attrs) {
    if (a.name == "ParentReport") continue;
    auto same = std::find_if(base.attrs.begin(), base.attrs.end(), [&](const Attribute& b) { return b.name == a.name; });
    if (same != base.attrs.end()) same->value = a.value;
    else base.attrs.push_back(a);
  }
  for (const Node& c : derived.children) {
    const std::string* name = nameOf(c);
    if (c.name == "inherited") {
      auto target = std::find_if(base.children.begin(), base.children.end(), [&](const Node& b) {
        const std::string* n = nameOf(b);
        return name && n && util::SameTextAscii(*n, *name);
      });
      if (target == base.children.end()) {
        diags.push_back({c.line, "Odvozený prvek " + (name ? *name : std::string("bez jména")) +
                                     " v rodičovské šabloně není; vynechá se."});
        continue;
      }
      applyDerived(*target, c, diags);
      continue;
    }
    if (!name) {
      auto list = std::find_if(base.children.begin(), base.children.end(),
                               [&](const Node& b) { return b.name == c.name && !nameOf(b); });
      if (list != base.children.end()) {
        *list = c;
        continue;
      }
    }
    base.children.push_back(c);
  }
}

// The parent's file: the name as a path beside the derived file (or in the other folders),
// else its last part there, compared without case as the source programs' file systems do.
std::optional<std::filesystem::path> findParent(std::string name, const std::vector<std::string>& folders) {
  namespace fs = std::filesystem;
  std::replace(name.begin(), name.end(), '\\', '/');
  std::error_code ec;
  const fs::path asNamed(name);
  if (asNamed.is_absolute() && fs::is_regular_file(asNamed, ec)) return asNamed;
  const fs::path last = asNamed.filename();
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    if (!asNamed.is_absolute() && fs::is_regular_file(fs::path(folder) / asNamed, ec)) return fs::path(folder) / asNamed;
    if (fs::is_regular_file(fs::path(folder) / last, ec)) return fs::path(folder) / last;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (util::SameTextAscii(it->path().filename().string(), last.string()) && it->is_regular_file(ec)) return it->path();
  }
  return std::nullopt;
}

struct Loaded {
  Node root;
  ParentTemplate parent;
};

Template mapTree(const Node& root, std::vector<Diagnostic>& out);

// The bytes of a compressed template unpacked into `buffer`; others as they are.
std::string_view inflated(std::string_view bytes, std::optional<std::string>& buffer) {
  if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != 0x1F || static_cast<uint8_t>(bytes[1]) != 0x8B) return bytes;
  buffer = inflate(bytes);
  if (!buffer) throw TemplateError(TemplateError::Kind::Compressed, 0, "Komprimovanou šablonu sestavy nelze rozbalit.");
  return *buffer;
}

// The file's element tree; a derived template's is applied to its parent's. `chain` holds
// the files read on the way, so that a template that derives from itself is caught.
Loaded load(std::string_view bytes, const ReadOptions& options, std::vector<Diagnostic>& out,
            std::vector<std::filesystem::path>& chain) {
  std::optional<std::string> buffer;
  bytes = inflated(bytes, buffer);
  Loaded l{parseXml(decodeText(bytes, options, out)), {}};
  if (l.root.name != "inherited") return l;

  std::string parentName;
  for (const Attribute& a : l.root.attrs)
    if (a.name == "ParentReport") parentName = a.value;
  const int line = l.root.line;
  if (parentName.empty())
    throw TemplateError(TemplateError::Kind::NotTemplate, line,
                        "Šablona je odvozená, ale neuvádí, od které šablony (chybí ParentReport).");
  std::vector<std::string> folders = options.folders;
  if (!options.path.empty()) {
    const std::filesystem::path folder = std::filesystem::path(options.path).parent_path();
    folders.insert(folders.begin(), folder.empty() ? "." : folder.string());
  }
  const auto path = findParent(parentName, folders);
  if (!path)
    throw TemplateError(TemplateError::Kind::NotTemplate, line,
                        "Šablona je odvozena od šablony " + parentName + ", která nebyla nalezena.");
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(*path, ec);
  if (std::find(chain.begin(), chain.end(), canonical) != chain.end() || chain.size() >= kMaxParents)
    throw TemplateError(TemplateError::Kind::NotTemplate, line,
                        "Šablona je odvozena sama od sebe (přes šablonu " + parentName + ").");
  chain.push_back(canonical);

  ReadOptions parentOptions = options;
  parentOptions.path = path->string();
  std::vector<Diagnostic> parentDiags;  // the merged tree reports the parent's parts again
  Loaded parent;
  try {
    parent = load(util::ReadFileBytes(path->string()), parentOptions, parentDiags, chain);
  } catch (const TemplateError& e) {
    throw TemplateError(e.kind(), line, "Rodičovskou šablonu " + parentName + " nelze přečíst: " + e.what());
  } catch (const util::FileError& e) {
    throw TemplateError(TemplateError::Kind::Io, line, "Rodičovskou šablonu " + parentName + " nelze načíst: " + e.what());
  }
  chain.pop_back();

  auto model = std::make_shared<Template>(mapTree(parent.root, parentDiags));
  model->parent = std::move(parent.parent);
  markInherited(parent.root);
  applyDerived(parent.root, l.root, out);
  return {std::move(parent.root), {parentName, std::move(model)}};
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
bool ignorable(std::string_view name) {
  static const std::set<std::string_view> kNames = {
      "IndexTag", "AllowVectorExport", "ShowHint", "Restrictions", "Wysiwyg", "Cursor", "FirstParaBreak",
      "LastParaBreak", "Editable", "LargeDesignHeight", "MirrorMode", "HGuides.Text", "VGuides.Text", "IniFile",
      "StoreInDFM", "FontScaled", "TestLine", "Font.Pitch", "Font.Quality", "AllowMirrorMode", "Description"};
  static const std::initializer_list<std::string_view> kPrefixes = {
      "PreviewOptions.", "PrintOptions.", "EngineOptions.", "ReportOptions.", "Hyperlink.", "FillGap.",
      "Highlight.Font.Pitch", "Processing."};
  if (kNames.count(name)) return true;
  for (std::string_view p : kPrefixes)
    if (name.starts_with(p)) return true;
  return false;
}

bool isEvent(std::string_view name) { return name.size() > 2 && name[0] == 'O' && name[1] == 'n' && name[2] >= 'A' && name[2] <= 'Z'; }

std::string cat(std::string_view a, std::string_view b) { return std::string(a) + std::string(b); }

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
      if (a.name.starts_with(prefix)) return true;
    return false;
  }

  // Reads the attribute with `set`; a value it refuses stays unread, with a diagnostic. True
  // when the attribute was there and taken.
  template <class Set>
  bool read(std::string_view name, Set set) {
    const int i = find(name);
    if (i < 0) return false;
    const auto& a = node_.attrs[static_cast<size_t>(i)];
    if (!set(std::string_view(a.value))) {
      diags_.add(node_.line, "Hodnotu „" + a.value + "“ vlastnosti " + a.name + " (" + describe() +
                                 ") nelze použít, zůstane beze změny.");
      return false;
    }
    used_[static_cast<size_t>(i)] = true;
    return true;
  }

  // Every property of the table, under the prefix; true when any was taken.
  template <class T>
  bool properties(std::string_view prefix, fr3::Properties<T> table, T& owner) {
    bool any = false;
    for (const fr3::Property<T>& p : table)
      any |= read(cat(prefix, p.name), [&](std::string_view text) { return p.read(text, owner); });
    return any;
  }

  // The handlers of script events (On...).
  Attributes events() {
    Attributes out;
    for (size_t i = 0; i < node_.attrs.size(); ++i)
      if (!used_[i] && isEvent(node_.attrs[i].name)) {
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
      if (!quiet && !ignorable(a.name)) diags_.unknownAttribute(node_, a.name);
      out.push_back(a);
    }
    return out;
  }

  std::string describe() const {
    for (const Attribute& a : node_.attrs)
      if (a.name == fr3::kName) return node_.name + " " + a.value;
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

// ---------------------------------------------------------------------------------------------
// Shared visual properties

void readFrame(Bag& b, std::string_view prefix, Frame& f) {
  b.properties(prefix, fr3::kFrameProperties, f);
  FrameLineOverride* lines[] = {&f.left, &f.top, &f.right, &f.bottom};
  for (size_t i = 0; i < std::size(lines); ++i)
    b.properties(cat(prefix, fr3::kFrameLinePrefixes[i]), fr3::kFrameLineProperties, *lines[i]);
}

// An object's or band's own font; `parentFont` says whether it takes its parent's instead.
void readOwnFont(Bag& b, Font& font, bool& parentFont) {
  parentFont = !b.properties(fr3::kFontPrefix, fr3::kFontProperties, font);
  b.read(fr3::kParentFont, [&](std::string_view t) {
    const auto v = fr3::parseBool(t);
    if (v) parentFont = *v;
    return v.has_value();
  });
}

void readHighlight(Bag& b, std::string_view prefix, Highlight& h) {
  b.properties(prefix, fr3::kHighlightProperties, h);
  b.properties(cat(prefix, fr3::kFontPrefix), fr3::kFontProperties, h.font);
  b.properties(prefix, fr3::kFillProperties, h.fill);
  readFrame(b, cat(prefix, fr3::kFramePrefix), h.frame);
}

// ---------------------------------------------------------------------------------------------
// Embedded images and texts

// Picture.PropData: a stream with one binary property "Data" = class name + image.
std::optional<EmbeddedImage> decodePicture(std::string_view hex) {
  auto bytes = fr3::hexDecode(hex);
  if (!bytes) return std::nullopt;
  auto props = fr3::parsePropertyStream(*bytes);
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
      const ImageFormat f = imageFormatOf(rest.substr(skip));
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

// The RTF text of a rich object's stream, when one is found.
std::string findRtf(const Attributes& attrs) {
  for (const Attribute& a : attrs) {
    if (!a.name.ends_with(fr3::kPropData)) continue;
    auto bytes = fr3::hexDecode(a.value);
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

ObjectKind kindOfElement(std::string_view name) {
  for (int k = 0; k < static_cast<int>(ObjectKind::Unknown); ++k)
    if (elementName(static_cast<ObjectKind>(k)) == name) return static_cast<ObjectKind>(k);
  return ObjectKind::Unknown;
}

class Mapper {
 public:
  explicit Mapper(Diagnostics& diags) : diags_(diags) {}

  Template report(const Node& root) {
    if (root.name != "TfrxReport")
      throw TemplateError(TemplateError::Kind::NotTemplate, root.line,
                          "Soubor není šablona sestavy: kořenový prvek je " + root.name + ", ne TfrxReport.");
    Template t;
    Bag b(root, diags_);
    b.properties("", fr3::kReportHeadProperties, t);
    b.properties(fr3::kEngineOptionsPrefix, fr3::kEngineOptionProperties, t.engineOptions);
    b.properties(fr3::kPrintOptionsPrefix, fr3::kPrintOptionProperties, t.printOptions);
    b.properties(fr3::kReportOptionsPrefix, fr3::kReportOptionProperties, t.reportOptions);
    b.properties("", fr3::kReportTailProperties, t);
    if (b.has(fr3::kPropData)) rootPropData(b, root.line, t);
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
        for (const Node& item : c.children) datasetItem(item, t);
      } else if (c.name == "Variables") {
        if (!variableElement) t.variables.clear(), t.variableCategories.clear();
        variableElement = true;
        for (const Node& item : c.children) variableItem(item, t);
      } else if (c.name == "TfrxDataPage") {
        t.dataPage = toElement(c);
      } else if (c.name == "TfrxReportPage") {
        t.pages.push_back(page(c));
      } else {
        if (c.name == "TfrxDialogPage")
          diags_.add(c.line, "Dialogová stránka se nezobrazuje; hodnoty jejích prvků zůstanou prázdné.");
        else if (!(c.attrs.empty() && c.children.empty()))
          diags_.add(c.line, "Prvek " + c.name + " není podporován, zůstane beze změny.");
        t.extraChildren.push_back(toElement(c));
      }
    }
    t.extra = b.rest();
    resolveParentFonts(t);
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
        for (const QXmlStreamAttribute& a : xml.attributes()) out.push_back({toStd(a.qualifiedName()), toStd(a.value())});
    }
    if (xml.hasError()) diags_.add(line, "Položku seznamu v PropData nelze přečíst: " + text);
    return out;
  }

  // The dataset, variable and style lists of 3.x/4.x files.
  void rootPropData(Bag& b, int line, Template& t) {
    auto bytes = fr3::hexDecode(*b.peek(fr3::kPropData));
    auto props = bytes ? fr3::parsePropertyStream(*bytes) : std::nullopt;
    if (!props) {
      diags_.add(line, "Seznamy v PropData sestavy nelze přečíst; zůstanou beze změny.");
      return;  // the stream stays in `extra`
    }
    b.take(fr3::kPropData);
    std::vector<std::string> unread;
    for (const fr3::StreamProperty& p : *props) {
      if (p.name == "Left" || p.name == "Top") continue;  // designer position of the component
      if (p.value.type != fr3::StreamValue::Type::List ||
          (p.name != "Datasets" && p.name != "Variables" && p.name != "Style")) {
        unread.push_back(p.name);
        continue;
      }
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
    b.properties("", fr3::kDataSetItemProperties, d);
    b.rest();
    if (!d.dataSet.empty() || !d.dataSetName.empty()) t.datasets.push_back(std::move(d));
  }

  void variableItem(const Node& item, Template& t) {
    Bag b(item, diags_);
    Variable v;
    b.properties("", fr3::kVariableItemProperties, v);
    b.rest();
    if (!v.name.empty() && v.name[0] == ' ') {
      t.variableCategories.push_back({v.name.substr(1), {}});
    } else if (!v.name.empty()) {
      (t.variableCategories.empty() ? t.variables : t.variableCategories.back().variables).push_back(std::move(v));
    }
  }

  ReportPage page(const Node& n) {
    ReportPage p;
    p.inherited = n.inherited;
    Bag b(n, diags_);
    b.properties("", fr3::kPageProperties, p);
    b.properties(fr3::kFontPrefix, fr3::kFontProperties, p.font);
    b.properties("", fr3::kFillProperties, p.fill);
    readFrame(b, fr3::kFramePrefix, p.frame);
    p.events = b.events();
    for (const Node& c : n.children) {
      if (auto type = bandTypeFromElement(c.name)) {
        p.bands.push_back(band(c, *type));
      } else if (c.name.starts_with("Tfrx")) {
        p.objects.push_back(view(c));
      } else {
        diags_.add(c.line, "Prvek " + c.name + " na stránce " + p.name + " není podporován, zůstane beze změny.");
        p.extraChildren.push_back(toElement(c));
      }
    }
    p.extra = b.rest();
    return p;
  }

  Band band(const Node& n, BandType type) {
    Band d;
    d.type = type;
    d.inherited = n.inherited;
    Bag b(n, diags_);
    b.properties("", fr3::kBandHeadProperties, d);
    readOwnFont(b, d.font, d.parentFont);
    b.properties("", fr3::kFillProperties, d.fill);
    readFrame(b, fr3::kFramePrefix, d.frame);
    b.properties("", fr3::kBandTailProperties, d);
    d.events = b.events();
    for (const Node& c : n.children) {
      if (c.name.starts_with("Tfrx") && !bandTypeFromElement(c.name)) {
        d.objects.push_back(view(c));
      } else {
        diags_.add(c.line, "Prvek " + c.name + " v pásu " + d.name + " není podporován, zůstane beze změny.");
        d.extraChildren.push_back(toElement(c));
      }
    }
    d.extra = b.rest();
    return d;
  }

  View view(const Node& n) {
    View v;
    v.kind = kindOfElement(n.name);
    if (v.kind == ObjectKind::Unknown) v.elementName = n.name;
    v.inherited = n.inherited;
    Bag b(n, diags_);
    b.properties("", fr3::kViewHeadProperties, v);
    b.properties("", fr3::kFillProperties, v.fill);
    readFrame(b, fr3::kFramePrefix, v.frame);
    readOwnFont(b, v.font, v.parentFont);
    b.properties("", fr3::kViewTailProperties, v);
    switch (v.kind) {
      case ObjectKind::Memo:
      case ObjectKind::SysMemo: v.props = memo(n, b, v); break;
      case ObjectKind::Line: v.props = kindProperties(b, fr3::kLineProperties, LineProps{}); break;
      case ObjectKind::Shape: v.props = kindProperties(b, fr3::kShapeProperties, ShapeProps{}); break;
      case ObjectKind::Picture: v.props = picture(n, b); break;
      case ObjectKind::Barcode:
      case ObjectKind::Barcode2D: v.props = barcode(n, b, v.kind == ObjectKind::Barcode2D); break;
      case ObjectKind::CheckBox: v.props = kindProperties(b, fr3::kCheckBoxProperties, CheckBoxProps{}); break;
      case ObjectKind::Subreport: v.props = kindProperties(b, fr3::kSubreportProperties, SubreportProps{}); break;
      case ObjectKind::Rich:
        v.props = RichProps{findRtf(n.attrs)};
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
        v.extraChildren.push_back(toElement(c));
      }
    }
    v.events = b.events();
    // The own properties of objects the engine does not draw are kept without a report each.
    v.extra = b.rest(v.kind == ObjectKind::Unknown || v.kind == ObjectKind::Rich);
    return v;
  }

  template <class T>
  static T kindProperties(Bag& b, fr3::Properties<T> table, T props) {
    b.properties("", table, props);
    return props;
  }

  MemoProps memo(const Node& n, Bag& b, View& v) {
    MemoProps m;
    if (!b.has(fr3::kMemoText)) {
      // Synonyms of the text in the older form files, the first one found.
      for (std::string_view name : fr3::kMemoTextSynonyms) {
        if (const std::string* s = b.take(name)) {
          m.text = *s;
          break;
        }
      }
    }
    b.properties("", fr3::kMemoHeadProperties, m);
    b.properties(fr3::kDisplayFormatPrefix, fr3::kDisplayFormatProperties, m.displayFormat);
    b.properties("", fr3::kMemoTailProperties, m);
    // Older files: Stretched as the boolean form of StretchMode.
    if (!b.has(fr3::kStretchMode)) {
      b.read(fr3::kStretched, [&](std::string_view t) {
        const auto stretched = fr3::parseBool(t);
        if (stretched == true) v.stretchMode = StretchMode::ActualHeight;
        return stretched.has_value();
      });
    }
    if (b.hasPrefix(fr3::kHighlightPrefix)) {
      Highlight h;
      readHighlight(b, fr3::kHighlightPrefix, h);
      m.highlights.push_back(std::move(h));
    }
    for (const Node& c : n.children) {
      if (c.name == "Formats") {
        for (const Node& item : c.children) {
          Bag ib(item, diags_);
          DisplayFormat f;
          ib.properties("", fr3::kDisplayFormatProperties, f);
          ib.properties(fr3::kDisplayFormatPrefix, fr3::kDisplayFormatProperties, f);
          ib.rest();
          m.formats.push_back(std::move(f));
        }
      } else if (c.name == "Highlights") {
        if (!m.highlights.empty() && c.children.empty()) continue;
        m.highlights.clear();
        for (const Node& item : c.children) {
          Bag ib(item, diags_);
          Highlight h;
          readHighlight(ib, "", h);
          ib.rest();
          m.highlights.push_back(std::move(h));
        }
      } else {
        diags_.add(c.line, "Prvek " + c.name + " v objektu " + v.name + " není podporován, zůstane beze změny.");
        v.extraChildren.push_back(toElement(c));
      }
    }
    return m;
  }

  PictureProps picture(const Node& n, Bag& b) {
    PictureProps p;
    if (const std::string* hex = b.peek(fr3::kPicturePropData)) {
      if (auto img = decodePicture(*hex)) {
        b.take(fr3::kPicturePropData);
        p.image = std::move(*img);
        if (p.image.format == ImageFormat::Unknown)
          diags_.add(n.line, "Obrázek " + p.image.className + " v " + b.describe() + " má neznámý formát.");
      } else {
        diags_.add(n.line, "Obrázek v " + b.describe() + " nelze přečíst; zůstane beze změny.");
      }
    }
    b.properties("", fr3::kPictureProperties, p);
    return p;
  }

  BarcodeProps barcode(const Node& n, Bag& b, bool twoD) {
    BarcodeProps c;
    c.twoD = twoD;
    if (twoD) c.barType = "bcCodeQR";
    b.properties("", fr3::kBarcodeProperties, c);
    for (const Attribute& a : n.attrs)
      if (a.name.starts_with(fr3::kBarPropertiesPrefix)) {
        b.take(a.name);
        c.properties.push_back({a.name.substr(fr3::kBarPropertiesPrefix.size()), a.value});
      }
    return c;
  }

  Diagnostics& diags_;
};

Template mapTree(const Node& root, std::vector<Diagnostic>& out) {
  Diagnostics diags(out);
  Template t = Mapper(diags).report(root);
  diags.flush();
  return t;
}


}  // namespace

Template readTemplate(std::string_view bytes, std::vector<Diagnostic>* diagnostics, const ReadOptions& options) {
  std::vector<Diagnostic> local;
  std::vector<Diagnostic>& out = diagnostics ? *diagnostics : local;
  std::vector<std::filesystem::path> chain;
  if (!options.path.empty()) {
    std::error_code ec;
    chain.push_back(std::filesystem::weakly_canonical(options.path, ec));
  }
  Loaded l = load(bytes, options, out, chain);
  Template t = mapTree(l.root, out);
  t.parent = std::move(l.parent);
  return t;
}

Template readTemplateFile(const std::string& path, std::vector<Diagnostic>* diagnostics, const ReadOptions& options) {
  std::string bytes;
  try {
    bytes = util::ReadFileBytes(path);
  } catch (const util::FileError& e) {
    throw TemplateError(TemplateError::Kind::Io, 0, "Šablonu sestavy " + path + " nelze načíst: " + e.what());
  }
  ReadOptions beside = options;
  beside.path = path;
  return readTemplate(bytes, diagnostics, beside);
}

}  // namespace ventor::report
