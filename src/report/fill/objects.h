// The fill's view of bands and objects: compiled once per template, laid out per instance.
//
// Compiling resolves what does not change between instances (faces and sizes of fonts,
// colours, pens, the embedded pictures' store ids, the expression programs), so that the
// work per band instance is evaluating, measuring and placing. Each object keeps the state
// of its band's current instance (position, size, evaluated text and its layout): a band is
// laid out, then drawn, before it is laid out again, and its text and layout buffers are
// reused from one instance to the next.
//
// layoutBand() follows the order of the format: evaluate, measure and stretch the objects,
// shift the ones below stretched objects, settle the band's height, stretch smMaxHeight
// objects to the band's bottom, then align. drawBand() puts the instance on a page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "report/expr/template_expressions.h"
#include "report/model/template.h"
#include "report/pages/barcode.h"
#include "report/pages/prepared.h"
#include "report/text/layout.h"

namespace ventor::report::fill {

// A frame with its sides' pens resolved.
struct FrameStyle {
  uint8_t sides = 0;  // FrameSide bits
  Pen left, top, right, bottom;
  bool shadow = false;
  float shadowWidth = 0;
  Argb shadowColor = kArgbBlack;
};

// A background: a plain colour, or the template's fill when it is more than a colour.
struct Paint {
  Argb color = kNoArgb;
  const Fill* fill = nullptr;  // set for gradients, glass and hatches
  bool none() const { return color == kNoArgb && !fill; }
};

struct CompiledHighlight {
  ExprId condition = -1;
  bool applyFont = false, applyFill = false, applyFrame = false;
  bool visible = true;
  TextFont font;
  Paint paint;
  FrameStyle frame;
};

struct CompiledView;

// What an object needs from the fill while it is laid out: the expression context and the
// report's shared resources. The fill engine implements it.
class ObjectHost {
 public:
  virtual ~ObjectHost() = default;
  virtual const Locale& locale() const = 0;
  // A memo's text for the current rows, its expressions evaluated and formatted; a text that
  // shows the total page count holds kTotalPagesMarkUtf8 in its place. `self` receives the
  // value of the last expression (the memo's Value).
  virtual void render(const CompiledText& text, const MemoProps* memo, std::string& out, Value* self) = 0;
  // A condition (an empty one, -1, is true); `self` is what [Value] means in it.
  virtual bool test(ExprId expression, const Value* self = nullptr) = 0;
  virtual Value evaluate(ExprId expression) = 0;
  // Fills the subreport page into `fragment` (cleared first), `width` px wide, and gives
  // its height.
  virtual double subreport(int page, double width, PreparedPage& fragment) = 0;
  virtual PictureStore& pictures() = 0;
  // The bytes of a picture file named by a link (relative to the picture folder); empty
  // when it cannot be read.
  virtual std::string pictureFile(const std::string& link) = 0;
  virtual void warn(const std::string& czechText) = 0;
  // The object's text is evaluated: its OnAfterData handler runs (objects with
  // CompiledView::scriptAfterData only).
  virtual void afterData(CompiledView& c) { (void)c; }
  // What stands in for the total page count while a text that shows it is measured: the
  // count itself when a first pass has told it, else a number of three digits.
  virtual std::string pageCountForMeasuring() const = 0;
};

// State of one object in the current instance of its band; px relative to the band.
struct ObjectInstance {
  double x = 0, y = 0, w = 0, h = 0;
  double growth = 0, shift = 0;
  bool visible = false;
  bool deferred = false;  // the text shows the total page count
  TextFormat format;
  Paint paint;
  const FrameStyle* frame = nullptr;
  std::string text;
  Value self;  // the memo's value
  TextLayout layout;
  uint32_t picture = UINT32_MAX;  // store id, UINT32_MAX = none
  int pictureWidth = 0, pictureHeight = 0;
  bool checked = false;
  std::shared_ptr<PreparedPage> fragment;  // subreports
  int32_t fragmentBands = 0;               // band instances in the fragment
};

// A text a template script set (a memo's or a barcode's text, a picture's file link),
// compiled once for the run.
struct ScriptText {
  std::string source;
  CompiledText text;
};

struct CompiledView {
  const View* view = nullptr;
  ObjectKind kind = ObjectKind::Memo;
  bool skip = false;  // a variant the engine does not draw (an unknown barcode type)
  // The object's properties as the template stores them, or as its script changed them.
  bool visible = true, printable = true;
  const ScriptText* scriptText = nullptr;  // in place of the template's text (or file link)
  int32_t scriptAfterData = -1;            // the object's number when the script handles its OnAfterData
  double left = 0, top = 0, width = 0, height = 0;
  Paint paint;
  FrameStyle frame;

