// The report template: a typed model of an .fr3 file.
//
// The model holds what the file says, with the format's defaults filled in for what it
// leaves out; it knows nothing about data, expressions' values or output devices. The fill
// engine walks it (pages, their bands in the order of deriveBandStructure, the bands'
// objects); the designer edits it; writeTemplate stores it again. Whatever the reader does
// not understand (unknown attributes, unknown child elements, unknown object types) is kept
// in `extra` / `extraChildren` so that a template written back loses nothing.
//
// Units: geometry of objects and bands in px at 96 dpi (1 mm = 3.7795 px); paper size,
// margins and page columns in mm. Texts are UTF-8; multi-line texts keep their CR LF.
//
// Fonts are resolved: an object with `parentFont` carries its band's font, a band with
// `parentFont` its page's. After changing a font in the model call resolveParentFonts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "report/model/alignment.h"

namespace ventor::report {

// ---------------------------------------------------------------------------------------------
// Kept as read

// One attribute as it stands in the file (entities decoded).
struct Attribute {
  std::string name;
  std::string value;
  friend bool operator==(const Attribute&, const Attribute&) = default;
};
using Attributes = std::vector<Attribute>;

// An element the model does not know, kept whole so that it is written back unchanged.
struct XmlElement {
  std::string name;
  Attributes attributes;
  std::vector<XmlElement> children;
  friend bool operator==(const XmlElement&, const XmlElement&) = default;
};

// A remark of the reader: what it skipped or could not use. Line 0 = not tied to a line.
struct Diagnostic {
  int line = 0;
  std::string message;  // Czech, for the template's author
  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

// ---------------------------------------------------------------------------------------------
// Visual properties shared by pages, bands and objects

// A Windows TColor: 0x00BBGGRR, or a system colour (high byte 0x80 or 0xFF), or none.
struct Color {
  static constexpr int32_t kNone = 0x1FFFFFFF;     // clNone: transparent
  static constexpr int32_t kDefault = 0x20000000;  // clDefault
  int32_t value = kNone;

  bool isNone() const { return value == kNone; }
  // 0xRRGGBB; system colours map to the classic Windows defaults, clDefault to white,
  // unknown forms use their low 24 bits. Not meaningful for none.
  uint32_t rgb() const;
  friend bool operator==(Color, Color) = default;
};
inline constexpr Color kBlack{0};
inline constexpr Color kWhite{0xFFFFFF};
inline constexpr Color kNoColor{Color::kNone};

enum FontStyle : uint8_t { kBold = 1, kItalic = 2, kUnderline = 4, kStrikeOut = 8 };

struct Font {
  std::string name = "Arial";
  // Windows logical height in px at 96 dpi: negative = em height (the usual form),
  // positive = cell height including internal leading.
  int height = -13;
  uint8_t style = 0;  // FontStyle bits
  Color color = kBlack;
  int charset = 1;  // Windows character set; matters only for symbol fonts

  // The size in points: -13 gives 9.75. A positive height is taken as the em height too.
  double pointSize() const { return (height < 0 ? -height : height) * 72.0 / 96.0; }
  bool bold() const { return style & kBold; }
  bool italic() const { return style & kItalic; }
  bool underline() const { return style & kUnderline; }
  bool strikeOut() const { return style & kStrikeOut; }
  friend bool operator==(const Font&, const Font&) = default;
};

enum class LineStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Double, AltDot, Square };

enum FrameSide : uint8_t { kFrameLeft = 1, kFrameRight = 2, kFrameTop = 4, kFrameBottom = 8, kFrameAll = 15 };

// One side's own colour, style or width where it differs from the frame's.
struct FrameLineOverride {
  std::optional<Color> color;
  std::optional<LineStyle> style;
  std::optional<double> width;
  friend bool operator==(const FrameLineOverride&, const FrameLineOverride&) = default;
};

// The effective look of one side.
struct FrameLine {
  Color color = kBlack;
  LineStyle style = LineStyle::Solid;
  double width = 1;
};

struct Frame {
  uint8_t sides = 0;  // FrameSide bits
  Color color = kBlack;
  LineStyle style = LineStyle::Solid;
  double width = 1;  // px
  bool dropShadow = false;
  double shadowWidth = 4;
  Color shadowColor = kBlack;
  FrameLineOverride left, top, right, bottom;

