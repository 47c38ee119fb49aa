// Prepared pages: the device-independent result of filling a report.
//
// A page is a list of positioned objects in drawing order: texts as shaped glyph runs (with
// the plain text beside them for search and the text exports), fills, lines, shapes and
// pictures. Lengths are px at 96 dpi from the sheet's top-left corner; the paper is in mm.
// Every output (preview, printer, PDF, images, text, CSV, HTML) draws from these pages, so
// all of them show the same glyphs at the same places.
//
// Texts whose content depends on the total page count ([TotalPages#]) are kept as deferred
// texts: the fill engine stores the text with the count replaced by kTotalPagesMark and the
// format to lay it out with; they are laid out when the total is known.
//
// Pages flow through a PageSink as the fill produces them, so an output can start writing
// before the fill ends. PreparedReport is the sink that keeps them (in a cache file beyond
// a memory budget) for the preview and the later exports.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "report/text/layout.h"

namespace ventor::report {

// 0xAARRGGBB; alpha 0 is "no colour" (clNone).
using Argb = uint32_t;
constexpr Argb kNoArgb = 0;
constexpr Argb kArgbBlack = 0xFF000000;
constexpr Argb rgbColor(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

struct RectF {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const RectF&) const = default;
};

enum class PenStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Double };
struct Pen {
  Argb color = kArgbBlack;
  float width = 1;  // px; 0 draws a hairline
  PenStyle style = PenStyle::Solid;
  bool operator==(const Pen&) const = default;
};

// A glyph run placed on the page: glyph i is drawn at (text frame) x = glyphX[glyphStart+i],
// y = baseline.
struct GlyphRun {
  FaceId face = 0;
  uint8_t flags = 0;  // RunFlag
  Argb color = kArgbBlack;
  float sizePx = 0;
  float baseline = 0;
  float width = 0;
  uint32_t glyphStart = 0, glyphCount = 0;  // into PreparedPage::glyphs / glyphX
  uint32_t textStart = 0, textLength = 0;   // into PreparedPage::strings
  bool operator==(const GlyphRun&) const = default;
};

struct TextItem {
  RectF box;                 // the object on the page
  uint32_t runStart = 0, runCount = 0;  // into PreparedPage::runs
  uint32_t textStart = 0, textLength = 0;  // plain text (lines joined by LF) in strings
  TextFont font;             // the object's font (for text exports and HTML)
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  int16_t rotation = 0;
  bool clip = true;
  int32_t band = -1;         // the band instance on the page; texts of one instance form a CSV row
  bool operator==(const TextItem&) const = default;
};

// A filled rectangle (backgrounds, barcode bars).
struct RectItem {
  RectF rect;
  Argb color = kArgbBlack;
  bool operator==(const RectItem&) const = default;
};

struct LineItem {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Pen pen;
  bool operator==(const LineItem&) const = default;
};

enum class ShapeType : uint8_t { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond };
struct ShapeItem {
  RectF rect;
  ShapeType kind = ShapeType::Rectangle;
  Pen pen;            // pen.color == kNoArgb: no outline
  Argb brush = kNoArgb;
  float radius = 0;   // corner radius of a round rectangle, px
  bool operator==(const ShapeItem&) const = default;
};

struct PictureItem {
  RectF dest;         // where on the page
  RectF source;       // part of the image in image pixels; empty = whole image
  uint32_t picture = 0;  // PictureStore id
  bool operator==(const PictureItem&) const = default;
};

using PageObject = std::variant<TextItem, RectItem, LineItem, ShapeItem, PictureItem>;

// Stands in the text of a deferred text for the total page count.
constexpr char32_t kTotalPagesMark = 0xE000;
constexpr std::string_view kTotalPagesMarkUtf8 = "\xEE\x80\x80";

struct DeferredText {
  RectF box;
  TextFormat format;
  std::string text;  // UTF-8 with kTotalPagesMark where the count goes
  int32_t band = -1;
  bool operator==(const DeferredText&) const = default;
};

struct OutlineEntry {
  std::string text;
  int level = 0;
  float y = 0;  // px from the top of the page
  bool operator==(const OutlineEntry&) const = default;
};

class PreparedPage {
 public:
  float widthMm = 210, heightMm = 297;
  Orientation orientation = Orientation::Portrait;
  int paperCode = 9;  // Windows DMPAPER_* code (9 = A4, 256 = custom)

  std::vector<PageObject> objects;
  std::vector<GlyphRun> runs;
  std::vector<uint16_t> glyphs;
  std::vector<float> glyphX;
  std::string strings;
  std::vector<DeferredText> deferred;
  std::vector<OutlineEntry> outline;

  float widthPx() const { return widthMm * 96.0f / 25.4f; }
  float heightPx() const { return heightMm * 96.0f / 25.4f; }

  // Places a laid-out text in box: vertical alignment from the box height, at most
  // maxLines lines (the rest of a split text goes elsewhere), the Underlines rules.
  void addText(const RectF& box, const TextFormat& format, const TextLayout& layout, int32_t band = -1,
               int maxLines = -1, const Pen& underlinePen = Pen{});
  // Lays out and places text in one step.
  void addText(const RectF& box, const TextFormat& format, std::string_view text, int32_t band = -1);
  void addRect(const RectF& r, Argb color) {
    if (color != kNoArgb) objects.emplace_back(RectItem{r, color});
  }
  void addLine(float x1, float y1, float x2, float y2, const Pen& pen) {
    objects.emplace_back(LineItem{x1, y1, x2, y2, pen});
  }
  // The sides of an object's frame (Frame.Typ bits: 1 left, 2 right, 4 top, 8 bottom), each
  // centred on the edge, and a drop shadow to the right and below when shadowWidth > 0.
  void addFrame(const RectF& r, int sides, const Pen& pen, float shadowWidth = 0, Argb shadowColor = kArgbBlack);
  void addShape(const ShapeItem& s) { objects.emplace_back(s); }
  void addPicture(const PictureItem& p) { objects.emplace_back(p); }
  void addDeferred(DeferredText t) { deferred.push_back(std::move(t)); }
  void addOutline(std::string text, int level, float y) { outline.push_back({std::move(text), level, y}); }

