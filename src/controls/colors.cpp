#include "controls/colors.h"

#include <QApplication>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>

namespace ventor::controls {

namespace {

struct NamedColor {
  const char* name;
  TColor color;
};

// The names of the VCL's colour constants; system colours are 0xFF000000 + the platform's index.
constexpr std::array<NamedColor, 45> kNames{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", vcl::clSystem | 0},
    {"clBackground", vcl::clSystem | 1},
    {"clActiveCaption", vcl::clSystem | 2},
    {"clInactiveCaption", vcl::clSystem | 3},
    {"clMenu", vcl::clSystem | 4},
    {"clWindow", vcl::clWindow},
    {"clWindowFrame", vcl::clWindowFrame},
    {"clMenuText", vcl::clSystem | 7},
    {"clWindowText", vcl::clWindowText},
    {"clCaptionText", vcl::clSystem | 9},
    {"clHighlight", vcl::clSystem | 13},
    {"clHighlightText", vcl::clSystem | 14},
    {"clBtnFace", vcl::clBtnFace},
    {"clBtnShadow", vcl::clBtnShadow},
    {"clGrayText", vcl::clGrayText},
    {"clBtnText", vcl::clSystem | 18},
    {"clBtnHighlight", vcl::clBtnHighlight},
    {"cl3DDkShadow", vcl::clSystem | 21},
    {"cl3DLight", vcl::clSystem | 22},
    {"clInfoText", vcl::clSystem | 23},
    {"clInfoBk", vcl::clInfoBk},
}};

bool SameAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

QColor SystemColor(int index, const QPalette& p) {
  switch (index) {
    case 4:
    case 15: return p.color(QPalette::Button);
    case 1:
    case 5: return p.color(QPalette::Base);
    case 6:
    case 21: return p.color(QPalette::Shadow);
    case 7:
    case 8: return p.color(QPalette::Text);
    case 13:
    case 2: return p.color(QPalette::Highlight);
    case 14:
    case 9: return p.color(QPalette::HighlightedText);
    case 16: return p.color(QPalette::Dark);
    case 17: return p.color(QPalette::Disabled, QPalette::Text);
    case 18: return p.color(QPalette::ButtonText);
    case 20: return p.color(QPalette::Light);
    case 22: return p.color(QPalette::Midlight);
    case 23: return p.color(QPalette::ToolTipText);
    case 24: return p.color(QPalette::ToolTipBase);
    default: return p.color(QPalette::Window);
  }
}

}  // namespace

QColor VclColor(TColor color, const QPalette& palette) {
  const auto u = static_cast<uint32_t>(color);
  if ((u & 0xFF000000u) == 0xFF000000u) return SystemColor(static_cast<int>(u & 0xFF), palette);
  return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF));
}

QColor VclColor(TColor color) { return VclColor(color, QApplication::palette()); }

QColor BaseColor(const QWidget* w) { return w->palette().color(QPalette::Base); }

void SetBaseColor(QWidget* w, const QColor& color) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, color);
  w->setPalette(p);
}

std::optional<TColor> VclColorFromText(std::string_view text) {
  for (const NamedColor& n : kNames)
    if (SameAscii(text, n.name)) return n.color;
  std::string_view digits = text;
  int base = 10;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (!digits.empty() && digits[0] == '$') {
    base = 16;
    digits.remove_prefix(1);
  } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  if (digits.empty()) return std::nullopt;
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return static_cast<TColor>(negative ? 0u - value : value);
}

}  // namespace ventor::controls
