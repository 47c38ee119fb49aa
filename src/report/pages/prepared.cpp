#include "report/pages/prepared.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "report/pages/page_cache.h"

namespace ventor::report {

namespace {

int normalizedRotation(int r) {
  r %= 360;
  if (r < 0) r += 360;
  return ((r + 45) / 90 % 4) * 90;
}

// Decodes the picture once (JPEG at an eighth of its size, which reads all of its data
// for a fraction of the time): what Qt cannot decode, no output could show. A picture
// larger than Qt's allocation limit is refused by its header, before Qt would warn about it.
void checkPicture(const std::string& bytes, PictureStore::Picture& pic) {
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) {
    pic.problem = PictureProblem::Unreadable;
    return;
  }
  const int64_t limitBytes = int64_t{PictureStore::limitMegabytes()} << 20;
  if (limitBytes > 0 && int64_t{size.width()} * size.height() * 4 > limitBytes) {
    pic.problem = PictureProblem::TooLarge;
    return;
  }
  if (reader.format() == "jpeg" && size.width() >= 64 && size.height() >= 64)
    reader.setScaledSize(QSize(size.width() / 8, size.height() / 8));
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    pic.problem = PictureProblem::Unreadable;
    return;
  }
  pic.width = size.width();
  pic.height = size.height();
}

}  // namespace

Affine textTransform(const TextItem& t) {
  const RectF& b = t.box;
  switch (normalizedRotation(t.rotation)) {
    case 90: return {0, -1, 1, 0, b.x, b.y + b.h};
    case 180: return {-1, 0, 0, -1, b.x + b.w, b.y + b.h};
    case 270: return {0, 1, -1, 0, b.x + b.w, b.y};
    default: return {1, 0, 0, 1, b.x, b.y};
  }
}

bool textOverflows(const PreparedPage& page, const TextItem& t) {
  const bool swapped = t.rotation == 90 || t.rotation == 270;
  const float frameW = swapped ? t.box.h : t.box.w, frameH = swapped ? t.box.w : t.box.h;
  FontRegistry& reg = FontRegistry::instance();
  for (uint32_t k = t.runStart; k < t.runStart + t.runCount; ++k) {
    const GlyphRun& r = page.runs[k];
    if (r.glyphCount == 0) continue;
    const FontFace& f = reg.face(r.face);
    const float scale = r.sizePx / static_cast<float>(f.unitsPerEm());
    const float x0 = page.glyphX[r.glyphStart];
    if (x0 < -0.5f || x0 + r.width > frameW + 0.5f || r.baseline - static_cast<float>(f.winAscent()) * scale < -0.5f ||
        r.baseline + static_cast<float>(f.winDescent()) * scale > frameH + 0.5f) {
      return true;
    }
  }
  return false;
}

void PreparedPage::addFrame(const RectF& r, int sides, const Pen& pen, float shadowWidth, Argb shadowColor) {
  if (shadowWidth > 0 && shadowColor != kNoArgb) {
    addRect({r.x + r.w, r.y + shadowWidth, shadowWidth, r.h}, shadowColor);
    addRect({r.x + shadowWidth, r.y + r.h, r.w - shadowWidth, shadowWidth}, shadowColor);
  }
  if (pen.color == kNoArgb) return;
  if (sides & 1) addLine(r.x, r.y, r.x, r.y + r.h, pen);
  if (sides & 2) addLine(r.x + r.w, r.y, r.x + r.w, r.y + r.h, pen);
  if (sides & 4) addLine(r.x, r.y, r.x + r.w, r.y, pen);
  if (sides & 8) addLine(r.x, r.y + r.h, r.x + r.w, r.y + r.h, pen);
}