  // Lays out the deferred texts with the total page count and moves them to the objects.
  void resolveDeferred(int totalPages);
  // The same with a text in place of the count (a preview shows "?" while the fill runs).
  void resolveDeferred(std::string_view count);

  std::string_view str(uint32_t start, uint32_t length) const {
    return std::string_view(strings).substr(start, length);
  }
  std::string_view textOf(const TextItem& t) const { return str(t.textStart, t.textLength); }
  // Approximate memory held, bytes.
  size_t memoryBytes() const;

  bool operator==(const PreparedPage&) const = default;
};

// The 2x3 matrix (a b c d e f: x' = a*x + c*y + e, y' = b*x + d*y + f) that maps a text's
// frame (rotation undone, origin at its top-left) onto the page.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};
Affine textTransform(const TextItem& t);
// Whether some glyph of the text may reach outside its box (so that drawing must clip).
bool textOverflows(const PreparedPage& page, const TextItem& t);

// Why a picture cannot be shown.
enum class PictureProblem : uint8_t {
  None,
  Unreadable,  // no image of a known format, or damaged
  TooLarge,    // larger than the image allocation limit (QImageReader::allocationLimit)
};

// The pictures of a report, each stored once (by content) however often pages show it.
// Thread-safe.
class PictureStore {
 public:
  struct Picture {
    std::string bytes;  // as given: PNG, JPEG, BMP ...
    int width = 0, height = 0;  // pixels, 0 when the picture cannot be shown
    PictureProblem problem = PictureProblem::None;
  };
  // Stores the bytes (or finds them stored) and returns the id. Each new picture is decoded
  // once here, so that every output can show what the store accepts and the fill can name
  // the object of one it cannot (problem, with width and height 0).
  uint32_t add(std::string bytes);
  std::shared_ptr<const Picture> get(uint32_t id) const;
  size_t size() const;
  // The most memory one decoded picture may take (Qt's image allocation limit), MB.
  static int limitMegabytes();

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<const Picture>> pictures_;
  std::unordered_multimap<size_t, uint32_t> byHash_;
};

struct ReportInfo {
  std::string title;
  std::shared_ptr<PictureStore> pictures = std::make_shared<PictureStore>();
};

// Takes pages as the fill produces them: begin(), the pages, then either finish() (the fill
// is complete) or abort() (it stopped: cancelled, or failed).
class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual void begin(const ReportInfo& info) = 0;
  // Pages arrive in order; their deferred texts are not resolved yet.
  virtual void addPage(std::shared_ptr<const PreparedPage> page) = 0;
  // The fill is over; the deferred texts can be resolved with totalPages. Only now may a
  // sink commit what it made (a file appears under its name).
  virtual void finish(int totalPages) = 0;
  // The fill stopped before its end: nothing of it counts. A sink that writes a file leaves
  // no file under its name (an earlier one stays as it was). It may come without begin()
  // when the fill stops before its first page, and must not throw.
  virtual void abort() = 0;
};

// Passes pages on to several sinks.
class TeeSink : public PageSink {
 public:
  explicit TeeSink(std::vector<PageSink*> sinks) : sinks_(std::move(sinks)) {}
  void begin(const ReportInfo& info) override;
  void addPage(std::shared_ptr<const PreparedPage> page) override;
  void finish(int totalPages) override;
  void abort() override;

 private:
  std::vector<PageSink*> sinks_;
};

class PageCacheFile;

// The prepared report: all pages, kept in memory up to a budget and beyond it encoded in a
// temporary cache file. Reading pages is thread-safe.
class PreparedReport : public PageSink {
 public:
  // memoryBudget: bytes of page data kept in memory; 0 keeps everything in memory.
  explicit PreparedReport(size_t memoryBudget = 64u << 20);
  ~PreparedReport() override;

  void begin(const ReportInfo& info) override;
  void addPage(std::shared_ptr<const PreparedPage> page) override;
  void finish(int totalPages) override;
  // A stopped fill leaves no pages: nothing half made is shown or exported.
  void abort() override;

  const ReportInfo& info() const { return info_; }
  PictureStore& pictures() const { return *info_.pictures; }
  int pageCount() const;
  bool finished() const { return finished_; }
  bool aborted() const { return aborted_; }
  // The page with its deferred texts resolved (once the report is finished).
  std::shared_ptr<const PreparedPage> page(int index) const;
  // Replays the pages into another sink (an export after the fill).
  void replay(PageSink& sink) const;
  // Pages currently held in the cache file rather than in memory.
  int cachedPages() const;

 private:
  struct Slot {
    std::shared_ptr<const PreparedPage> page;  // null when in the cache file
    uint64_t offset = 0;
    uint32_t length = 0;
  };
  ReportInfo info_;
  size_t budget_;
  size_t inMemory_ = 0;
  bool finished_ = false;
  bool aborted_ = false;
  int total_ = 0;
  mutable std::mutex mutex_;
  std::vector<Slot> slots_;
  std::unique_ptr<PageCacheFile> cache_;
  // Recently decoded pages from the cache file.
  mutable std::list<std::pair<int, std::shared_ptr<const PreparedPage>>> recent_;
};

}  // namespace ventor::report