  bool has(FrameSide side) const { return sides & side; }
  // The side's colour, style and width (its override, else the frame's).
  FrameLine line(FrameSide side) const;
  friend bool operator==(const Frame&, const Frame&) = default;
};

enum class FillType : uint8_t { Brush, Gradient, Glass };
enum class BrushStyle : uint8_t { Solid, Clear, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross };
enum class GradientStyle : uint8_t { Horizontal, Vertical, Elliptic, Rectangle, VertCenter, HorizCenter };

// The background. `backColor` is the plain background of every fill type's fallback:
// it comes from `Fill.BackColor`, else from the older `Color` attribute.
struct Fill {
  FillType type = FillType::Brush;
  Color backColor = kNoColor;
  Color foreColor = kBlack;  // hatch colour
  BrushStyle brushStyle = BrushStyle::Solid;
  Color startColor = kWhite, endColor = kBlack;  // gradient
  GradientStyle gradientStyle = GradientStyle::Horizontal;
  Color glassColor = kWhite;  // glass
  double glassBlend = 0.5;
  bool glassHatch = false;
  friend bool operator==(const Fill&, const Fill&) = default;
};

// ---------------------------------------------------------------------------------------------
// Enumerations of layout properties

enum class StretchMode : uint8_t { DontStretch, ActualHeight, MaxHeight };
enum class ShiftMode : uint8_t { Always, WhenOverlapped, DontShift };
enum class Align : uint8_t { None, Left, Right, Center, Width, Bottom, Client };
enum class FormatKind : uint8_t { Text, Numeric, DateTime, Boolean };
enum class Duplicates : uint8_t { Show, Hide, Clear, Merge };
enum class ShapeKind : uint8_t { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond, Diagonal1, Diagonal2 };
enum class CheckStyle : uint8_t { Cross, Check, LineCross, Plus };
enum class UncheckStyle : uint8_t { Empty, Cross, LineCross, Minus };

// ---------------------------------------------------------------------------------------------
// Objects

// How a value is shown: DisplayFormat.* on a memo, or one item of its <Formats>.
struct DisplayFormat {
  FormatKind kind = FormatKind::Text;
  std::string formatStr;
  std::string decimalSeparator;   // empty = the locale's
  std::string thousandSeparator;  // empty = the locale's
  bool isDefault() const { return *this == DisplayFormat{}; }
  friend bool operator==(const DisplayFormat&, const DisplayFormat&) = default;
};

// A conditional style: when `condition` is true for an instance, the parts it applies
// replace the object's own.
struct Highlight {
  std::string condition;  // expression
  bool applyFont = true, applyFill = true, applyFrame = false;
  Font font;
  Fill fill;
  Frame frame;
  bool visible = true;
  friend bool operator==(const Highlight&, const Highlight&) = default;
};

struct MemoProps {
  std::string text;  // literal text with [expressions]; CR LF between lines
  bool allowExpressions = true;
  std::string expressionDelimiters = "[,]";  // opening and closing delimiter, comma-separated
  DisplayFormat displayFormat;
  // One entry per expression of `text`, in order; a default entry means "the memo's
  // displayFormat". Empty when the file has no <Formats>.
  std::vector<DisplayFormat> formats;
  std::vector<Highlight> highlights;
  bool hideZeros = false;
  bool suppressRepeated = false;
  Duplicates duplicates = Duplicates::Show;
  bool allowHtmlTags = false;
  bool rtlReading = false;
  std::string flowTo;
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  bool wordWrap = true;
  bool wordBreak = false;
  bool autoWidth = false;
  bool clipped = true;
  double gapX = 2, gapY = 1;
  double lineSpacing = 2;
  double charSpacing = 0;
  double paragraphGap = 0;
  bool underlines = false;
  std::string processAt;  // 6.x deferred evaluation (Processing.ProcessAt), empty = at once
  int processGroupLevel = 0;