void PreparedPage::addText(const RectF& box, const TextFormat& fmt, const TextLayout& layout, int32_t band,
                           int maxLines, const Pen& underlinePen) {
  const int rot = normalizedRotation(fmt.rotation);
  const bool swapped = rot == 90 || rot == 270;
  const float frameW = swapped ? box.h : box.w;
  const float frameH = swapped ? box.w : box.h;
  const size_t shown = maxLines < 0 ? layout.lines.size() : std::min(layout.lines.size(), static_cast<size_t>(maxLines));
  const float pitch = layout.lineHeight + fmt.lineSpacing;
  const float block = shown == 0 ? 0 : static_cast<float>(shown) * layout.lineHeight + static_cast<float>(shown - 1) * fmt.lineSpacing;
  float offset = fmt.gapY;
  if (fmt.vAlign == VAlign::Center) offset = fmt.gapY + (frameH - 2 * fmt.gapY - block) / 2;
  else if (fmt.vAlign == VAlign::Bottom) offset = frameH - fmt.gapY - block;
  // A box that clips shows only the lines that reach into it; the others are not seen, so
  // they are neither drawn nor written to the text (a PDF's text layer, the text exports).
  size_t firstLine = 0, endLine = shown;
  if (fmt.clip) {
    constexpr float kTouch = 0.01f;
    while (firstLine < endLine && offset + layout.lines[firstLine].top + layout.lineHeight <= kTouch) ++firstLine;
    while (endLine > firstLine && offset + layout.lines[endLine - 1].top >= frameH - kTouch) --endLine;
  }
  // Right and centred lines were placed for the width laid out; follow a changed width.
  const float dx = fmt.hAlign == HAlign::Right ? frameW - layout.frameWidth
                 : fmt.hAlign == HAlign::Center ? (frameW - layout.frameWidth) / 2 : 0.0f;

  TextItem item;
  item.box = box;
  item.font = fmt.font;
  item.hAlign = fmt.hAlign;
  item.vAlign = fmt.vAlign;
  item.rotation = static_cast<int16_t>(rot);
  item.clip = fmt.clip;
  item.band = band;
  item.runStart = static_cast<uint32_t>(runs.size());
  if (objects.empty()) {
    // A page of a typical report holds a few hundred texts: skip the smallest growth steps.
    objects.reserve(128);
    runs.reserve(128);
    glyphs.reserve(2048);
    glyphX.reserve(2048);
    strings.reserve(4096);
  }
  const uint32_t glyphBase = static_cast<uint32_t>(glyphs.size());
  uint32_t runTextBase = 0, runTextLength = 0;

  const size_t runBegin = endLine > firstLine ? layout.lines[firstLine].runStart : 0;
  const size_t runEnd = endLine > firstLine ? layout.lines[endLine - 1].runStart + layout.lines[endLine - 1].runCount : 0;
  if (runEnd > runBegin) {
    const LayoutRun& first = layout.runs[runBegin];
    const LayoutRun& last = layout.runs[runEnd - 1];
    const uint32_t g0 = first.glyphStart, g1 = last.glyphStart + last.glyphCount;
    const uint32_t t0 = first.textStart, t1 = last.textStart + last.textLength;
    glyphs.insert(glyphs.end(), layout.glyphs.begin() + g0, layout.glyphs.begin() + g1);
    const size_t xBase = glyphX.size();
    glyphX.insert(glyphX.end(), layout.xs.begin() + g0, layout.xs.begin() + g1);
    if (dx != 0) {
      for (size_t k = xBase; k < glyphX.size(); ++k) glyphX[k] += dx;
    }
    const uint32_t textBase = static_cast<uint32_t>(strings.size());
    strings.append(layout.text, t0, t1 - t0);
    runTextBase = textBase;
    runTextLength = t1 - t0;
    for (size_t k = runBegin; k < runEnd; ++k) {
      const LayoutRun& lr = layout.runs[k];
      GlyphRun r;
      r.face = lr.face;
      r.flags = lr.flags;
      r.color = lr.color;
      r.sizePx = lr.sizePx;
      r.baseline = lr.baseline + offset;
      r.width = lr.width;
      r.glyphStart = glyphBase + (lr.glyphStart - g0);
      r.glyphCount = lr.glyphCount;
      r.textStart = textBase + (lr.textStart - t0);
      r.textLength = lr.textLength;
      runs.push_back(r);
    }
  }
  item.runCount = static_cast<uint32_t>(runs.size()) - item.runStart;

  item.textStart = static_cast<uint32_t>(strings.size());
  const bool whole = firstLine == 0 && endLine == layout.lines.size();
  if (whole && runTextLength > 0 && runTextLength == layout.plainText.size() &&
      std::string_view(strings).substr(runTextBase, runTextLength) == layout.plainText) {
    // One line as it stands (the common case): the runs' characters are the plain text.
    item.textStart = runTextBase;
  } else if (whole) {
    strings += layout.plainText;
  } else {
    for (size_t li = firstLine; li < endLine; ++li) {
      if (li > firstLine) strings += '\n';
      const LayoutLine& line = layout.lines[li];
      for (uint32_t k = line.runStart; k < line.runStart + line.runCount; ++k) {
        strings.append(layout.text, layout.runs[k].textStart, layout.runs[k].textLength);
      }
    }
  }
  item.textLength = static_cast<uint32_t>(strings.size()) - item.textStart;
  objects.emplace_back(item);

  if (fmt.underlines && pitch > 0.5f) {
    const Affine m = textTransform(item);
    for (float y = fmt.gapY + layout.lineHeight; y <= frameH + 0.01f; y += pitch) {
      const float x1 = 0, x2 = frameW;
      addLine(m.a * x1 + m.c * y + m.e, m.b * x1 + m.d * y + m.f, m.a * x2 + m.c * y + m.e, m.b * x2 + m.d * y + m.f,
              underlinePen);
    }
  }
}

