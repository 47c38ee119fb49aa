// The properties of the template model as the .fr3 format names them: one table per part of
// the model, read by the reader and written by the writer, so that each attribute is named
// once.
//
// An entry ties an attribute name (relative to its group's prefix: "Color" is "Frame.Color"
// in a frame, "Highlight.Frame.Color" in a highlight) to the model's member, with the text
// form of its value and the rule by which the writer stores it. Tables are in the writer's
// order; the reader takes them in the same order, so where two names set one member (an older
// synonym after the current name) the later one wins. The few attributes that do not map onto
// one member (a memo's text synonyms, the font's ParentFont switch, embedded pictures, a
// barcode's free BarProperties) are handled by the reader and the writer themselves under
// the names declared at the end.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "report/model/template.h"

namespace ventor::report::fr3 {

template <class T>
struct Property {
  std::string_view name;
  // Sets the owner's member from the attribute's text; false when the text is no value of it
  // (the member then keeps what it held).
  bool (*read)(std::string_view text, T& owner);
  // The attribute's text for the owner's member, nothing when the writer leaves it out (the
  // format's default, an empty text); null for names that are only read.
  std::optional<std::string> (*write)(const T& owner);
};

template <class T>
using Properties = std::span<const Property<T>>;

// Shared groups, under the prefix their owner gives them.
extern const Properties<Font> kFontProperties;                   // "Font.", "Highlight.Font."
extern const Properties<FrameLineOverride> kFrameLineProperties;  // "Frame.LeftLine." ...
extern const Properties<Frame> kFrameProperties;                 // "Frame.", without the lines
extern const Properties<Fill> kFillProperties;                   // "" or "Highlight."
extern const Properties<DisplayFormat> kDisplayFormatProperties; // "DisplayFormat.", "" in <Formats>
extern const Properties<Highlight> kHighlightProperties;         // without font, fill and frame

// Objects: the common head (before fill, frame and font) and tail, then each kind's own.
extern const Properties<View> kViewHeadProperties;
extern const Properties<View> kViewTailProperties;
extern const Properties<MemoProps> kMemoHeadProperties;  // before the display format
extern const Properties<MemoProps> kMemoTailProperties;
extern const Properties<LineProps> kLineProperties;
extern const Properties<ShapeProps> kShapeProperties;
extern const Properties<PictureProps> kPictureProperties;
extern const Properties<BarcodeProps> kBarcodeProperties;
extern const Properties<CheckBoxProps> kCheckBoxProperties;
extern const Properties<SubreportProps> kSubreportProperties;

// Bands and pages: the head before the font, fill and frame, the tail after them.
extern const Properties<Band> kBandHeadProperties;
extern const Properties<Band> kBandTailProperties;
extern const Properties<ReportPage> kPageProperties;

// The report element and its lists.
extern const Properties<Template> kReportHeadProperties;  // before the option groups
extern const Properties<EngineOptions> kEngineOptionProperties;  // "EngineOptions."
extern const Properties<PrintOptions> kPrintOptionProperties;    // "PrintOptions."
extern const Properties<ReportOptions> kReportOptionProperties;  // "ReportOptions."
extern const Properties<Template> kReportTailProperties;
extern const Properties<DataSetRef> kDataSetItemProperties;
extern const Properties<Variable> kVariableItemProperties;

// Names the reader and the writer handle themselves.
inline constexpr std::string_view kFontPrefix = "Font.";
inline constexpr std::string_view kFramePrefix = "Frame.";
inline constexpr std::string_view kFrameLinePrefixes[] = {"LeftLine.", "TopLine.", "RightLine.", "BottomLine."};
inline constexpr std::string_view kDisplayFormatPrefix = "DisplayFormat.";
inline constexpr std::string_view kHighlightPrefix = "Highlight.";
inline constexpr std::string_view kEngineOptionsPrefix = "EngineOptions.";
inline constexpr std::string_view kPrintOptionsPrefix = "PrintOptions.";
inline constexpr std::string_view kReportOptionsPrefix = "ReportOptions.";
inline constexpr std::string_view kParentFont = "ParentFont";       // False: the object's own font follows
inline constexpr std::string_view kMemoText = "Text";                // read by the memo table
inline constexpr std::string_view kMemoTextSynonyms[] = {"Memo.UTF8W", "Memo.Text", "Memo.UTF8"};  // older files
inline constexpr std::string_view kStretched = "Stretched";          // older memos: StretchMode as a boolean
inline constexpr std::string_view kStretchMode = "StretchMode";
inline constexpr std::string_view kPicturePropData = "Picture.PropData";
inline constexpr std::string_view kBarPropertiesPrefix = "BarProperties.";
inline constexpr std::string_view kPropData = "PropData";            // the report's lists in 3.x/4.x files
inline constexpr std::string_view kName = "Name";

// A boolean as the format writes it ("True", "False"; also 1 and 0, in any case).
std::optional<bool> parseBool(std::string_view text);
// A number with a decimal point or comma (blanks ignored), and the shortest text of one.
std::optional<double> parseNumber(std::string_view text);
std::string formatNumber(double v);

}  // namespace ventor::report::fr3
