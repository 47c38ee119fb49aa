// Colours as the maker's forms and menu files write them (the VCL's TColor) and as Qt shows
// them.
//
// A TColor is 0x00BBGGRR for a plain colour; with the high byte 0xFF its low byte names a
// system colour (the button face, the window text ...), which here is a role of the palette
// in force. Menu files write colours by name ("clRed") or number ("255", "$0000FF").
#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ventor::controls {

using TColor = int32_t;

namespace vcl {
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clSystem = static_cast<TColor>(0xFF000000);
inline constexpr TColor clWindow = clSystem | 5;
inline constexpr TColor clWindowFrame = clSystem | 6;
inline constexpr TColor clWindowText = clSystem | 8;
inline constexpr TColor clBtnFace = clSystem | 15;
inline constexpr TColor clBtnShadow = clSystem | 16;
inline constexpr TColor clGrayText = clSystem | 17;
inline constexpr TColor clBtnHighlight = clSystem | 20;
inline constexpr TColor clInfoBk = clSystem | 24;
}  // namespace vcl

// The colour a TColor stands for; system colours are taken from the palette.
QColor VclColor(TColor color, const QPalette& palette);
// The same with the application's palette.
QColor VclColor(TColor color);
// The own colour of a list or an edit field: the base of its palette.
QColor BaseColor(const QWidget* w);
void SetBaseColor(QWidget* w, const QColor& color);

// A colour written as a name of the VCL ("clRed", "clBtnFace", any letter case) or a number
// (decimal, or hexadecimal after "$" or "0x"); nullopt for anything else.
std::optional<TColor> VclColorFromText(std::string_view text);

}  // namespace ventor::controls