  // The opening and closing delimiter ("[" and "]" unless changed).
  std::pair<std::string, std::string> delimiters() const;
  // The format of the index-th expression of the text.
  const DisplayFormat& formatOf(size_t expressionIndex) const;
  friend bool operator==(const MemoProps&, const MemoProps&) = default;
};

struct LineProps {
  bool diagonal = false;
  bool arrowStart = false, arrowEnd = false;
  double arrowLength = 20, arrowWidth = 5;
  bool arrowSolid = false;
  friend bool operator==(const LineProps&, const LineProps&) = default;
};

struct ShapeProps {
  ShapeKind shape = ShapeKind::Rectangle;
  double curve = 0;  // corner radius factor of a round rectangle
  friend bool operator==(const ShapeProps&, const ShapeProps&) = default;
};

enum class ImageFormat : uint8_t { None, Png, Jpeg, Bmp, Gif, Wmf, Emf, Unknown };

// The format of the image file that begins at the start of bytes, by its signature; None
// when no known signature is there.
ImageFormat imageFormatOf(std::string_view bytes);

// An image embedded in the template (Picture.PropData).
struct EmbeddedImage {
  ImageFormat format = ImageFormat::None;
  std::string className;  // the graphic class that stored it ("TPNGObject", "TJPEGImage" ...)
  std::string prefix;     // bytes the class writes between its name and the image (a length)
  std::string data;       // the image file's bytes, from its signature on

  bool empty() const { return data.empty(); }
  friend bool operator==(const EmbeddedImage&, const EmbeddedImage&) = default;
};

struct PictureProps {
  EmbeddedImage image;
  std::string fileLink;  // path or [expression] naming a file loaded at run time
  bool stretched = true;
  bool keepAspectRatio = true;
  bool center = false;
  bool autoSize = false;
  bool transparent = false;
  Color transparentColor = kWhite;
  bool highQuality = false;
  friend bool operator==(const PictureProps&, const PictureProps&) = default;
};

// 1-D (TfrxBarCodeView) and 2-D (TfrxBarcode2DView) codes.
struct BarcodeProps {
  bool twoD = false;
  std::string barType = "bcCode39";  // "bcCode128", "bcCodeEAN13", "bcCodeQR" ...
  std::string expression;            // bare expression giving the value; first choice
  std::string text;                  // the static value (2-D: decoded from HexData)
  bool textAsHex = false;            // 2-D codes store the text as HexData (UTF-16LE)
  bool calcCheckSum = false;
  bool showText = true;
  double zoom = 1;
  double wideBarRatio = 2;
  bool autoSize = true;
  HAlign hAlign = HAlign::Left;
  Color barColor = kBlack;  // ColorBar
  Attributes properties;    // BarProperties.* of 2-D codes, names without the prefix
  friend bool operator==(const BarcodeProps&, const BarcodeProps&) = default;
};

struct CheckBoxProps {
  bool checked = true;
  std::string expression;
  CheckStyle checkStyle = CheckStyle::Cross;
  UncheckStyle uncheckStyle = UncheckStyle::Empty;
  Color checkColor = kBlack;
  friend bool operator==(const CheckBoxProps&, const CheckBoxProps&) = default;
};

struct SubreportProps {
  std::string page;  // name of the report page printed inside the object
  bool printOnParent = false;
  friend bool operator==(const SubreportProps&, const SubreportProps&) = default;
};

// Rich text is not laid out as RTF; its stored stream stays in `extra` and the RTF text
// found in it is offered here (empty when none was found).
struct RichProps {
  std::string rtf;
  friend bool operator==(const RichProps&, const RichProps&) = default;
};

// An object type the engine does not draw; only its common properties are typed.
struct UnknownProps {
  friend bool operator==(const UnknownProps&, const UnknownProps&) = default;
};

enum class ObjectKind : uint8_t { Memo, SysMemo, Line, Shape, Picture, Barcode, Barcode2D, CheckBox, Subreport, Rich, Unknown };

// A report object (memo, line, picture ...) inside a band or directly on a page.
struct View {
  ObjectKind kind = ObjectKind::Memo;
  std::string elementName;  // the XML element of an Unknown object; the others are named by kind
  std::string name;
  double left = 0, top = 0, width = 0, height = 0;  // px, relative to the band (or page)
  Align align = Align::None;
  bool visible = true;
  bool printable = true;
  StretchMode stretchMode = StretchMode::DontStretch;
  ShiftMode shiftMode = ShiftMode::Always;
  double rotation = 0;  // degrees, counter-clockwise
  Fill fill;
  Frame frame;
  Font font;  // resolved: the parent's when parentFont
  bool parentFont = true;
  std::string dataSet, dataSetName, dataField;
  std::string style;
  std::string tagStr, hint, url;
  bool inherited = false;  // comes from the parent of a derived template
  std::variant<MemoProps, LineProps, ShapeProps, PictureProps, BarcodeProps, CheckBoxProps, SubreportProps,
               RichProps, UnknownProps>
      props;
  Attributes events;  // OnBeforePrint="Memo1OnBeforePrint" ...
  Attributes extra;
  std::vector<XmlElement> extraChildren;

