#include "report/pages/page_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "util/text_file.h"

namespace ventor::report {

namespace {

constexpr uint8_t kVersion = 1;

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}
  void u8(uint8_t v) { out_ += static_cast<char>(v); }
  void var(uint64_t v) {
    while (v >= 0x80) {
      out_ += static_cast<char>((v & 0x7F) | 0x80);
      v >>= 7;
    }
    out_ += static_cast<char>(v);
  }
  void svar(int64_t v) { var((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
  void f32(float v) { raw(&v, 4); }
  void u32(uint32_t v) { raw(&v, 4); }
  void raw(const void* p, size_t n) {
    if (n) out_.append(static_cast<const char*>(p), n);
  }
  void str(std::string_view s) {
    var(s.size());
    out_.append(s);
  }
  void rect(const RectF& r) {
    f32(r.x); f32(r.y); f32(r.w); f32(r.h);
  }
  void pen(const Pen& p) {
    u32(p.color); f32(p.width); u8(static_cast<uint8_t>(p.style));
  }
  void font(const TextFont& f) {
    var(f.face); f32(f.sizePx); u32(f.color);
    u8(static_cast<uint8_t>((f.underline ? 1 : 0) | (f.strikeOut ? 2 : 0)));
  }
  void format(const TextFormat& t) {
    font(t.font);
    u8(static_cast<uint8_t>(t.hAlign));
    u8(static_cast<uint8_t>(t.vAlign));
    u8(static_cast<uint8_t>((t.wordWrap ? 1 : 0) | (t.wordBreak ? 2 : 0) | (t.allowHtml ? 4 : 0) |
                            (t.underlines ? 8 : 0) | (t.clip ? 16 : 0)));
    f32(t.gapX); f32(t.gapY); f32(t.lineSpacing); f32(t.charSpacing); f32(t.paragraphGap);
    svar(t.rotation);
  }

 private:
  std::string& out_;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  uint8_t u8() {
    need(1);
    return static_cast<uint8_t>(in_[pos_++]);
  }
  uint64_t var() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = u8();
      v |= uint64_t{b & 0x7Fu} << shift;
      if (!(b & 0x80)) return v;
    }
    throw PageCodecError("page record: bad number");
  }
  int64_t svar() {
    const uint64_t v = var();
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
  }
  // A count of items of at least minBytes each: never more than the bytes left can hold.
  size_t count(size_t minBytes = 1) {
    const uint64_t n = var();
    if (n > (in_.size() - pos_) / std::max<size_t>(minBytes, 1)) throw PageCodecError("page record: bad count");
    return static_cast<size_t>(n);
  }
  uint32_t u32v() {
    const uint64_t v = var();
    if (v > 0xFFFFFFFFu) throw PageCodecError("page record: bad value");
    return static_cast<uint32_t>(v);
  }
  float f32() {
    float v;
    raw(&v, 4);
    return v;
  }
  uint32_t u32() {
    uint32_t v;
    raw(&v, 4);
    return v;
  }
  void raw(void* p, size_t n) {
    need(n);
    if (n == 0) return;  // p may be the null data() of an empty vector
    std::memcpy(p, in_.data() + pos_, n);
    pos_ += n;
  }
  std::string str() {
    const size_t n = count();
    std::string s(in_.substr(pos_, n));
    pos_ += n;
    return s;
  }
  RectF rect() {
    RectF r;
    r.x = f32(); r.y = f32(); r.w = f32(); r.h = f32();
    return r;
  }
  template <typename E>
  E enumOf(uint8_t max) {
    const uint8_t v = u8();
    if (v > max) throw PageCodecError("page record: bad enumeration");
    return static_cast<E>(v);
  }
  Pen pen() {
    Pen p;
    p.color = u32();
    p.width = f32();
    p.style = enumOf<PenStyle>(static_cast<uint8_t>(PenStyle::Double));
    return p;
  }
  TextFont font() {
    TextFont f;
    const uint64_t face = var();
    if (face > 0xFFFF) throw PageCodecError("page record: bad face");
    f.face = static_cast<FaceId>(face);
    f.sizePx = f32();
    f.color = u32();
    const uint8_t b = u8();
    f.underline = b & 1;
    f.strikeOut = b & 2;
    return f;
  }
  TextFormat format() {
    TextFormat t;
    t.font = font();
    t.hAlign = enumOf<HAlign>(static_cast<uint8_t>(HAlign::Block));
    t.vAlign = enumOf<VAlign>(static_cast<uint8_t>(VAlign::Bottom));
    const uint8_t b = u8();
    t.wordWrap = b & 1; t.wordBreak = b & 2; t.allowHtml = b & 4; t.underlines = b & 8; t.clip = b & 16;
    t.gapX = f32(); t.gapY = f32(); t.lineSpacing = f32(); t.charSpacing = f32(); t.paragraphGap = f32();
    t.rotation = static_cast<int16_t>(svar());
    return t;
  }
  bool atEnd() const { return pos_ == in_.size(); }

 private:
  void need(size_t n) {
    if (in_.size() - pos_ < n) throw PageCodecError("page record: truncated");
  }
  std::string_view in_;
  size_t pos_ = 0;
};

enum Tag : uint8_t { kText = 1, kRect, kLine, kShape, kPicture };

}  // namespace