  // Texts (memos, system memos, rich text as plain text, the text of a barcode).
  const ViewExpressions* expr = nullptr;  // the object's compiled expressions
  TextFormat format;
  Pen underlinePen;
  bool literalOnly = true;  // the text has no expressions: `literal` is all of it
  std::string literal;
  std::vector<CompiledHighlight> highlights;
  std::string lastText;      // SuppressRepeated / Duplicates
  uint64_t lastEpoch = ~0ull;

  // Pictures, barcodes, check boxes, subreports.
  uint32_t embedded = UINT32_MAX;  // store id of the embedded (or fixed file) image
  int embeddedWidth = 0, embeddedHeight = 0;
  BarcodeType barcode = BarcodeType::Code128;
  BarcodeOptions barcodeOptions;
  int subreportPage = -1;

  ObjectInstance inst;
};

struct CompiledBand {
  const Band* band = nullptr;
  bool visible = true;  // as stored, or as the template's script set it
  // The band's number for the template script when the script handles events of the band
  // or of its objects (-1 when not), and whether its handlers ran for the current instance.
  int32_t scriptObject = -1;
  bool scriptCycle = false;
  double width = 0, height = 0;
  Paint paint;
  FrameStyle frame;
  std::vector<CompiledView> objects;
  std::vector<int> byTop;  // object indices ordered by design top (shifting order)
  const BandExpressions* expr = nullptr;
  int columns = 0;         // band columns (Columns), clamped by the fill

  // The current instance.
  double instHeight = 0;
};

// Compiles the objects of a band (or of a page, for objects placed on it); `exprs` runs
// parallel to `views`.
struct CompileInput {
  const Template* tmpl = nullptr;
  ObjectHost* host = nullptr;
  std::function<int(const std::string&)> pageIndex;  // subreport target, -1 if none
};
void compileObjects(const std::vector<View>& views, const std::vector<ViewExpressions>& exprs, const CompileInput& in,
                    std::vector<CompiledView>& out);
void compileBand(const Band& band, const BandExpressions& exprs, const CompileInput& in, CompiledBand& out);

Argb toArgb(Color c);
// A background and a frame on a rectangle of the page; `top` and `bottom` say whether those
// sides are drawn (a band split over pages has no bottom side on its first part).
void drawPaint(PreparedPage& page, const RectF& r, const Paint& paint);
void drawFrame(PreparedPage& page, const RectF& r, const FrameStyle& frame, bool top = true, bool bottom = true);
TextFont textFont(const Font& font);
FrameStyle frameStyle(const Frame& frame);
Paint paintOf(const Fill& fill);

// Lays out the band's current instance; returns its height. `epoch` changes whenever
// repeated values must show again (new page, new group).
double layoutBand(CompiledBand& band, ObjectHost& host, uint64_t epoch);
// Lays out objects placed on a page (or an overlay) with no band around them.
void layoutObjects(std::vector<CompiledView>& objects, double width, double height, ObjectHost& host, uint64_t epoch);

// Lays out objects as a template designer shows them: each at its designed place and size,
// hidden ones too, with its content measured in that box; nothing stretches, shifts or aligns.
void layoutAsDesigned(std::vector<CompiledView>& objects, ObjectHost& host);

// Draws the laid-out instance with its top-left corner at (x, y) on the sheet. Its texts
// carry the band number nextBand (a subreport's band instances the following ones);
// nextBand is moved past the numbers used.
void drawBand(const CompiledBand& band, PreparedPage& page, float x, float y, int32_t& nextBand, ObjectHost& host);
void drawObjects(const std::vector<CompiledView>& objects, PreparedPage& page, float x, float y, int32_t& nextBand,
                 ObjectHost& host);

// Splitting a band over pages: draws the part of the instance above `cut` (px from the
// band's top) and turns the instance into the rest below it: texts that cross the cut are
// split between lines, lines and frames that cross it are cut, other objects that cross it
// move whole to the rest. Returns false (drawing nothing) when nothing would be drawn above
// the cut.
bool splitBand(CompiledBand& band, double cut, PreparedPage* page, float x, float y, int32_t& nextBand, ObjectHost& host);

}  // namespace ventor::report::fill