  // The kind-specific part, or null when the object is of another kind.
  const MemoProps* memo() const { return std::get_if<MemoProps>(&props); }
  MemoProps* memo() { return std::get_if<MemoProps>(&props); }
  const LineProps* line() const { return std::get_if<LineProps>(&props); }
  const ShapeProps* shape() const { return std::get_if<ShapeProps>(&props); }
  const PictureProps* picture() const { return std::get_if<PictureProps>(&props); }
  PictureProps* picture() { return std::get_if<PictureProps>(&props); }
  const BarcodeProps* barcode() const { return std::get_if<BarcodeProps>(&props); }
  const CheckBoxProps* checkBox() const { return std::get_if<CheckBoxProps>(&props); }
  const SubreportProps* subreport() const { return std::get_if<SubreportProps>(&props); }
  const RichProps* rich() const { return std::get_if<RichProps>(&props); }
  friend bool operator==(const View&, const View&) = default;
};

// ---------------------------------------------------------------------------------------------
// Bands

enum class BandType : uint8_t {
  ReportTitle, ReportSummary, PageHeader, PageFooter, ColumnHeader, ColumnFooter,
  Header, Footer, MasterData, DetailData, SubdetailData, DataBand4, DataBand5, DataBand6,
  GroupHeader, GroupFooter, Child, Overlay
};

// 1 for MasterData ... 6 for DataBand6; 0 for bands that are not data bands.
int dataLevel(BandType type);
inline bool isDataBand(BandType type) { return dataLevel(type) > 0; }
// Title, summary, page and column header/footer, overlay: printed by the page, not by data.
bool isPageLevelBand(BandType type);

// A band. One struct serves every type; attributes that a type does not have keep their
// defaults (the comments say which types use them).
struct Band {
  BandType type = BandType::MasterData;
  std::string name;
  double left = 0, top = 0, width = 0, height = 0;  // px; top orders the bands (design position)
  bool visible = true;
  bool stretched = false;
  bool allowSplit = false;
  std::string child;  // name of the TfrxChild band printed right after this one
  bool keepChild = false;
  bool printChildIfInvisible = false;
  bool startNewPage = false;  // all types; the usual switch of group headers
  std::string outlineText;    // expression
  Font font;                  // resolved: the page's when parentFont
  bool parentFont = true;
  Fill fill;
  Frame frame;

