#include "report/model/template.h"

#include <array>

#include "util/U_String.h"

namespace ventor::report {

namespace {

// The classic Windows system colours by COLOR_* index, as 0xRRGGBB.
constexpr std::array<uint32_t, 31> kSystemColors = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};

uint32_t swapRedBlue(uint32_t bgr) { return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF); }

template <class T>
T ownOr(const std::optional<T>& own, T frame) {
  return own ? *own : frame;
}

bool scriptHasCode(std::string_view script) {
  // An empty script is "begin end." with any blanks and line breaks; anything more counts.
  std::string compact;
  for (char c : script)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return !compact.empty() && compact != "beginend.";
}

}  // namespace

uint32_t Color::rgb() const {
  const uint32_t v = static_cast<uint32_t>(value);
  const uint32_t high = v >> 24;
  if (value == kDefault) return 0xFFFFFF;
  if (high == 0xFF || high == 0x80) {
    const uint32_t index = v & 0xFF;
    return index < kSystemColors.size() ? kSystemColors[index] : 0x000000;
  }
  return swapRedBlue(v & 0xFFFFFF);
}

FrameLine Frame::line(FrameSide side) const {
  const FrameLineOverride* o = &left;
  switch (side) {
    case kFrameRight: o = &right; break;
    case kFrameTop: o = &top; break;
    case kFrameBottom: o = &bottom; break;
    default: break;
  }
  return {ownOr(o->color, color), ownOr(o->style, style), ownOr(o->width, width)};
}

std::pair<std::string, std::string> MemoProps::delimiters() const {
  const size_t comma = expressionDelimiters.find(',');
  if (comma == std::string::npos || comma == 0 || comma + 1 == expressionDelimiters.size()) return {"[", "]"};
  return {expressionDelimiters.substr(0, comma), expressionDelimiters.substr(comma + 1)};
}

const DisplayFormat& MemoProps::formatOf(size_t expressionIndex) const {
  if (expressionIndex < formats.size() && !formats[expressionIndex].isDefault()) return formats[expressionIndex];
  return displayFormat;
}

int dataLevel(BandType type) {
  switch (type) {
    case BandType::MasterData: return 1;
    case BandType::DetailData: return 2;
    case BandType::SubdetailData: return 3;
    case BandType::DataBand4: return 4;
    case BandType::DataBand5: return 5;
    case BandType::DataBand6: return 6;
    default: return 0;
  }
}

bool isPageLevelBand(BandType type) {
  switch (type) {
    case BandType::ReportTitle:
    case BandType::ReportSummary:
    case BandType::PageHeader:
    case BandType::PageFooter:
    case BandType::ColumnHeader:
    case BandType::ColumnFooter:
    case BandType::Overlay: return true;
    default: return false;
  }
}

const Band* ReportPage::findBand(std::string_view bandName) const {
  for (const Band& b : bands)
    if (util::SameTextAscii(b.name, bandName)) return &b;
  return nullptr;
}

const Variable* Template::findVariable(std::string_view varName) const {
  for (const Variable& v : variables)
    if (util::SameTextAscii(v.name, varName)) return &v;
  for (const VariableCategory& c : variableCategories)
    for (const Variable& v : c.variables)
      if (util::SameTextAscii(v.name, varName)) return &v;
  return nullptr;
}

std::string Template::dataSetAlias(std::string_view dataSet, std::string_view dataSetName) const {
  if (!dataSetName.empty()) return std::string(dataSetName);
  for (const DataSetRef& d : datasets)
    if (!d.dataSet.empty() && util::SameTextAscii(d.dataSet, dataSet) && !d.dataSetName.empty()) return d.dataSetName;
  return std::string(dataSet);
}

const ReportPage* Template::findPage(std::string_view pageName) const {
  for (const ReportPage& p : pages)
    if (util::SameTextAscii(p.name, pageName)) return &p;
  return nullptr;
}

bool Template::isSubreportPage(std::string_view pageName) const {
  auto refers = [&](const View& v) {
    const SubreportProps* s = v.subreport();
    return s && util::SameTextAscii(s->page, pageName);
  };
  for (const ReportPage& p : pages) {
    for (const View& v : p.objects)
      if (refers(v)) return true;
    for (const Band& b : p.bands)
      for (const View& v : b.objects)
        if (refers(v)) return true;
  }
  return false;
}

bool Template::usesScript() const {
  if (scriptHasCode(scriptText) || !events.empty()) return true;
  for (const ReportPage& p : pages) {
    if (!p.events.empty()) return true;
    for (const View& v : p.objects)
      if (!v.events.empty()) return true;
    for (const Band& b : p.bands) {
      if (!b.events.empty()) return true;
      for (const View& v : b.objects)
        if (!v.events.empty()) return true;
    }
  }
  return false;
}