void encodePage(const PreparedPage& p, std::string& out) {
  out.clear();
  Writer w(out);
  w.u8(kVersion);
  w.f32(p.widthMm);
  w.f32(p.heightMm);
  w.u8(static_cast<uint8_t>(p.orientation));
  w.svar(p.paperCode);
  w.var(p.objects.size());
  for (const PageObject& o : p.objects) {
    if (const auto* t = std::get_if<TextItem>(&o)) {
      w.u8(kText);
      w.rect(t->box);
      w.var(t->runStart); w.var(t->runCount); w.var(t->textStart); w.var(t->textLength);
      w.font(t->font);
      w.u8(static_cast<uint8_t>(t->hAlign));
      w.u8(static_cast<uint8_t>(t->vAlign));
      w.svar(t->rotation);
      w.u8(t->clip ? 1 : 0);
      w.svar(t->band);
    } else if (const auto* r = std::get_if<RectItem>(&o)) {
      w.u8(kRect);
      w.rect(r->rect);
      w.u32(r->color);
    } else if (const auto* l = std::get_if<LineItem>(&o)) {
      w.u8(kLine);
      w.f32(l->x1); w.f32(l->y1); w.f32(l->x2); w.f32(l->y2);
      w.pen(l->pen);
    } else if (const auto* s = std::get_if<ShapeItem>(&o)) {
      w.u8(kShape);
      w.rect(s->rect);
      w.u8(static_cast<uint8_t>(s->kind));
      w.pen(s->pen);
      w.u32(s->brush);
      w.f32(s->radius);
    } else if (const auto* pic = std::get_if<PictureItem>(&o)) {
      w.u8(kPicture);
      w.rect(pic->dest);
      w.rect(pic->source);
      w.var(pic->picture);
    }
  }
  w.var(p.runs.size());
  for (const GlyphRun& r : p.runs) {
    w.var(r.face); w.u8(r.flags); w.u32(r.color); w.f32(r.sizePx); w.f32(r.baseline); w.f32(r.width);
    w.var(r.glyphStart); w.var(r.glyphCount); w.var(r.textStart); w.var(r.textLength);
  }
  w.var(p.glyphs.size());
  w.raw(p.glyphs.data(), p.glyphs.size() * sizeof(uint16_t));
  w.raw(p.glyphX.data(), p.glyphX.size() * sizeof(float));  // same count as glyphs
  w.str(p.strings);
  w.var(p.deferred.size());
  for (const DeferredText& d : p.deferred) {
    w.rect(d.box);
    w.format(d.format);
    w.str(d.text);
    w.svar(d.band);
  }
  w.var(p.outline.size());
  for (const OutlineEntry& e : p.outline) {
    w.str(e.text);
    w.svar(e.level);
    w.f32(e.y);
  }
}

