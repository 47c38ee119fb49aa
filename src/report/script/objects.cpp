// The object model as scripts name it: the report's objects by number and name, the
// properties and methods scripts use, Engine's values and the constants of the model.
#include <array>

#include "report/script/state.h"
#include "util/U_String.h"

namespace ventor::report::script {

// ---------------------------------------------------------------------------------------------
// The report's objects

ReportObjects::ReportObjects(const Template& tmpl) {
  for (size_t p = 0; p < tmpl.pages.size(); ++p) {
    const ReportPage& page = tmpl.pages[p];
    const int pi = static_cast<int>(p);
    pages_.push_back(static_cast<ObjectId>(entries_.size()));
    entries_.push_back({Kind::Page, pi, -1, -1, &page.events, page.name});
    bands_.emplace_back();
    for (size_t b = 0; b < page.bands.size(); ++b) {
      const Band& band = page.bands[b];
      bands_.back().push_back(static_cast<ObjectId>(entries_.size()));
      entries_.push_back({Kind::Band, pi, static_cast<int>(b), -1, &band.events, band.name});
      for (size_t i = 0; i < band.objects.size(); ++i)
        entries_.push_back({Kind::View, pi, static_cast<int>(b), static_cast<int>(i), &band.objects[i].events,
                            band.objects[i].name});
    }
    placed_.push_back(static_cast<ObjectId>(entries_.size()));
    for (size_t i = 0; i < page.objects.size(); ++i)
      entries_.push_back({Kind::View, pi, -1, static_cast<int>(i), &page.objects[i].events, page.objects[i].name});
  }
}

ObjectId ReportObjects::find(std::string_view name) const {
  if (name.empty()) return kNoObject;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (util::SameTextAscii(entries_[i].name, name)) return static_cast<ObjectId>(i);
  return kNoObject;
}

ObjectId ReportObjects::bandId(int page, int band) const {
  return bands_[static_cast<size_t>(page)][static_cast<size_t>(band)];
}

ObjectId ReportObjects::viewId(int page, int band, int index) const {
  if (band < 0) return placed_[static_cast<size_t>(page)] + index;
  return bandId(page, band) + 1 + index;
}

// ---------------------------------------------------------------------------------------------
// Names

namespace {

struct NamedValue {
  std::string_view name;
  int64_t value;
};

// TColor values (0x00BBGGRR); system colours carry the high byte 0xFF.
constexpr std::array<NamedValue, 32> kColors = {{
    {"clBlack", 0x000000},      {"clMaroon", 0x000080},    {"clGreen", 0x008000},    {"clOlive", 0x008080},
    {"clNavy", 0x800000},       {"clPurple", 0x800080},    {"clTeal", 0x808000},     {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},     {"clRed", 0x0000FF},       {"clLime", 0x00FF00},     {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF},   {"clAqua", 0xFFFF00},     {"clWhite", 0xFFFFFF},
    {"clLtGray", 0xC0C0C0},     {"clDkGray", 0x808080},    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},      {"clMedGray", 0xA4A0A0},   {"clNone", 0x1FFFFFFF},   {"clDefault", 0x20000000},
    {"clScrollBar", 0xFF000000}, {"clWindow", 0xFF000005}, {"clWindowText", 0xFF000008}, {"clBtnFace", 0xFF00000F},
    {"clBtnShadow", 0xFF000010}, {"clGrayText", 0xFF000011}, {"clBtnText", 0xFF000012}, {"clInfoBk", 0xFF000018},
}};

// Sets as their bits (the template's Font.Style and Frame.Typ), enumerations as their
// ordinals in the template format.
constexpr std::array<NamedValue, 15> kEnums = {{
    {"fsBold", 1}, {"fsItalic", 2}, {"fsUnderline", 4}, {"fsStrikeOut", 8},
    {"ftLeft", 1}, {"ftRight", 2}, {"ftTop", 4}, {"ftBottom", 8},
    {"haLeft", 0}, {"haRight", 1}, {"haCenter", 2}, {"haBlock", 3},
    {"vaTop", 0}, {"vaBottom", 1}, {"vaCenter", 2},
}};

struct NamedProp {
  std::string_view path;
  Prop prop;
};

constexpr std::array<NamedProp, 26> kProps = {{
    {"Name", Prop::Name},           {"Visible", Prop::Visible},         {"Printable", Prop::Printable},
    {"Left", Prop::Left},           {"Top", Prop::Top},                 {"Width", Prop::Width},
    {"Height", Prop::Height},       {"Text", Prop::Text},               {"Memo", Prop::Text},
    {"Lines", Prop::Text},          {"Memo.Text", Prop::Text},          {"Lines.Text", Prop::Text},
    {"Memo.Count", Prop::LineCount}, {"Lines.Count", Prop::LineCount},  {"Color", Prop::Color},
    {"Fill.BackColor", Prop::Color}, {"Font.Color", Prop::FontColor},   {"Font.Style", Prop::FontStyle},
    {"Font.Size", Prop::FontSize},  {"Font.Name", Prop::FontName},      {"Frame.Typ", Prop::FrameTyp},
    {"Frame.Color", Prop::FrameColor}, {"Frame.Width", Prop::FrameWidth}, {"HAlign", Prop::HAlign},
    {"VAlign", Prop::VAlign},       {"FileLink", Prop::FileLink},
}};

struct NamedMethod {
  std::string_view path;
  Method method;
};

constexpr std::array<NamedMethod, 6> kMethods = {{
    {"Memo.Add", Method::LinesAdd},   {"Lines.Add", Method::LinesAdd},       {"Memo.Clear", Method::LinesClear},
    {"Lines.Clear", Method::LinesClear}, {"Picture.LoadFromFile", Method::LoadFromFile}, {"LoadFromFile", Method::LoadFromFile},
}};

struct NamedEngineValue {
  std::string_view name;
  EngineValue value;
};

constexpr std::array<NamedEngineValue, 15> kEngineValues = {{
    {"PageNo", EngineValue::PageNo},       {"TotalPages", EngineValue::TotalPages},
    {"CurLine", EngineValue::CurLine},     {"CurLineThrough", EngineValue::CurLineThrough},
    {"CurColumn", EngineValue::CurColumn}, {"CurX", EngineValue::CurX},
    {"CurY", EngineValue::CurY},           {"FreeSpace", EngineValue::FreeSpace},
    {"PageWidth", EngineValue::PageWidth}, {"PageHeight", EngineValue::PageHeight},
    {"FinalPass", EngineValue::FinalPass}, {"DoublePass", EngineValue::DoublePass},
    {"StartDate", EngineValue::StartDate}, {"StartTime", EngineValue::StartTime},
    {"SecondScriptCall", EngineValue::SecondScriptCall},
}};

}  // namespace