void resolveParentFonts(Template& tmpl) {
  for (ReportPage& p : tmpl.pages) {
    for (View& v : p.objects)
      if (v.parentFont) v.font = p.font;
    for (Band& b : p.bands) {
      if (b.parentFont) b.font = p.font;
      for (View& v : b.objects)
        if (v.parentFont) v.font = b.font;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Names of the enumerations

namespace {

template <class E, size_t N>
std::string_view nameOf(E v, const std::array<std::string_view, N>& names) {
  const size_t i = static_cast<size_t>(v);
  return i < N ? names[i] : std::string_view();
}

constexpr std::array<std::string_view, 4> kHAlign = {"haLeft", "haRight", "haCenter", "haBlock"};
constexpr std::array<std::string_view, 3> kVAlign = {"vaTop", "vaCenter", "vaBottom"};
constexpr std::array<std::string_view, 3> kStretchMode = {"smDontStretch", "smActualHeight", "smMaxHeight"};
constexpr std::array<std::string_view, 3> kShiftMode = {"smAlways", "smWhenOverlapped", "smDontShift"};
constexpr std::array<std::string_view, 7> kAlign = {"baNone", "baLeft", "baRight", "baCenter",
                                                    "baWidth", "baBottom", "baClient"};
constexpr std::array<std::string_view, 4> kFormatKind = {"fkText", "fkNumeric", "fkDateTime", "fkBoolean"};
constexpr std::array<std::string_view, 4> kDuplicates = {"dmShow", "dmHide", "dmClear", "dmMerge"};
constexpr std::array<std::string_view, 7> kShapeKind = {"skRectangle", "skRoundRectangle", "skEllipse", "skTriangle",
                                                        "skDiamond", "skDiagonal1", "skDiagonal2"};
constexpr std::array<std::string_view, 4> kCheckStyle = {"csCross", "csCheck", "csLineCross", "csPlus"};
constexpr std::array<std::string_view, 4> kUncheckStyle = {"usEmpty", "usCross", "usLineCross", "usMinus"};
constexpr std::array<std::string_view, 2> kOrientation = {"poPortrait", "poLandscape"};
constexpr std::array<std::string_view, 8> kLineStyle = {"fsSolid", "fsDash", "fsDot", "fsDashDot",
                                                        "fsDashDotDot", "fsDouble", "fsAltDot", "fsSquare"};
constexpr std::array<std::string_view, 3> kFillType = {"ftBrush", "ftGradient", "ftGlass"};
constexpr std::array<std::string_view, 8> kBrushStyle = {"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                                         "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};
constexpr std::array<std::string_view, 6> kGradientStyle = {"gsHorizontal", "gsVertical", "gsElliptic",
                                                            "gsRectangle", "gsVertCenter", "gsHorizCenter"};
constexpr std::array<std::string_view, 18> kBandElements = {
    "TfrxReportTitle", "TfrxReportSummary", "TfrxPageHeader", "TfrxPageFooter", "TfrxColumnHeader",
    "TfrxColumnFooter", "TfrxHeader", "TfrxFooter", "TfrxMasterData", "TfrxDetailData", "TfrxSubdetailData",
    "TfrxDataBand4", "TfrxDataBand5", "TfrxDataBand6", "TfrxGroupHeader", "TfrxGroupFooter", "TfrxChild",
    "TfrxOverlay"};

constexpr std::array<std::string_view, 11> kObjectElements = {
    "TfrxMemoView", "TfrxSysMemoView", "TfrxLineView", "TfrxShapeView", "TfrxPictureView", "TfrxBarCodeView",
    "TfrxBarcode2DView", "TfrxCheckBoxView", "TfrxSubreport", "TfrxRichView", ""};

}  // namespace

std::string_view toString(HAlign v) { return nameOf(v, kHAlign); }
std::string_view toString(VAlign v) { return nameOf(v, kVAlign); }
std::string_view toString(StretchMode v) { return nameOf(v, kStretchMode); }
std::string_view toString(ShiftMode v) { return nameOf(v, kShiftMode); }
std::string_view toString(Align v) { return nameOf(v, kAlign); }
std::string_view toString(FormatKind v) { return nameOf(v, kFormatKind); }
std::string_view toString(Duplicates v) { return nameOf(v, kDuplicates); }
std::string_view toString(ShapeKind v) { return nameOf(v, kShapeKind); }
std::string_view toString(CheckStyle v) { return nameOf(v, kCheckStyle); }
std::string_view toString(UncheckStyle v) { return nameOf(v, kUncheckStyle); }
std::string_view toString(Orientation v) { return nameOf(v, kOrientation); }
std::string_view toString(LineStyle v) { return nameOf(v, kLineStyle); }
std::string_view toString(FillType v) { return nameOf(v, kFillType); }
std::string_view toString(BrushStyle v) { return nameOf(v, kBrushStyle); }
std::string_view toString(GradientStyle v) { return nameOf(v, kGradientStyle); }

std::string_view elementName(BandType type) { return nameOf(type, kBandElements); }
std::string_view elementName(ObjectKind kind) { return nameOf(kind, kObjectElements); }

std::optional<BandType> bandTypeFromElement(std::string_view elementName) {
  for (size_t i = 0; i < kBandElements.size(); ++i)
    if (kBandElements[i] == elementName) return static_cast<BandType>(i);
  return std::nullopt;
}

ImageFormat imageFormatOf(std::string_view d) {
  auto starts = [&](std::string_view sig) { return d.substr(0, sig.size()) == sig; };
  if (starts("\x89PNG\r\n\x1A\n")) return ImageFormat::Png;
  if (starts("\xFF\xD8\xFF")) return ImageFormat::Jpeg;
  // "BM" is two letters that a class name can hold too: a bitmap file header must follow,
  // with its four reserved bytes zero.
  if (starts("BM") && d.size() >= 26 && d.substr(6, 4) == std::string_view("\0\0\0\0", 4)) return ImageFormat::Bmp;
  if (starts("GIF87a") || starts("GIF89a")) return ImageFormat::Gif;
  if (starts("\xD7\xCD\xC6\x9A")) return ImageFormat::Wmf;
  if (d.size() > 44 && d.substr(40, 4) == " EMF") return ImageFormat::Emf;
  return ImageFormat::None;
}

}  // namespace ventor::report