PreparedPage decodePage(std::string_view bytes) {
  Reader r(bytes);
  if (r.u8() != kVersion) throw PageCodecError("page record: unknown version");
  PreparedPage p;
  p.widthMm = r.f32();
  p.heightMm = r.f32();
  p.orientation = r.enumOf<Orientation>(1);
  p.paperCode = static_cast<int>(r.svar());
  const size_t objects = r.count(2);
  p.objects.reserve(objects);
  for (size_t i = 0; i < objects; ++i) {
    switch (r.u8()) {
      case kText: {
        TextItem t;
        t.box = r.rect();
        t.runStart = r.u32v(); t.runCount = r.u32v(); t.textStart = r.u32v(); t.textLength = r.u32v();
        t.font = r.font();
        t.hAlign = r.enumOf<HAlign>(static_cast<uint8_t>(HAlign::Block));
        t.vAlign = r.enumOf<VAlign>(static_cast<uint8_t>(VAlign::Bottom));
        t.rotation = static_cast<int16_t>(r.svar());
        t.clip = r.u8() != 0;
        t.band = static_cast<int32_t>(r.svar());
        p.objects.emplace_back(t);
        break;
      }
      case kRect: {
        RectItem it;
        it.rect = r.rect();
        it.color = r.u32();
        p.objects.emplace_back(it);
        break;
      }
      case kLine: {
        LineItem l;
        l.x1 = r.f32(); l.y1 = r.f32(); l.x2 = r.f32(); l.y2 = r.f32();
        l.pen = r.pen();
        p.objects.emplace_back(l);
        break;
      }
      case kShape: {
        ShapeItem s;
        s.rect = r.rect();
        s.kind = r.enumOf<ShapeType>(static_cast<uint8_t>(ShapeType::Diamond));
        s.pen = r.pen();
        s.brush = r.u32();
        s.radius = r.f32();
        p.objects.emplace_back(s);
        break;
      }
      case kPicture: {
        PictureItem pic;
        pic.dest = r.rect();
        pic.source = r.rect();
        pic.picture = r.u32v();
        p.objects.emplace_back(pic);
        break;
      }
      default:
        throw PageCodecError("page record: unknown object");
    }
  }
  const size_t runs = r.count(20);
  p.runs.resize(runs);
  for (GlyphRun& g : p.runs) {
    const uint64_t face = r.var();
    if (face > 0xFFFF) throw PageCodecError("page record: bad face");
    g.face = static_cast<FaceId>(face);
    g.flags = r.u8(); g.color = r.u32(); g.sizePx = r.f32(); g.baseline = r.f32(); g.width = r.f32();
    g.glyphStart = r.u32v(); g.glyphCount = r.u32v(); g.textStart = r.u32v(); g.textLength = r.u32v();
  }
  const size_t glyphs = r.count(6);
  p.glyphs.resize(glyphs);
  p.glyphX.resize(glyphs);
  r.raw(p.glyphs.data(), glyphs * sizeof(uint16_t));
  r.raw(p.glyphX.data(), glyphs * sizeof(float));
  p.strings = r.str();
  const size_t deferred = r.count(8);
  p.deferred.resize(deferred);
  for (DeferredText& d : p.deferred) {
    d.box = r.rect();
    d.format = r.format();
    d.text = r.str();
    d.band = static_cast<int32_t>(r.svar());
  }
  const size_t outline = r.count(6);
  p.outline.resize(outline);
  for (OutlineEntry& e : p.outline) {
    e.text = r.str();
    e.level = static_cast<int>(r.svar());
    e.y = r.f32();
  }
  if (!r.atEnd()) throw PageCodecError("page record: trailing bytes");

  // Every index must stay inside the page's own pools, so outputs may trust them.
  for (const GlyphRun& g : p.runs) {
    if (uint64_t{g.glyphStart} + g.glyphCount > glyphs || uint64_t{g.textStart} + g.textLength > p.strings.size()) {
      throw PageCodecError("page record: run out of range");
    }
  }
  for (const PageObject& o : p.objects) {
    if (const auto* t = std::get_if<TextItem>(&o)) {
      if (uint64_t{t->runStart} + t->runCount > runs || uint64_t{t->textStart} + t->textLength > p.strings.size()) {
        throw PageCodecError("page record: text out of range");
      }
    }
  }
  return p;
}

PageCacheFile::PageCacheFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string base = (dir && *dir) ? dir : "/tmp";
  fd_ = ::open(base.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // Filesystems without O_TMPFILE: a named file removed at once.
    std::string tmpl = base + "/ventor-pages-XXXXXX";
    fd_ = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(tmpl.c_str());
  }
  if (fd_ < 0) throw std::runtime_error(std::string("Nelze vytvořit dočasný soubor stránek: ") + util::SystemErrorText(errno));
}

PageCacheFile::~PageCacheFile() {
  if (fd_ >= 0) ::close(fd_);
}

uint64_t PageCacheFile::append(std::string_view bytes) {
  const uint64_t at = end_;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
    if (w < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("Nelze zapsat dočasný soubor stránek: ") + util::SystemErrorText(errno));
    }
    done += static_cast<size_t>(w);
  }
  end_ += bytes.size();
  return at;
}

std::string PageCacheFile::read(uint64_t offset, uint32_t length) const {
  std::string s(length, '\0');
  size_t done = 0;
  while (done < length) {
    const ssize_t r = ::pread(fd_, s.data() + done, length - done, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) throw std::runtime_error(std::string("Nelze číst dočasný soubor stránek: ") + util::SystemErrorText(errno));
    done += static_cast<size_t>(r);
  }
  return s;
}

}  // namespace ventor::report
