#include "report/fr3/properties.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <type_traits>

#include "report/fr3/property_stream.h"
#include "util/U_String.h"
#include "util/text_file.h"

namespace ventor::report::fr3 {

// Numbers as the format writes them (declared in properties.h).
std::optional<double> parseNumber(std::string_view s) {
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

std::string formatNumber(double v) {
  if (v == 0) return "0";
  char buf[32];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

namespace {

// ---------------------------------------------------------------------------------------------
// Values as text

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// Decimal, or hexadecimal after '$'.
std::optional<int64_t> parseInteger(std::string_view s) {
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

std::optional<int> parseInt(std::string_view s) {
  auto v = parseInteger(s);
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
  return static_cast<int>(*v);
}

// A TColor: signed or unsigned 32-bit decimal, or $hex.
std::optional<Color> parseColor(std::string_view s) {
  auto v = parseInteger(s);
  if (!v || *v < INT32_MIN || *v > UINT32_MAX) return std::nullopt;
  return Color{static_cast<int32_t>(static_cast<uint32_t>(*v))};
}

// An enumeration's identifier ("haRight"), without regard to ASCII case.
template <class E>
std::optional<E> parseEnum(std::string_view s) {
  for (int i = 0; i <= UINT8_MAX; ++i) {
    const std::string_view name = toString(static_cast<E>(i));
    if (name.empty()) break;
    if (util::SameTextAscii(name, s)) return static_cast<E>(i);
  }
  return std::nullopt;
}

// Bits of a set written as an integer or as identifiers ("fsBold,fsItalic", "[ftLeft, ftTop]").
std::optional<int> parseSet(std::string_view s, std::span<const std::string_view> names) {
  if (auto v = parseInt(s)) return *v;
  int bits = 0;
  std::string word;
  auto flush = [&]() -> bool {
    if (word.empty()) return true;
    for (size_t k = 0; k < names.size(); ++k) {
      if (util::SameTextAscii(names[k], word)) {
        bits |= 1 << k;
        word.clear();
        return true;
      }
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

constexpr std::string_view kFontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
constexpr std::string_view kFrameSideNames[] = {"ftLeft", "ftRight", "ftTop", "ftBottom"};

// The text form of each kind of member.
template <class V>
struct Codec;

template <>
struct Codec<std::string> {
  static std::optional<std::string> parse(std::string_view t) { return std::string(t); }
  static std::string format(const std::string& v) { return v; }
};
template <>
struct Codec<double> {
  static std::optional<double> parse(std::string_view t) { return parseNumber(t); }
  static std::string format(double v) { return formatNumber(v); }
};
template <>
struct Codec<int> {
  static std::optional<int> parse(std::string_view t) { return parseInt(t); }
  static std::string format(int v) { return std::to_string(v); }
};
template <>
struct Codec<bool> {
  static std::optional<bool> parse(std::string_view t) { return parseBool(t); }
  static std::string format(bool v) { return v ? "True" : "False"; }
};
template <>
struct Codec<Color> {
  static std::optional<Color> parse(std::string_view t) { return parseColor(t); }
  static std::string format(Color v) { return std::to_string(v.value); }
};
template <class V>
  requires std::is_enum_v<V>
struct Codec<V> {
  static std::optional<V> parse(std::string_view t) { return parseEnum<V>(t); }
  static std::string format(V v) { return std::string(toString(v)); }
};
template <class V>
struct Codec<std::optional<V>> {
  static std::optional<std::optional<V>> parse(std::string_view t) {
    auto v = Codec<V>::parse(t);
    if (!v) return std::nullopt;
    return std::optional<V>(*v);
  }
  static std::string format(const std::optional<V>& v) { return Codec<V>::format(*v); }
};

// ---------------------------------------------------------------------------------------------
// Entries

// When the writer stores a member: always, when it differs from the format's default (an
// empty text counts as the default of texts), or when an optional member is set.
enum class Store : uint8_t { Always, Changed };

template <class>
struct MemberOf;
template <class C, class V>
struct MemberOf<V C::*> {
  using Owner = C;
  using Value = V;
};
template <auto M>
using OwnerOf = typename MemberOf<decltype(M)>::Owner;
template <auto M>
using ValueOf = typename MemberOf<decltype(M)>::Value;

template <class V>
struct IsOptional : std::false_type {};
template <class V>
struct IsOptional<std::optional<V>> : std::true_type {};

template <auto M>
bool readMember(std::string_view text, OwnerOf<M>& owner) {
  auto v = Codec<ValueOf<M>>::parse(text);
  if (!v) return false;
  owner.*M = std::move(*v);
  return true;
}

template <auto M, Store S>
std::optional<std::string> writeMember(const OwnerOf<M>& owner) {
  const ValueOf<M>& v = owner.*M;
  if constexpr (IsOptional<ValueOf<M>>::value) {
    if (!v) return std::nullopt;
  } else if constexpr (S == Store::Changed) {
    static const OwnerOf<M> defaults{};
    if (v == defaults.*M) return std::nullopt;
  }
  return Codec<ValueOf<M>>::format(v);
}

template <auto M, Store S = Store::Changed>
constexpr Property<OwnerOf<M>> field(std::string_view name) {
  return {name, &readMember<M>, &writeMember<M, S>};
}

// An older name of a member: read, never written.
template <auto M>
constexpr Property<OwnerOf<M>> synonym(std::string_view name) {
  return {name, &readMember<M>, nullptr};
}

constexpr auto A = Store::Always;

// ---------------------------------------------------------------------------------------------
// The tables

constexpr Property<Font> kFont[] = {
    field<&Font::charset, A>("Charset"),
    field<&Font::color, A>("Color"),
    // The size in points; Height, when the file has both, wins.
    {"Size",
     [](std::string_view t, Font& f) {
       auto size = parseNumber(t);
       if (size) f.height = -static_cast<int>(std::lround(*size * 96.0 / 72.0));
       return size.has_value();
     },
     nullptr},
    field<&Font::height, A>("Height"),
    field<&Font::name, A>("Name"),
    {"Style",
     [](std::string_view t, Font& f) {
       auto bits = parseSet(t, kFontStyleNames);
       if (bits) f.style = static_cast<uint8_t>(*bits);
       return bits.has_value();
     },
     [](const Font& f) -> std::optional<std::string> { return std::to_string(f.style); }},
};

constexpr Property<FrameLineOverride> kFrameLine[] = {
    field<&FrameLineOverride::color>("Color"),
    field<&FrameLineOverride::style>("Style"),
    field<&FrameLineOverride::width>("Width"),
};

constexpr Property<Frame> kFrame[] = {
    {"Typ",
     [](std::string_view t, Frame& f) {
       auto bits = parseSet(t, kFrameSideNames);
       if (bits) f.sides = static_cast<uint8_t>(*bits);
       return bits.has_value();
     },
     [](const Frame& f) -> std::optional<std::string> {
       if (f.sides == 0) return std::nullopt;
       return std::to_string(f.sides);
     }},
    field<&Frame::color>("Color"),
    field<&Frame::style>("Style"),
    field<&Frame::width>("Width"),
    field<&Frame::dropShadow>("DropShadow"),
    field<&Frame::shadowWidth>("ShadowWidth"),
    field<&Frame::shadowColor>("ShadowColor"),
};

constexpr Property<Fill> kFill[] = {
    field<&Fill::type>("FillType"),
    field<&Fill::backColor>("Color"),
    synonym<&Fill::backColor>("Fill.BackColor"),  // newer files; wins over Color
    field<&Fill::foreColor>("Fill.ForeColor"),
    field<&Fill::brushStyle>("Fill.Style"),
    field<&Fill::startColor>("Fill.StartColor"),
    field<&Fill::endColor>("Fill.EndColor"),
    field<&Fill::gradientStyle>("Fill.GradientStyle"),
    field<&Fill::glassColor>("Fill.Color"),
    field<&Fill::glassBlend>("Fill.Blend"),
    field<&Fill::glassHatch>("Fill.Hatch"),
};

constexpr Property<DisplayFormat> kDisplayFormat[] = {
    field<&DisplayFormat::decimalSeparator>("DecimalSeparator"),
    field<&DisplayFormat::formatStr>("FormatStr"),
    field<&DisplayFormat::kind>("Kind"),
    field<&DisplayFormat::thousandSeparator>("ThousandSeparator"),
};

// The condition is always written, so that a highlight is read back even when it is empty.
constexpr Property<Highlight> kHighlight[] = {
    field<&Highlight::condition, A>("Condition"),
    field<&Highlight::applyFont>("ApplyFont"),
    field<&Highlight::applyFill>("ApplyFill"),
    field<&Highlight::applyFrame>("ApplyFrame"),
    field<&Highlight::visible>("Visible"),
};

constexpr Property<View> kViewHead[] = {
    field<&View::name, A>(kName),
    field<&View::left, A>("Left"),
    field<&View::top, A>("Top"),
    field<&View::width, A>("Width"),
    field<&View::height, A>("Height"),
    field<&View::align>("Align"),
    field<&View::visible>("Visible"),
    field<&View::printable>("Printable"),
    field<&View::stretchMode>(kStretchMode),
    field<&View::shiftMode>("ShiftMode"),
    field<&View::rotation>("Rotation"),
};

constexpr Property<View> kViewTail[] = {
    field<&View::dataSet>("DataSet"),
    field<&View::dataSetName>("DataSetName"),
    field<&View::dataField>("DataField"),
    field<&View::style>("Style"),
    field<&View::tagStr>("TagStr"),
    field<&View::hint>("Hint"),
    field<&View::url>("URL"),
};

constexpr Property<MemoProps> kMemoHead[] = {
    field<&MemoProps::text, A>(kMemoText),
    field<&MemoProps::allowExpressions>("AllowExpressions"),
    field<&MemoProps::expressionDelimiters>("ExpressionDelimiters"),
};

constexpr Property<MemoProps> kMemoTail[] = {
    field<&MemoProps::hideZeros>("HideZeros"),
    field<&MemoProps::suppressRepeated>("SuppressRepeated"),
    field<&MemoProps::duplicates>("Duplicates"),
    field<&MemoProps::allowHtmlTags>("AllowHTMLTags"),
    field<&MemoProps::rtlReading>("RTLReading"),
    field<&MemoProps::flowTo>("FlowTo"),
    field<&MemoProps::hAlign>("HAlign"),
    field<&MemoProps::vAlign>("VAlign"),
    field<&MemoProps::wordWrap>("WordWrap"),
    field<&MemoProps::wordBreak>("WordBreak"),
    field<&MemoProps::autoWidth>("AutoWidth"),
    field<&MemoProps::clipped>("Clipped"),
    field<&MemoProps::gapX>("GapX"),
    field<&MemoProps::gapY>("GapY"),
    field<&MemoProps::lineSpacing>("LineSpacing"),
    field<&MemoProps::charSpacing>("CharSpacing"),
    field<&MemoProps::paragraphGap>("ParagraphGap"),
    field<&MemoProps::underlines>("Underlines"),
    field<&MemoProps::processAt>("Processing.ProcessAt"),
    field<&MemoProps::processGroupLevel>("Processing.GroupLevel"),
};

constexpr Property<LineProps> kLine[] = {
    field<&LineProps::diagonal>("Diagonal"),
    field<&LineProps::arrowStart>("ArrowStart"),
    field<&LineProps::arrowEnd>("ArrowEnd"),
    field<&LineProps::arrowLength>("ArrowLength"),
    field<&LineProps::arrowWidth>("ArrowWidth"),
    field<&LineProps::arrowSolid>("ArrowSolid"),
};

constexpr Property<ShapeProps> kShape[] = {
    field<&ShapeProps::shape>("Shape"),
    field<&ShapeProps::curve>("Curve"),
};

constexpr Property<PictureProps> kPicture[] = {
    field<&PictureProps::fileLink>("FileLink"),
    field<&PictureProps::stretched>(kStretched),
    field<&PictureProps::keepAspectRatio>("KeepAspectRatio"),
    field<&PictureProps::center>("Center"),
    field<&PictureProps::autoSize>("AutoSize"),
    field<&PictureProps::transparent>("Transparent"),
    field<&PictureProps::transparentColor>("TransparentColor"),
    field<&PictureProps::highQuality>("HightQuality"),  // sic: the format's spelling
};

// HexData: the UTF-16LE bytes of the text in hex, as 2-D codes store it.
std::optional<std::string> utf16HexToUtf8(std::string_view hex) {
  auto bytes = hexDecode(hex);
  if (!bytes || bytes->size() % 2 != 0) return std::nullopt;
  std::u16string u;
  for (size_t i = 0; i < bytes->size(); i += 2)
    u += static_cast<char16_t>(static_cast<uint8_t>((*bytes)[i]) | static_cast<uint8_t>((*bytes)[i + 1]) << 8);
  return QString::fromStdU16String(u).toStdString();
}

std::string utf8ToUtf16Hex(const std::string& utf8) {
  std::string le;
  for (char16_t c : QString::fromStdString(utf8).toStdU16String()) {
    le += static_cast<char>(c & 0xFF);
    le += static_cast<char>(c >> 8);
  }
  return hexEncode(le);
}

constexpr Property<BarcodeProps> kBarcode[] = {
    field<&BarcodeProps::barType, A>("BarType"),
    field<&BarcodeProps::expression>("Expression"),
    {"Text",
     [](std::string_view t, BarcodeProps& b) {
       b.text = std::string(t);
       return true;
     },
     [](const BarcodeProps& b) -> std::optional<std::string> {
       if (b.textAsHex || b.text.empty()) return std::nullopt;
       return b.text;
     }},
    {"HexData",
     [](std::string_view t, BarcodeProps& b) {
       auto text = utf16HexToUtf8(t);
       if (!text) return false;
       b.text = std::move(*text);
       b.textAsHex = true;
       return true;
     },
     [](const BarcodeProps& b) -> std::optional<std::string> {
       if (!b.textAsHex) return std::nullopt;
       return utf8ToUtf16Hex(b.text);
     }},
    field<&BarcodeProps::calcCheckSum>("CalcCheckSum"),
    field<&BarcodeProps::showText>("ShowText"),
    field<&BarcodeProps::zoom>("Zoom"),
    field<&BarcodeProps::wideBarRatio>("WideBarRatio"),
    field<&BarcodeProps::autoSize>("AutoSize"),
    field<&BarcodeProps::hAlign>("HAlign"),
    field<&BarcodeProps::barColor>("ColorBar"),
};

constexpr Property<CheckBoxProps> kCheckBox[] = {
    field<&CheckBoxProps::checked>("Checked"),
    field<&CheckBoxProps::expression>("Expression"),
    field<&CheckBoxProps::checkStyle>("CheckStyle"),
    field<&CheckBoxProps::uncheckStyle>("UncheckStyle"),
    field<&CheckBoxProps::checkColor>("CheckColor"),
};

constexpr Property<SubreportProps> kSubreport[] = {
    field<&SubreportProps::page>("Page"),
    field<&SubreportProps::printOnParent>("PrintOnParent"),
};

constexpr Property<Band> kBandHead[] = {
    field<&Band::name, A>(kName),
    field<&Band::left, A>("Left"),
    field<&Band::top, A>("Top"),
    field<&Band::width, A>("Width"),
    field<&Band::height, A>("Height"),
    field<&Band::visible>("Visible"),
    field<&Band::stretched>(kStretched),
    field<&Band::allowSplit>("AllowSplit"),
    field<&Band::child>("Child"),
    field<&Band::keepChild>("KeepChild"),
    field<&Band::printChildIfInvisible>("PrintChildIfInvisible"),
    field<&Band::startNewPage>("StartNewPage"),
    field<&Band::outlineText>("OutlineText"),
};

constexpr Property<Band> kBandTail[] = {
    field<&Band::printOnFirstPage>("PrintOnFirstPage"),
    field<&Band::printOnLastPage>("PrintOnLastPage"),
    field<&Band::printOnSinglePage>("PrintOnSinglePage"),
    field<&Band::reprintOnNewPage>("ReprintOnNewPage"),
    field<&Band::condition>("Condition"),
    field<&Band::keepTogether>("KeepTogether"),
    field<&Band::resetPageNumbers>("ResetPageNumbers"),
    field<&Band::drillDown>("DrillDown"),
    field<&Band::expandDrillDown>("ExpandDrillDown"),
    field<&Band::hideIfSingleDataRecord>("HideIfSingleDataRecord"),
    field<&Band::printAtBottom>("PrintAtBottom"),
    field<&Band::printOnTop>("PrintOnTop"),
    field<&Band::dataSet>("DataSet"),
    field<&Band::dataSetName>("DataSetName"),
    // Data bands always state their row count (0: one per record).
    {"RowCount", &readMember<&Band::rowCount>,
     [](const Band& b) -> std::optional<std::string> {
       if (!b.isDataBand() && b.rowCount == 0) return std::nullopt;
       return std::to_string(b.rowCount);
     }},
    field<&Band::filter>("Filter"),
    field<&Band::printIfDetailEmpty>("PrintIfDetailEmpty"),
    field<&Band::footerAfterEach>("FooterAfterEach"),
    field<&Band::keepHeader>("KeepHeader"),
    field<&Band::keepFooter>("KeepFooter"),
    field<&Band::columns>("Columns"),
    field<&Band::columnWidth>("ColumnWidth"),
    field<&Band::columnGap>("ColumnGap"),
    field<&Band::vertical>("Vertical"),
};

constexpr Property<ReportPage> kPage[] = {
    field<&ReportPage::name, A>(kName),
    field<&ReportPage::paperWidth, A>("PaperWidth"),
    field<&ReportPage::paperHeight, A>("PaperHeight"),
    field<&ReportPage::paperSize, A>("PaperSize"),
    field<&ReportPage::orientation>("Orientation"),
    field<&ReportPage::leftMargin, A>("LeftMargin"),
    field<&ReportPage::rightMargin, A>("RightMargin"),
    field<&ReportPage::topMargin, A>("TopMargin"),
    field<&ReportPage::bottomMargin, A>("BottomMargin"),
    field<&ReportPage::mirrorMargins>("MirrorMargins"),
    field<&ReportPage::columns>("Columns"),
    field<&ReportPage::columnWidth>("ColumnWidth"),
    // One position (mm) per line.
    {"ColumnPositions.Text",
     [](std::string_view t, ReportPage& p) {
       std::vector<double> positions;
       for (const std::string& line : util::SplitLines(t)) {
         if (line.empty()) continue;
         auto v = parseNumber(line);
         if (!v) return false;
         positions.push_back(*v);
       }
       p.columnPositions = std::move(positions);
       return true;
     },
     [](const ReportPage& p) -> std::optional<std::string> {
       if (p.columnPositions.empty()) return std::nullopt;
       std::string text;
       for (double c : p.columnPositions) text += (text.empty() ? "" : "\r\n") + formatNumber(c);
       return text;
     }},
    field<&ReportPage::titleBeforeHeader>("TitleBeforeHeader"),
    field<&ReportPage::printOnPreviousPage>("PrintOnPreviousPage"),
    field<&ReportPage::printIfEmpty>("PrintIfEmpty"),
    field<&ReportPage::resetPageNumbers>("ResetPageNumbers"),
    field<&ReportPage::endlessHeight>("EndlessHeight"),
    field<&ReportPage::endlessWidth>("EndlessWidth"),
    field<&ReportPage::duplex>("Duplex"),
    field<&ReportPage::bin>("Bin"),
    field<&ReportPage::binOtherPages>("BinOtherPages"),
    field<&ReportPage::visible>("Visible"),
    field<&ReportPage::dataSet>("DataSet"),
    field<&ReportPage::dataSetName>("DataSetName"),
    field<&ReportPage::outlineText>("OutlineText"),
};

constexpr Property<Template> kReportHead[] = {
    field<&Template::version>("Version"),
    field<&Template::dotMatrix>("DotMatrixReport"),
};

constexpr Property<EngineOptions> kEngineOptions[] = {
    field<&EngineOptions::doublePass>("DoublePass"),
    field<&EngineOptions::convertNulls>("ConvertNulls"),
    field<&EngineOptions::printIfEmpty>("PrintIfEmpty"),
};

constexpr Property<PrintOptions> kPrintOptions[] = {
    field<&PrintOptions::printer>("Printer"),
    field<&PrintOptions::copies>("Copies"),
    field<&PrintOptions::collate>("Collate"),
    field<&PrintOptions::reverse>("Reverse"),
    field<&PrintOptions::pageNumbers>("PageNumbers"),
};

constexpr Property<ReportOptions> kReportOptions[] = {
    field<&ReportOptions::author>("Author"),
    field<&ReportOptions::createDate>("CreateDate"),
    field<&ReportOptions::description>("Description.Text"),
    field<&ReportOptions::lastChange>("LastChange"),
    field<&ReportOptions::name>("Name"),
    field<&ReportOptions::password>("Password"),  // kept as the file holds it
    field<&ReportOptions::compressed>("Compressed"),
    field<&ReportOptions::versionMajor>("VersionMajor"),
    field<&ReportOptions::versionMinor>("VersionMinor"),
    field<&ReportOptions::versionRelease>("VersionRelease"),
    field<&ReportOptions::versionBuild>("VersionBuild"),
};

constexpr Property<Template> kReportTail[] = {
    field<&Template::scriptLanguage, A>("ScriptLanguage"),
    field<&Template::scriptText>("ScriptText.Text"),
};

constexpr Property<DataSetRef> kDataSetItem[] = {
    field<&DataSetRef::dataSet>("DataSet"),
    field<&DataSetRef::dataSetName>("DataSetName"),
};

// A name with a leading space is a category; its item has no value.
constexpr Property<Variable> kVariableItem[] = {
    field<&Variable::name, A>(kName),
    field<&Variable::value>("Value"),
};

}  // namespace

std::optional<bool> parseBool(std::string_view s) {
  const std::string l = lower(s);
  if (l == "true" || l == "1") return true;
  if (l == "false" || l == "0") return false;
  return std::nullopt;
}

const Properties<Font> kFontProperties = kFont;
const Properties<FrameLineOverride> kFrameLineProperties = kFrameLine;
const Properties<Frame> kFrameProperties = kFrame;
const Properties<Fill> kFillProperties = kFill;
const Properties<DisplayFormat> kDisplayFormatProperties = kDisplayFormat;
const Properties<Highlight> kHighlightProperties = kHighlight;
const Properties<View> kViewHeadProperties = kViewHead;
const Properties<View> kViewTailProperties = kViewTail;
const Properties<MemoProps> kMemoHeadProperties = kMemoHead;
const Properties<MemoProps> kMemoTailProperties = kMemoTail;
const Properties<LineProps> kLineProperties = kLine;
const Properties<ShapeProps> kShapeProperties = kShape;
const Properties<PictureProps> kPictureProperties = kPicture;
const Properties<BarcodeProps> kBarcodeProperties = kBarcode;
const Properties<CheckBoxProps> kCheckBoxProperties = kCheckBox;
const Properties<SubreportProps> kSubreportProperties = kSubreport;
const Properties<Band> kBandHeadProperties = kBandHead;
const Properties<Band> kBandTailProperties = kBandTail;
const Properties<ReportPage> kPageProperties = kPage;
const Properties<Template> kReportHeadProperties = kReportHead;
const Properties<EngineOptions> kEngineOptionProperties = kEngineOptions;
const Properties<PrintOptions> kPrintOptionProperties = kPrintOptions;
const Properties<ReportOptions> kReportOptionProperties = kReportOptions;
const Properties<Template> kReportTailProperties = kReportTail;
const Properties<DataSetRef> kDataSetItemProperties = kDataSetItem;
const Properties<Variable> kVariableItemProperties = kVariableItem;

}  // namespace ventor::report::fr3