std::optional<Value> namedConstant(std::string_view name) {
  if (util::SameTextAscii(name, "True")) return Value(true);
  if (util::SameTextAscii(name, "False")) return Value(false);
  if (util::SameTextAscii(name, "Null") || util::SameTextAscii(name, "Unassigned")) return Value();
  for (const NamedValue& c : kColors)
    if (util::SameTextAscii(c.name, name)) return Value(c.value);
  for (const NamedValue& c : kEnums)
    if (util::SameTextAscii(c.name, name)) return Value(c.value);
  return std::nullopt;
}

std::optional<Prop> propertyNamed(std::string_view path) {
  for (const NamedProp& p : kProps)
    if (util::SameTextAscii(p.path, path)) return p.prop;
  return std::nullopt;
}

std::string_view nameOf(Prop prop) {
  for (const NamedProp& p : kProps)
    if (p.prop == prop) return p.path;
  return {};
}

std::optional<Method> methodNamed(std::string_view path) {
  for (const NamedMethod& m : kMethods)
    if (util::SameTextAscii(m.path, path)) return m.method;
  return std::nullopt;
}

std::optional<EngineValue> engineValueNamed(std::string_view name) {
  for (const NamedEngineValue& e : kEngineValues)
    if (util::SameTextAscii(e.name, name)) return e.value;
  return std::nullopt;
}

}  // namespace ventor::report::script