  // Page header and footer.
  bool printOnFirstPage = true;
  bool printOnLastPage = true;   // page footer
  bool printOnSinglePage = false;
  // Data header and group header.
  bool reprintOnNewPage = false;
  // Group header.
  std::string condition;  // expression whose change starts a new group
  bool keepTogether = false;  // group header; data bands too
  bool resetPageNumbers = false;
  bool drillDown = false, expandDrillDown = false;
  // Group footer.
  bool hideIfSingleDataRecord = false;
  // Report summary.
  bool printAtBottom = false;
  // Overlay.
  bool printOnTop = false;
  // Data bands.
  std::string dataSet, dataSetName;
  int rowCount = 0;
  std::string filter;  // expression
  bool printIfDetailEmpty = false;
  bool footerAfterEach = false;
  bool keepHeader = false, keepFooter = false;
  int columns = 0;
  double columnWidth = 0, columnGap = 0;  // px
  bool vertical = false;
  bool inherited = false;  // comes from the parent of a derived template

  std::vector<View> objects;  // in file order (drawing order)
  Attributes events;
  Attributes extra;
  std::vector<XmlElement> extraChildren;

  int dataLevel() const { return report::dataLevel(type); }
  bool isDataBand() const { return report::isDataBand(type); }
  friend bool operator==(const Band&, const Band&) = default;
};

// ---------------------------------------------------------------------------------------------
// Pages and the report

struct ReportPage {
  std::string name;
  double paperWidth = 210, paperHeight = 297;  // mm, in the page's orientation
  int paperSize = 9;                            // Windows DMPAPER_* code; 9 = A4, 256 = custom
  Orientation orientation = Orientation::Portrait;
  double leftMargin = 10, rightMargin = 10, topMargin = 10, bottomMargin = 10;  // mm
  bool mirrorMargins = false;
  int columns = 0;                    // page ("newspaper") columns; 0 or 1 = none
  double columnWidth = 0;             // mm
  std::vector<double> columnPositions;  // mm from the printable area's left edge
  bool titleBeforeHeader = true;
  bool printOnPreviousPage = false;
  bool printIfEmpty = true;
  bool resetPageNumbers = false;
  bool endlessHeight = false, endlessWidth = false;
  std::string duplex;  // "dmNone", "dmVertical" ...; empty = not stored
  int bin = -1, binOtherPages = -1;  // Windows DMBIN_* codes; -1 = not stored
  bool visible = true;
  std::string dataSet, dataSetName;  // the page prints once per record of this dataset
  std::string outlineText;
  Font font;
  Fill fill;
  Frame frame;
  bool inherited = false;  // comes from the parent of a derived template

  std::vector<Band> bands;    // in file order; deriveBandStructure gives print order
  std::vector<View> objects;  // placed directly on the page, px from the printable area
  Attributes events;
  Attributes extra;
  std::vector<XmlElement> extraChildren;

  // The printable area in mm.
  double printableWidthMm() const { return paperWidth - leftMargin - rightMargin; }
  double printableHeightMm() const { return paperHeight - topMargin - bottomMargin; }
  const Band* findBand(std::string_view name) const;  // ASCII case-insensitive
  friend bool operator==(const ReportPage&, const ReportPage&) = default;
};

// A data source the report uses: the host component and the name expressions use.
struct DataSetRef {
  std::string dataSet;      // component name in the host program (may be empty)
  std::string dataSetName;  // alias: [Alias."Field"]
  friend bool operator==(const DataSetRef&, const DataSetRef&) = default;
};

// A report variable. Its value is an expression, evaluated whenever it is used: a text
// value carries its own quotes ('Nancy Davolio').
struct Variable {
  std::string name;
  std::string value;
  friend bool operator==(const Variable&, const Variable&) = default;
};

struct VariableCategory {
  std::string name;  // without the leading space that marks a category in the file
  std::vector<Variable> variables;
  friend bool operator==(const VariableCategory&, const VariableCategory&) = default;
};

struct ReportOptions {
  std::string name, author, description;
  double createDate = 0, lastChange = 0;  // day numbers from 1899-12-30, fraction = time
  std::string versionMajor, versionMinor, versionRelease, versionBuild;
  std::string password;  // kept as the file holds it; never shown
  bool compressed = false;
  friend bool operator==(const ReportOptions&, const ReportOptions&) = default;
};

struct EngineOptions {
  bool doublePass = false;
  bool convertNulls = true;  // null field values become 0, '' or False in expressions
  bool printIfEmpty = true;
  friend bool operator==(const EngineOptions&, const EngineOptions&) = default;
};

struct PrintOptions {
  std::string printer = "Default";
  int copies = 1;
  bool collate = true;
  bool reverse = false;
  std::string pageNumbers;  // "1-3,5"
  friend bool operator==(const PrintOptions&, const PrintOptions&) = default;
};

struct Template;

// The template a derived template is based on. The derived file holds only what differs
// from its parent; the reader applies it to the parent, so the model is the whole report,
// with `inherited` on the pages, bands and objects that come from the parent. The writer
// stores such a model again as what differs from `model`.
struct ParentTemplate {
  std::string name;                       // as the derived file names it
  std::shared_ptr<const Template> model;  // the parent as read, its own parent applied