void PreparedPage::addText(const RectF& box, const TextFormat& format, std::string_view text, int32_t band) {
  static thread_local TextLayout layout;
  layoutText(text, format, box.w, box.h, layout);
  addText(box, format, layout, band);
}

void PreparedPage::resolveDeferred(int totalPages) { resolveDeferred(std::to_string(totalPages)); }

void PreparedPage::resolveDeferred(std::string_view number) {
  if (deferred.empty()) return;
  std::vector<DeferredText> pending;
  pending.swap(deferred);
  for (const DeferredText& d : pending) {
    std::string text;
    text.reserve(d.text.size());
    size_t from = 0;
    for (size_t at; (at = d.text.find(kTotalPagesMarkUtf8, from)) != std::string::npos; from = at + kTotalPagesMarkUtf8.size()) {
      text.append(d.text, from, at - from);
      text += number;
    }
    text.append(d.text, from);
    addText(d.box, d.format, text, d.band);
  }
}

size_t PreparedPage::memoryBytes() const {
  size_t n = sizeof(*this) + objects.capacity() * sizeof(PageObject) + runs.capacity() * sizeof(GlyphRun) +
             glyphs.capacity() * sizeof(uint16_t) + glyphX.capacity() * sizeof(float) + strings.capacity();
  for (const auto& d : deferred) n += sizeof(d) + d.text.capacity();
  for (const auto& o : outline) n += sizeof(o) + o.text.capacity();
  return n;
}

uint32_t PictureStore::add(std::string bytes) {
  const size_t h = std::hash<std::string_view>{}(bytes);
  std::lock_guard lock(mutex_);
  auto range = byHash_.equal_range(h);
  for (auto it = range.first; it != range.second; ++it) {
    if (pictures_[it->second]->bytes == bytes) return it->second;
  }
  auto pic = std::make_shared<Picture>();
  checkPicture(bytes, *pic);
  pic->bytes = std::move(bytes);
  const auto id = static_cast<uint32_t>(pictures_.size());
  pictures_.push_back(std::move(pic));
  byHash_.emplace(h, id);
  return id;
}

std::shared_ptr<const PictureStore::Picture> PictureStore::get(uint32_t id) const {
  std::lock_guard lock(mutex_);
  return id < pictures_.size() ? pictures_[id] : nullptr;
}

int PictureStore::limitMegabytes() { return QImageReader::allocationLimit(); }