  explicit operator bool() const { return model != nullptr; }
  // Two models of the same file compare equal whatever parent objects they hold.
  friend bool operator==(const ParentTemplate& a, const ParentTemplate& b) { return a.name == b.name; }
};

struct Template {
  std::string version;  // of the engine that saved the file: "4.7.71", "6.9.14", "2022.2"
  std::string scriptLanguage = "PascalScript";
  std::string scriptText;  // kept, never run
  bool dotMatrix = false;
  EngineOptions engineOptions;
  PrintOptions printOptions;
  ReportOptions reportOptions;
  std::vector<DataSetRef> datasets;
  std::vector<Variable> variables;  // those before the first category
  std::vector<VariableCategory> variableCategories;
  std::vector<Attributes> styles;   // style sheet entries, kept as read
  std::optional<XmlElement> dataPage;  // TfrxDataPage (host-side data components), kept as read
  std::vector<ReportPage> pages;       // report pages in file order
  Attributes events;
  Attributes extra;
  std::vector<XmlElement> extraChildren;  // dialog pages and other unknown elements
  ParentTemplate parent;                  // set for a derived template

  // A variable by name (ASCII case-insensitive), in any category; null if none.
  const Variable* findVariable(std::string_view name) const;
  // The dataset alias a band or object refers to: its DataSetName, else the alias declared
  // for its DataSet component, else the component name itself.
  std::string dataSetAlias(std::string_view dataSet, std::string_view dataSetName) const;
  const ReportPage* findPage(std::string_view name) const;
  // True for a page printed inside a subreport object rather than on its own.
  bool isSubreportPage(std::string_view pageName) const;
  // True when something depends on the script: a non-empty procedure or main block, or any
  // event handler. Such reports may print differently without a script engine.
  bool usesScript() const;
  friend bool operator==(const Template&, const Template&) = default;
};

// Gives objects with parentFont their band's (or page's) font and bands with parentFont
// their page's. The reader does this; call it again after changing fonts in the model.
void resolveParentFonts(Template& tmpl);

// The identifiers of the file's enumerations ("haRight", "fsDot" ...).
std::string_view toString(HAlign v);
std::string_view toString(VAlign v);
std::string_view toString(StretchMode v);
std::string_view toString(ShiftMode v);
std::string_view toString(Align v);
std::string_view toString(FormatKind v);
std::string_view toString(Duplicates v);
std::string_view toString(ShapeKind v);
std::string_view toString(CheckStyle v);
std::string_view toString(UncheckStyle v);
std::string_view toString(Orientation v);
std::string_view toString(LineStyle v);
std::string_view toString(FillType v);
std::string_view toString(BrushStyle v);
std::string_view toString(GradientStyle v);
// The XML element name of a band type ("TfrxMasterData") and back; of an object kind
// ("TfrxMemoView"; empty for Unknown).
std::string_view elementName(BandType type);
std::string_view elementName(ObjectKind kind);
std::optional<BandType> bandTypeFromElement(std::string_view elementName);

}  // namespace ventor::report