size_t PictureStore::size() const {
  std::lock_guard lock(mutex_);
  return pictures_.size();
}

void TeeSink::begin(const ReportInfo& info) {
  for (auto* s : sinks_) s->begin(info);
}
void TeeSink::addPage(std::shared_ptr<const PreparedPage> page) {
  for (auto* s : sinks_) s->addPage(page);
}
void TeeSink::finish(int totalPages) {
  for (auto* s : sinks_) s->finish(totalPages);
}
void TeeSink::abort() {
  for (auto* s : sinks_) s->abort();
}

PreparedReport::PreparedReport(size_t memoryBudget) : budget_(memoryBudget) {}
PreparedReport::~PreparedReport() = default;

void PreparedReport::begin(const ReportInfo& info) {
  std::lock_guard lock(mutex_);
  info_ = info;
  if (!info_.pictures) info_.pictures = std::make_shared<PictureStore>();
  slots_.clear();
  recent_.clear();
  inMemory_ = 0;
  finished_ = false;
  aborted_ = false;
  total_ = 0;
  cache_.reset();
}

void PreparedReport::addPage(std::shared_ptr<const PreparedPage> page) {
  std::lock_guard lock(mutex_);
  inMemory_ += page->memoryBytes();
  slots_.push_back({std::move(page), 0, 0});
  if (budget_ == 0 || inMemory_ <= budget_) return;
  // Over budget: the oldest pages held in memory go to the cache file.
  if (!cache_) cache_ = std::make_unique<PageCacheFile>();
  std::string buf;
  for (Slot& s : slots_) {
    if (inMemory_ <= budget_ / 2) break;
    if (!s.page) continue;
    encodePage(*s.page, buf);
    s.offset = cache_->append(buf);
    s.length = static_cast<uint32_t>(buf.size());
    inMemory_ -= std::min(inMemory_, s.page->memoryBytes());
    s.page.reset();
  }
}

void PreparedReport::finish(int totalPages) {
  std::lock_guard lock(mutex_);
  finished_ = true;
  total_ = totalPages;
}

void PreparedReport::abort() {
  std::lock_guard lock(mutex_);
  slots_.clear();
  recent_.clear();
  inMemory_ = 0;
  finished_ = false;
  aborted_ = true;
  total_ = 0;
  cache_.reset();
}

int PreparedReport::pageCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(slots_.size());
}

int PreparedReport::cachedPages() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.page; }));
}

std::shared_ptr<const PreparedPage> PreparedReport::page(int index) const {
  std::lock_guard lock(mutex_);
  if (index < 0 || static_cast<size_t>(index) >= slots_.size()) return nullptr;
  auto& slot = const_cast<Slot&>(slots_[static_cast<size_t>(index)]);
  if (slot.page) {
    if (finished_ && !slot.page->deferred.empty()) {
      // Sinks may still hold the page as it came: resolve a copy.
      auto resolved = std::make_shared<PreparedPage>(*slot.page);
      resolved->resolveDeferred(total_);
      slot.page = std::move(resolved);
    }
    return slot.page;
  }
  for (auto it = recent_.begin(); it != recent_.end(); ++it) {
    if (it->first == index) {
      recent_.splice(recent_.begin(), recent_, it);
      return it->second;
    }
  }
  auto decoded = std::make_shared<PreparedPage>(decodePage(cache_->read(slot.offset, slot.length)));
  if (finished_) decoded->resolveDeferred(total_);
  recent_.emplace_front(index, decoded);
  if (recent_.size() > 8) recent_.pop_back();
  return decoded;
}

void PreparedReport::replay(PageSink& sink) const {
  // An export writes only a whole report.
  if (!finished()) throw std::runtime_error("Sestava není připravena celá, nelze ji uložit.");
  sink.begin(info_);
  const int n = pageCount();
  for (int i = 0; i < n; ++i) sink.addPage(page(i));
  sink.finish(total_ ? total_ : n);
}

}  // namespace ventor::report
