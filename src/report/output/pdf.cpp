/*
 * Writes a report as a PDF file while pages are still arriving. begin() writes the header and
 * reserves objects 1 to 4 (catalog, page tree, information, resources). addPage() registers each
 * page's fonts and pictures on the calling thread, writes its page dictionary at once, and hands
 * its content stream to a worker pool; finished streams are written back in page order. finish()
 * writes the page-count texts, font subsets, shared resources, page tree, outline, catalog,
 * information, cross-reference table and trailer, then commits the file or passes it on for
 * encryption. Object numbers are handed out in call order, and each object's byte offset is
 * recorded when it is written, so a numbered object may be written later than objects after it.
 */
#include "report/output/pdf.h"

#include <hb-subset.h>
#include <hb.h>
#include <libdeflate.h>

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "report/output/engine_version.h"
#include "report/output/pdf_encrypt.h"
#include "report/pages/strokes.h"
#include "report/text/fonts.h"
#include "util/text_file.h"
#include "util/utf8.h"

namespace ventor::report {

namespace {

// Pixels at 96 per inch to points at 72; the page matrix in buildContent uses the same 0.75.
constexpr float kPxToPt = 72.0f / 96.0f;
// Page streams being built at once: enough to keep 8 workers busy, and only so many pages held.
constexpr size_t kPagesInFlight = 16;

// A number with at most `precision` decimals, without trailing zeros: the page streams write
// millions of them, so this avoids floating-point formatting.
void num(std::string& out, double v, int precision = 2) {
  // Powers of ten indexed by the clamped precision, 0 to 6.
  static constexpr int64_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  precision = std::clamp(precision, 0, 6);
  // scaled is the value in units of the last kept decimal: 3.14159 at precision 2 gives 314.159.
  const double scaled = v * static_cast<double>(kScale[precision]);
  if (!(std::fabs(scaled) < 9.0e15)) {  // huge or not a number: never in a page, but stay valid
    out += std::isfinite(v) ? std::to_string(static_cast<int64_t>(std::clamp(v, -9.0e15, 9.0e15))) : "0";
    return;
  }
  // Rounded to the nearest unit; below 9e15 this fits int64 exactly. A value that rounds to zero,
  // such as -0.004 at precision 2, is written as 0, never as -0.
  int64_t n = std::llround(scaled);
  if (n == 0) {
    out += '0';
    return;
  }
  if (n < 0) {
    out += '-';
    n = -n;
  }
  char buf[24];
  // Integer part first: 314 / 100 gives 3.
  auto res = std::to_chars(buf, buf + sizeof buf, n / kScale[precision]);
  out.append(buf, res.ptr);
  // The fraction drops its trailing zeros along with digits: 2.5 at precision 3 has frac 500,
  // which becomes 5 with one digit, so 2.5 is written.
  int64_t frac = n % kScale[precision];
  if (frac == 0) return;
  int digits = precision;
  while (frac % 10 == 0) {
    frac /= 10;
    --digits;
  }
  out += '.';
  char fb[8];
  // Digits are filled from the right, so the fraction's leading zeros remain: 0.05 at precision 2
  // has frac 5 with two digits and gives 05.
  for (int k = digits - 1; k >= 0; --k) {
    fb[k] = static_cast<char>('0' + frac % 10);
    frac /= 10;
  }
  out.append(fb, static_cast<size_t>(digits));
}

// Writes the low 16 bits of v as four uppercase hex digits at p, with no terminator; higher bits
// are ignored.
void hex4At(char* p, unsigned v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  p[0] = kHex[(v >> 12) & 15];
  p[1] = kHex[(v >> 8) & 15];
  p[2] = kHex[(v >> 4) & 15];
  p[3] = kHex[v & 15];
}

void hex4(std::string& out, unsigned v) {
  char h[4];
  hex4At(h, v);
  out.append(h, 4);
}

// Sets the stroking (RG) or filling (rg) colour from the red, green and blue bytes of c, each
// scaled to 0..1 with three decimals; the top byte is not read. 0x00FF8000 gives 1 0.502 0.
void color(std::string& out, Argb c, bool stroke) {
  num(out, ((c >> 16) & 0xFF) / 255.0, 3);
  out += ' ';
  num(out, ((c >> 8) & 0xFF) / 255.0, 3);
  out += ' ';
  num(out, (c & 0xFF) / 255.0, 3);
  out += stroke ? " RG\n" : " rg\n";
}

// A PDF text string: UTF-16BE with its byte order mark, in hex.
std::string pdfText(std::string_view utf8) {
  // The FEFF byte order mark marks the hex string as UTF-16BE.
  std::string out = "<FEFF";
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = util::DecodeUtf8(utf8, i);
    // Code points above the BMP become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, which
    // gives D83D and then DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      hex4(out, 0xD800 + static_cast<unsigned>(c >> 10));
      hex4(out, 0xDC00 + static_cast<unsigned>(c & 0x3FF));
    } else {
      hex4(out, static_cast<unsigned>(c));
    }
  }
  out += '>';
  return out;
}

// Page streams are many and small, and each worker compresses its own: libdeflate's whole-buffer
// compressor does it in about two thirds of zlib's time at a smaller size. The compressor's
// tables are large, so each thread keeps one for the level it last used.
std::string deflate(std::string_view in, int level) {
  // The destructor frees the thread's compressor when the thread ends.
  struct Compressor {
    libdeflate_compressor* c = nullptr;
    int level = 0;
    ~Compressor() { libdeflate_free_compressor(c); }
  };
  static thread_local Compressor comp;
  // A new compressor is made only when the level changes. libdeflate receives the level clamped to
  // 1..12, but the unclamped value is stored for the comparison.
  if (!comp.c || comp.level != level) {
    libdeflate_free_compressor(comp.c);
    comp.c = libdeflate_alloc_compressor(std::clamp(level, 1, 12));
    comp.level = level;
    if (!comp.c) throw std::runtime_error("Nelze komprimovat data PDF");
  }
  // The buffer is sized to the worst case the compressor reports and then trimmed; a result of
  // zero means the data did not fit, and that counts as failure.
  std::string out(libdeflate_zlib_compress_bound(comp.c, in.size()), '\0');
  const size_t size = libdeflate_zlib_compress(comp.c, in.data(), in.size(), out.data(), out.size());
  if (size == 0) throw std::runtime_error("Nelze komprimovat data PDF");
  out.resize(size);
  return out;
}

// A small fixed pool of threads for page streams.
class WorkerPool {
 public:
  // Starts n threads, each running the queue loop. With n zero or less, no thread starts and
  // submit runs each task at once on the caller.
  explicit WorkerPool(int n) {
    for (int i = 0; i < n; ++i) threads_.emplace_back([this] { run(); });
  }
  // stop is set under the lock so that a waiting worker cannot miss it, then all workers are
  // woken. Workers empty the queue before they return, so the destructor waits for every task
  // already submitted.
  ~WorkerPool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
  }
  template <typename F>
  std::future<std::string> submit(F f) {
    // The packaged task is held by shared_ptr because std::function needs a copyable callable; the
    // future carries the task's string or its exception.
    auto task = std::make_shared<std::packaged_task<std::string()>>(std::move(f));
    auto fut = task->get_future();
    if (threads_.empty()) {
      (*task)();
      return fut;
    }
    {
      std::lock_guard lock(mutex_);
      queue_.emplace_back([task] { (*task)(); });
    }
    cv_.notify_one();
    return fut;
  }
  size_t size() const { return threads_.size(); }

 private:
  void run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        // A worker wakes on stop or on work, and returns only when stop is set and the queue is
        // empty, so queued jobs still run after stop.
        cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      // The job runs outside the lock so that other workers can take jobs meanwhile.
      job();
    }
  }
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  bool stop_ = false;
};

// JPEG frame header: size and number of components; false when not found.
bool jpegInfo(std::string_view d, int& w, int& h, int& comps) {
  // Starts after the two-byte start-of-image marker and walks the marker segments. Each segment's
  // length counts its own two length bytes, so the next marker is at i + 2 + len.
  size_t i = 2;
  while (i + 9 < d.size()) {
    // Any byte other than a marker byte here means the data cannot be walked as JPEG.
    if (static_cast<unsigned char>(d[i]) != 0xFF) return false;
    const auto marker = static_cast<unsigned char>(d[i + 1]);
    // Fill bytes 0xFF before a marker are skipped one at a time.
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    const size_t len = (static_cast<unsigned char>(d[i + 2]) << 8) | static_cast<unsigned char>(d[i + 3]);
    // Start-of-frame markers C0 to CF, leaving out C4, C8 and CC, which are other segments in that
    // range. The frame header has the sample precision at i+4, then the height, the width and the
    // component count.
    if ((marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC5 && marker <= 0xC7) || (marker >= 0xC9 && marker <= 0xCB) ||
        (marker >= 0xCD && marker <= 0xCF)) {
      h = (static_cast<unsigned char>(d[i + 5]) << 8) | static_cast<unsigned char>(d[i + 6]);
      w = (static_cast<unsigned char>(d[i + 7]) << 8) | static_cast<unsigned char>(d[i + 8]);
      comps = static_cast<unsigned char>(d[i + 9]);
      return w > 0 && h > 0;
    }
    // A length under 2 would not advance the walk.
    if (len < 2) return false;
    i += 2 + len;
  }
  return false;
}

}  // namespace

// All of the writer's state lives on the calling thread; only content building runs elsewhere,
// reading what addPage lists.
class PdfWriter::Impl {
 public:
  // The thread count comes from the options. Zero or less picks one less than the hardware
  // threads, and at least 1: 8 hardware threads give 7 workers, and an unknown count (0) gives 1.
  Impl(std::string path, PdfOptions options) : path_(std::move(path)), opt_(std::move(options)) {
    int n = opt_.threads;
    // The fill on the calling thread sets the pace; it keeps a core of its own, and the
    // workers, which need less time than the fill, keep up on the others.
    if (n <= 0) n = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()) - 1);
    pool_ = std::make_unique<WorkerPool>(n);
    // No face has a font resource yet.
    fontRes_.fill(0);
  }

  // Must be called first. It opens the output and reserves objects 1 to 4, whose numbers later
  // dictionaries use directly (/Parent 2 0 R, /Resources 4 0 R, /Root 1 0 R, /Info 3 0 R).
  void begin(const ReportInfo& info) {
    info_ = info;
    if (opt_.title.empty()) opt_.title = info.title;
    // With protection the plain file is only a step: qpdf reads it from its temporary name
    // and it is removed without ever being renamed.
    file_ = std::make_unique<util::AtomicFile>(path_);
    // The high bytes on the second line mark the file as binary for tools that check.
    out("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    for (int i = 0; i < 4; ++i) newObj();  // catalog, page tree, information, resources
  }

  // Registers the page's fonts and pictures, writes its dictionary and queues its content stream;
  // throws if begin() was not called.
  void addPage(std::shared_ptr<const PreparedPage> page) {
    if (!file_) throw std::logic_error("PdfWriter::begin was not called");
    PageJob job;
    job.page = page;
    // Fonts and pictures get their resource names here, in page order.
    for (const GlyphRun& r : page->runs) useGlyphs(*page, r);
    for (const PageObject& o : page->objects) {
      if (const auto* p = std::get_if<PictureItem>(&o)) job.pictures.emplace_back(p->picture, pictureRes(p->picture));
    }
    // Millimetres to points: an A4 height of 297 mm gives 841.89.
    job.pageHeightPt = page->heightMm * 72.0f / 25.4f;
    // Each page takes its objects in a fixed order: page, content, then a deferred stream when it
    // has page-count texts. Pictures that appear for the first time were written above and took
    // their numbers first.
    const uint32_t pageObj = newObj();
    const uint32_t contentObj = newObj();
    uint32_t deferredObj = 0;
    if (!page->deferred.empty()) {
      deferredObj = newObj();
      // Only the deferred texts are kept, not the page: memory stays bounded while streaming.
      deferred_.push_back({page->widthMm, page->heightMm, page->deferred, deferredObj});
    }
    pageObjs_.push_back(pageObj);
    // Outline entries keep the page object and page height so that finish() can write their
    // destinations.
    for (const OutlineEntry& e : page->outline) outline_.push_back({e.text, e.level, e.y, pageObj, job.pageHeightPt});

    // The page dictionary can go out now: its streams are referenced before they exist.
    std::string d;
    // Every page shares parent 2 and resources object 4.
    d += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    num(d, page->widthMm * 72.0 / 25.4);
    d += ' ';
    num(d, page->heightMm * 72.0 / 25.4);
    d += "] /Resources 4 0 R /Contents ";
    // With deferred texts the page has two content streams, drawn in order, so the deferred texts
    // lie on top.
    if (deferredObj) {
      d += '[' + std::to_string(contentObj) + " 0 R " + std::to_string(deferredObj) + " 0 R]";
    } else {
      d += std::to_string(contentObj) + " 0 R";
    }
    d += " >>";
    writeObj(pageObj, d);

    job.contentObj = contentObj;
    // A page job runs on a worker while the writer takes further pages, so it reads only what
    // nobody changes any more: its page (shared and const), the pictures' resource numbers
    // copied into the job, the /F numbers of its page's faces (set above, before the job is
    // queued, and never written again: later pages only set the entries of new faces), the
    // faces themselves (immutable once created), the picture store (thread-safe) and the
    // options (fixed since begin()). It writes nothing of the writer's; its stream comes
    // back through its future and the writer writes the streams in page order.
    auto* self = this;
    // self is captured as a pointer and job by value; pending_ keeps the content object number
    // with the future.
    pending_.push_back({contentObj, pool_->submit([self, job] {
                          std::string content;
                          self->buildContent(*job.page, job.pictures, job.pageHeightPt, content);
                          return self->opt_.compress ? deflate(content, self->opt_.compressionLevel) : content;
                        })});
    // Keep a few pages in flight and write the finished ones in order. The window is the same
    // for any number of workers, so that the objects stand in the same order in the file.
    while (pending_.size() > kPagesInFlight) writeFrontPending();
  }

  void abort() {
    // Streams still being built are dropped as they come; the temporary file goes and the
    // target keeps what it had.
    pending_.clear();
    // The outline, page list and font table are kept; a later finish() throws because file_ is
    // empty.
    deferred_.clear();
    file_.reset();
  }

  // totalPages fills the page-count texts, so every page must have been added. The order matters:
  // pending streams first, then deferred texts, whose glyphs may add fonts or glyphs, then the
  // fonts, and only then the resources dictionary, which needs each font's Type0 object number.
  void finish(int totalPages) {
    if (!file_) throw std::logic_error("PdfWriter::begin was not called");
    while (!pending_.empty()) writeFrontPending();

    // Page-count texts: one small stream per page that has them.
    for (auto& d : deferred_) {
      // A throwaway page holds only the deferred texts and the page size; resolveDeferred turns
      // them into runs for totalPages.
      PreparedPage extra;
      extra.widthMm = d.widthMm;
      extra.heightMm = d.heightMm;
      extra.deferred = std::move(d.texts);
      extra.resolveDeferred(totalPages);
      // These glyphs join the font subsets written below.
      for (const GlyphRun& r : extra.runs) useGlyphs(extra, r);
      std::string content;
      // The picture list is empty because only the texts are drawn here.
      buildContent(extra, {}, d.heightMm * 72.0f / 25.4f, content);
      writeStream(d.obj, "", opt_.compress ? deflate(content, opt_.compressionLevel) : content, opt_.compress);
    }
    deferred_.clear();

    writeFonts();

    // Resources shared by every page: each font as /F<n> and each readable picture as /Im<id+1>.
    std::string res = "<< /ProcSet [/PDF /Text /ImageB /ImageC]";
    if (!fonts_.empty()) {
      res += " /Font <<";
      for (const FontUse& f : fonts_) res += " /F" + std::to_string(f.res) + ' ' + std::to_string(f.type0Obj) + " 0 R";
      res += " >>";
    }
    if (!imageObjs_.empty()) {
      res += " /XObject <<";
      for (const auto& [id, obj] : imageObjs_) {
        // Unreadable pictures (object 0) are left out; no page names them, because pictureRes gave
        // them 0 and emitPicture skips those.
        if (obj) res += " /Im" + std::to_string(id + 1) + ' ' + std::to_string(obj) + " 0 R";
      }
      res += " >>";
    }
    res += " >>";
    writeObj(4, res);

    std::string kids = "<< /Type /Pages /Kids [";
    // Kids are listed in the order the pages were added.
    for (uint32_t p : pageObjs_) kids += std::to_string(p) + " 0 R ";
    kids += "] /Count " + std::to_string(pageObjs_.size()) + " >>";
    writeObj(2, kids);

    // An outline is written only when one is asked for and there are entries.
    const uint32_t outlineObj = (opt_.outline && !outline_.empty()) ? writeOutline() : 0;
    std::string cat = "<< /Type /Catalog /Pages 2 0 R";
    if (outlineObj) cat += " /Outlines " + std::to_string(outlineObj) + " 0 R /PageMode /UseOutlines";
    cat += " >>";
    writeObj(1, cat);

    // The PDF date is taken from local time and has no time-zone part.
    std::string info = "<< /Producer " + pdfText(kEngineVersion) + " /CreationDate (" + pdfDate() + ")";
    if (!opt_.title.empty()) info += " /Title " + pdfText(opt_.title);
    if (!opt_.author.empty()) info += " /Author " + pdfText(opt_.author);
    if (!opt_.subject.empty()) info += " /Subject " + pdfText(opt_.subject);
    if (!opt_.creator.empty()) info += " /Creator " + pdfText(opt_.creator);
    info += " >>";
    writeObj(3, info);

    // The cross-reference table starts here, and startxref points at it.
    const uint64_t xref = pos_;
    // Entry 0 heads the free list. Each object then gets a 20-byte line with its ten-digit offset,
    // in object-number order.
    std::string x = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    char line[24];
    for (uint64_t off : offsets_) {
      std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(off));
      x += line;
    }
    std::string id = opt_.documentId;
    // A given document id is used only when it is 32 uppercase hex digits; otherwise two random
    // 64-bit values make one. The same id fills both slots of /ID.
    if (id.size() != 32 || id.find_first_not_of("0123456789ABCDEF") != std::string::npos) {
      id.clear();
      std::mt19937_64 rng{std::random_device{}()};
      for (int i = 0; i < 2; ++i) {
        char h[20];
        std::snprintf(h, sizeof h, "%016llX", static_cast<unsigned long long>(rng()));
        id += h;
      }
    }
    x += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root 1 0 R /Info 3 0 R /ID [<" + id + "> <" + id +
         ">] >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    // flush writes the rest of the buffer, so the trailer is in the file before it is committed or
    // read for encryption.
    out(x);
    flush();

    // With encryption, protectPdf writes the target from the temporary file; without it, the
    // temporary file is committed to the target.
    if (opt_.encrypted()) {
      auto plain = std::move(file_);  // removed when it goes out of scope
      protectPdf(plain->tempPath(), path_, opt_);
    } else {
      file_->commit(true);
      file_.reset();
    }
  }

 private:
  // Everything a worker needs to build one content stream, copied into the task.
  struct PageJob {
    std::shared_ptr<const PreparedPage> page;
    std::vector<std::pair<uint32_t, uint32_t>> pictures;  // picture id -> XObject resource number
    float pageHeightPt = 0;
    uint32_t contentObj = 0;
  };
  // One embedded font: its face, its /F number (its index in fonts_ plus one), the glyph ids seen,
  // and the Type0 object set by writeFonts.
  struct FontUse {
    FaceId face;
    int res;
    std::vector<uint8_t> used;  // per glyph id
    uint32_t type0Obj = 0;
  };
  // A page's page-count texts with the page size, kept until finish().
  struct DeferredPage {
    float widthMm, heightMm;
    std::vector<DeferredText> texts;
    uint32_t obj;
  };
  // One bookmark. y is in page pixels from the top and becomes points from the bottom when
  // written.
  struct OutlineItem {
    std::string text;
    int level;
    float y;
    uint32_t pageObj;
    float pageHeightPt;
  };

  // --- file output ---------------------------------------------------------------------

  void out(std::string_view s) {
    // pos_ counts every byte ever output, buffered or not, so it is the offset of the next byte.
    // The size limit is checked against it on each append, and the buffer goes to the file once it
    // exceeds 1 MiB.
    buf_.append(s);
    pos_ += s.size();
    checkOutputSize(pos_, opt_.maxBytes);
    if (buf_.size() > (1u << 20)) flush();
  }
  void flush() {
    file_->write(buf_);
    buf_.clear();
  }
  // Object numbers start at 1 and equal the offsets_ index plus one; the offset stays 0 until
  // writeObj or writeStream records it.
  uint32_t newObj() {
    offsets_.push_back(0);
    return static_cast<uint32_t>(offsets_.size());
  }
  void writeObj(uint32_t id, std::string_view body) {
    offsets_[id - 1] = pos_;
    out(std::to_string(id) + " 0 obj\n");
    out(body);
    out("\nendobj\n");
  }
  // /Length is the size of data as stored, compressed or not; dict adds entries to the same
  // dictionary.
  void writeStream(uint32_t id, std::string_view dict, std::string_view data, bool flate) {
    offsets_[id - 1] = pos_;
    std::string head = std::to_string(id) + " 0 obj\n<< /Length " + std::to_string(data.size());
    if (flate) head += " /Filter /FlateDecode";
    head += ' ';
    head += dict;
    head += " >>\nstream\n";
    out(head);
    out(data);
    out("\nendstream\nendobj\n");
  }
  // Blocks until the front page's stream is built; an exception thrown by the worker comes out
  // here from get().
  void writeFrontPending() {
    auto [obj, fut] = std::move(pending_.front());
    pending_.pop_front();
    writeStream(obj, "", fut.get(), opt_.compress);
  }
  // A set creationTime gives the same date on every run; otherwise the current time is used.
  std::string pdfDate() const {
    const std::time_t t = opt_.creationTime ? static_cast<std::time_t>(*opt_.creationTime) : std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[32];
    std::strftime(b, sizeof b, "D:%Y%m%d%H%M%S", &tm);
    return b;
  }

  // --- fonts ---------------------------------------------------------------------------

  void useGlyphs(const PreparedPage& page, const GlyphRun& r) {
    if (r.face >= fontRes_.size()) return;
    int& res = fontRes_[r.face];
    if (res == 0) {
      const FontFace& f = FontRegistry::instance().face(r.face);
      // The new entry's res is fonts_.size() + 1 before the push, so fonts_[res - 1] is always
      // this entry.
      fonts_.push_back({r.face, static_cast<int>(fonts_.size()) + 1, std::vector<uint8_t>(static_cast<size_t>(f.glyphCount()), 0), 0});
      res = fonts_.back().res;
    }
    auto& used = fonts_[static_cast<size_t>(res - 1)].used;
    for (uint32_t i = 0; i < r.glyphCount; ++i) {
      const uint16_t g = page.glyphs[r.glyphStart + i];
      if (g < used.size()) used[g] = 1;
    }
  }

  // For each used font, writes a subset font program, its descriptor, a CIDFontType2 font with
  // widths, a ToUnicode map, and the Type0 font that the pages name. All of these objects are
  // numbered here, after the pages.
  void writeFonts() {
    FontRegistry& reg = FontRegistry::instance();
    for (FontUse& fu : fonts_) {
      const FontFace& face = reg.face(fu.face);
      // PDF glyph space has 1000 units per em: with 2048 units per em, k is about 0.488.
      const float k = 1000.0f / static_cast<float>(face.unitsPerEm());
      // A tag unique to this font in this file.
      std::string tag;
      // Six capital letters and a plus sign, the form PDF gives subset font names, taken from the
      // /F number and face id by repeated division by 26.
      unsigned v = static_cast<unsigned>(fu.res) * 2654435761u ^ face.id();
      for (int i = 0; i < 6; ++i, v /= 26) tag += static_cast<char>('A' + v % 26);
      const std::string name = tag + '+' + face.postScriptName() + (face.syntheticBold() ? ",Bold" : "") +
                               (face.syntheticItalic() ? ",Italic" : "");

      hb_subset_input_t* input = hb_subset_input_create_or_fail();
      if (!input) throw std::runtime_error("Nelze vytvořit podmnožinu písma");
      hb_set_t* glyphs = hb_subset_input_glyph_set(input);
      // Glyph 0 is always included.
      hb_set_add(glyphs, 0);
      for (size_t g = 0; g < fu.used.size(); ++g) {
        if (fu.used[g]) hb_set_add(glyphs, static_cast<hb_codepoint_t>(g));
      }
      // Glyph ids are kept as they are, so the ids in the content streams and in /W still name the
      // same glyphs under /CIDToGIDMap /Identity. Hinting is dropped.
      hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
      hb_face_t* sub = hb_subset_or_fail(face.hbFace(), input);
      hb_subset_input_destroy(input);
      std::string fontData;
      if (sub) {
        hb_blob_t* blob = hb_face_reference_blob(sub);
        unsigned len = 0;
        const char* d = hb_blob_get_data(blob, &len);
        fontData.assign(d, len);
        hb_blob_destroy(blob);
        hb_face_destroy(sub);
      }
      if (fontData.empty()) fontData = face.data();  // the whole font rather than none

      const uint32_t fileObj = newObj();
      // /Length1 is the uncompressed size of the font.
      writeStream(fileObj, "/Length1 " + std::to_string(fontData.size()),
                  opt_.compress ? deflate(fontData, opt_.compressionLevel) : fontData, opt_.compress);

      // The fallback box comes from the face's metrics. The font's head table, when it has at
      // least 44 bytes, gives xMin, yMin, xMax and yMax as signed 16-bit values at bytes 36 to 43.
      int bbox[4] = {0, -face.winDescent(), face.unitsPerEm(), face.winAscent()};
      if (hb_blob_t* head = hb_face_reference_table(face.hbFace(), HB_TAG('h', 'e', 'a', 'd'))) {
        unsigned len = 0;
        const auto* h = reinterpret_cast<const unsigned char*>(hb_blob_get_data(head, &len));
        if (len >= 44) {
          for (int i = 0; i < 4; ++i) bbox[i] = static_cast<int16_t>((h[36 + 2 * i] << 8) | h[37 + 2 * i]);
        }
        hb_blob_destroy(head);
      }
      const uint32_t descObj = newObj();
      // Flag 32 marks a non-symbolic font, and 64 adds italic.
      std::string desc = "<< /Type /FontDescriptor /FontName /" + name + " /Flags " +
                         std::to_string(32 + (face.italic() ? 64 : 0)) + " /FontBBox [";
      for (int i = 0; i < 4; ++i) {
        num(desc, bbox[i] * k, 0);
        desc += i < 3 ? " " : "";
      }
      desc += "] /ItalicAngle " + std::string(face.italic() ? "-12" : "0") + " /Ascent ";
      num(desc, face.winAscent() * k, 0);
      desc += " /Descent ";
      num(desc, -face.winDescent() * k, 0);
      desc += " /CapHeight ";
      num(desc, face.capHeight() * k, 0);
      desc += " /StemV " + std::string(face.bold() ? "120" : "80") + " /FontFile2 " + std::to_string(fileObj) + " 0 R >>";
      writeObj(descObj, desc);

      // Widths of the glyphs used, in runs of consecutive ids.
      std::string w = "[";
      // Example: used ids 3, 4, 5 and 9 give [3 [w3 w4 w5 ] 9 [w9 ] ]. Widths have three decimals,
      // the same rounding emitText assumes for its pen.
      for (size_t g = 0; g < fu.used.size();) {
        if (!fu.used[g]) {
          ++g;
          continue;
        }
        w += std::to_string(g) + " [";
        while (g < fu.used.size() && fu.used[g]) {
          num(w, face.advance(static_cast<uint16_t>(g)) * k, 3);
          w += ' ';
          ++g;
        }
        w += "] ";
      }
      w += ']';
      const uint32_t cidObj = newObj();
      // With Identity-H each two-byte code in the text is a CID, and with /CIDToGIDMap /Identity
      // each CID is a glyph id.
      writeObj(cidObj, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                           " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                           std::to_string(descObj) + " 0 R /DW 1000 /W " + w + " /CIDToGIDMap /Identity >>");

      const uint32_t toUnicodeObj = newObj();
      const std::string cmap = toUnicode(face, fu.used);
      writeStream(toUnicodeObj, "", opt_.compress ? deflate(cmap, opt_.compressionLevel) : cmap, opt_.compress);

      fu.type0Obj = newObj();
      writeObj(fu.type0Obj, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [" +
                                std::to_string(cidObj) + " 0 R] /ToUnicode " + std::to_string(toUnicodeObj) + " 0 R >>");
    }
  }

  // Maps each used glyph except 0 to the code point the face gives it. Glyphs for which the face
  // returns 0 stay unmapped, so their text cannot be extracted.
  static std::string toUnicode(const FontFace& face, const std::vector<uint8_t>& used) {
    std::vector<std::pair<uint16_t, char32_t>> map;
    for (size_t g = 1; g < used.size(); ++g) {
      if (!used[g]) continue;
      if (char32_t cp = face.codePointOf(static_cast<uint16_t>(g))) map.emplace_back(static_cast<uint16_t>(g), cp);
    }
    std::string s =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A bfchar block holds at most 100 entries: 250 entries give blocks of 100, 100 and 50.
    for (size_t i = 0; i < map.size(); i += 100) {
      const size_t n = std::min<size_t>(100, map.size() - i);
      s += std::to_string(n) + " beginbfchar\n";
      for (size_t k = i; k < i + n; ++k) {
        s += '<';
        hex4(s, map[k].first);
        s += "> <";
        char32_t c = map[k].second;
        // The same surrogate split as pdfText.
        if (c >= 0x10000) {
          c -= 0x10000;
          hex4(s, 0xD800 + static_cast<unsigned>(c >> 10));
          hex4(s, 0xDC00 + static_cast<unsigned>(c & 0x3FF));
        } else {
          hex4(s, static_cast<unsigned>(c));
        }
        s += ">\n";
      }
      s += "endbfchar\n";
    }
    s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return s;
  }

  // --- pictures ------------------------------------------------------------------------

  // The picture's XObject number (/Im<n>, n = picture id + 1), 0 when it cannot be shown.
  uint32_t pictureRes(uint32_t pictureId) {
    auto it = imageObjs_.find(pictureId);
    // Each picture is written once, on the first page that uses it, among that page's objects. A
    // result of 0 is stored too, so an unreadable picture is not tried again.
    if (it == imageObjs_.end()) it = imageObjs_.emplace(pictureId, writeImage(pictureId)).first;
    return it->second ? pictureId + 1 : 0;
  }

  // Writes the picture as an image XObject; 0 when it cannot be read.
  uint32_t writeImage(uint32_t pictureId) {
    // Without a store, or without the picture, nothing is written.
    auto pic = info_.pictures ? info_.pictures->get(pictureId) : nullptr;
    if (!pic) return 0;
    const std::string& bytes = pic->bytes;
    int w = 0, h = 0, comps = 0;
    // A JPEG with a readable frame header and 1 or 3 components is embedded unchanged. Other
    // JPEGs, such as 4-component ones, go through QImage below.
    if (bytes.size() > 4 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8 &&
        jpegInfo(bytes, w, h, comps) && (comps == 1 || comps == 3)) {
      // JPEG goes in as it is.
      const uint32_t obj = newObj();
      writeStream(obj,
                  "/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
                      " /ColorSpace " + (comps == 1 ? "/DeviceGray" : "/DeviceRGB") +
                      " /BitsPerComponent 8 /Filter /DCTDecode",
                  bytes, false);
      return obj;
    }
    QImage img;
    if (!img.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())) || img.isNull()) {
      return 0;
    }
    // Alpha is split into a separate grey soft mask and the colour data is always RGB. Both
    // streams are compressed whatever opt_.compress says.
    const bool alpha = img.hasAlphaChannel();
    img = img.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    w = img.width();
    h = img.height();
    std::string rgb, mask;
    rgb.reserve(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    for (int y = 0; y < h; ++y) {
      const uchar* line = img.constScanLine(y);
      if (alpha) {
        for (int x = 0; x < w; ++x) {
          rgb.append(reinterpret_cast<const char*>(line + 4 * x), 3);
          mask += static_cast<char>(line[4 * x + 3]);
        }
      } else {
        // Copying w*3 bytes per line skips any padding at the end of QImage's scan lines.
        rgb.append(reinterpret_cast<const char*>(line), static_cast<size_t>(w) * 3);
      }
    }
    uint32_t maskObj = 0;
    if (alpha) {
      maskObj = newObj();
      writeStream(maskObj,
                  "/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
                      " /ColorSpace /DeviceGray /BitsPerComponent 8",
                  deflate(mask, opt_.compressionLevel), true);
    }
    const uint32_t obj = newObj();
    writeStream(obj,
                "/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
                    " /ColorSpace /DeviceRGB /BitsPerComponent 8" +
                    (maskObj ? " /SMask " + std::to_string(maskObj) + " 0 R" : std::string()),
                deflate(rgb, opt_.compressionLevel), true);
    return obj;
  }

  // --- outline -------------------------------------------------------------------------

  uint32_t writeOutline() {
    // Items in page order form a tree by level; each item's parent is the nearest earlier
    // item of a lower level.
    const size_t n = outline_.size();
    // All items are numbered first, so each one can name its parent, siblings and children before
    // they are written.
    std::vector<uint32_t> obj(n);
    for (auto& o : obj) o = newObj();
    const uint32_t root = newObj();
    std::vector<int> parent(n, -1);
    std::vector<std::vector<size_t>> children(n + 1);  // index n = root
    std::vector<size_t> stack;
    // A stack of open ancestors is popped back to the nearest lower level. Example with levels 1,
    // 2, 2, 1, 3: items 0 and 3 hang on the root, 1 and 2 on item 0, and 4 on item 3.
    for (size_t i = 0; i < n; ++i) {
      while (!stack.empty() && outline_[stack.back()].level >= outline_[i].level) stack.pop_back();
      parent[i] = stack.empty() ? -1 : static_cast<int>(stack.back());
      children[stack.empty() ? n : stack.back()].push_back(i);
      stack.push_back(i);
    }
    auto ref = [&](size_t i) { return std::to_string(obj[i]) + " 0 R"; };
    for (size_t i = 0; i < n; ++i) {
      const size_t p = parent[i] < 0 ? n : static_cast<size_t>(parent[i]);
      const auto& sib = children[p];
      // The item's place among its siblings gives /Prev and /Next.
      const size_t at = static_cast<size_t>(std::find(sib.begin(), sib.end(), i) - sib.begin());
      std::string d = "<< /Title " + pdfText(outline_[i].text) + " /Parent " +
                      (parent[i] < 0 ? std::to_string(root) + " 0 R" : ref(p));
      if (at > 0) d += " /Prev " + ref(sib[at - 1]);
      if (at + 1 < sib.size()) d += " /Next " + ref(sib[at + 1]);
      // A negative /Count shows the item closed, with that many children under it.
      if (!children[i].empty()) {
        d += " /First " + ref(children[i].front()) + " /Last " + ref(children[i].back()) + " /Count -" +
             std::to_string(children[i].size());
      }
      // /XYZ at the left edge and at the item's height: pixels from the top become points from the
      // bottom, and null keeps the zoom.
      d += " /Dest [" + std::to_string(outline_[i].pageObj) + " 0 R /XYZ 0 ";
      num(d, outline_[i].pageHeightPt - outline_[i].y * kPxToPt);
      d += " null] >>";
      writeObj(obj[i], d);
    }
    // The first item always hangs on the root, so top is never empty here.
    const auto& top = children[n];
    writeObj(root, "<< /Type /Outlines /First " + ref(top.front()) + " /Last " + ref(top.back()) + " /Count " +
                       std::to_string(top.size()) + " >>");
    return root;
  }

  // --- page content --------------------------------------------------------------------

  struct State {
    // What the stream has set so far, so that equal settings are not written again; a value of -1
    // never matches a real setting.
    int font = -1;
    float size = -1;
    Argb fill = 0x01000000;  // never a real colour: the first one is always set
    Argb stroke = 0x01000000;
    float lineWidth = -1;
    bool dashSet = false;  // the first pen always sets its dash pattern
    DashPattern dash;
    int cap = -1;
    bool inText = false;     // inside BT ... ET
    bool linePlain = false;  // the text line matrix is an unrotated one at (lineX, lineY)
    double lineX = 0, lineY = 0;
  };

  static void endText(std::string& c, State& st) {
    if (st.inText) {
      c += "ET\n";
      st.inText = false;
    }
  }

  // Writes only what differs from the cached state: stroke colour, width (a negative width counts
  // as 0), dash pattern, and cap style (2 for projecting square, 0 for butt).
  static void penSetup(std::string& c, State& st, const Pen& pen) {
    if (pen.color != st.stroke) {
      color(c, pen.color, true);
      st.stroke = pen.color;
    }
    const float w = std::max(pen.width, 0.0f);
    if (w != st.lineWidth) {
      num(c, w);
      c += " w\n";
      st.lineWidth = w;
    }
    const DashPattern dash = dashPattern(pen);
    if (!st.dashSet || !std::ranges::equal(dash.values(), st.dash.values())) {
      c += '[';
      for (float v : dash.values()) {
        num(c, v);
        c += ' ';
      }
      c += "] 0 d\n";
      st.dashSet = true;
      st.dash = dash;
    }
    const int cap = squareCaps(pen) ? 2 : 0;
    if (cap != st.cap) {
      c += cap == 2 ? "2 J\n" : "0 J\n";
      st.cap = cap;
    }
  }

  static void rectPath(std::string& c, const RectF& r) {
    num(c, r.x);
    c += ' ';
    num(c, r.y);
    c += ' ';
    num(c, r.w);
    c += ' ';
    num(c, r.h);
    c += " re\n";
  }
  static void moveTo(std::string& c, float x, float y, const char* op) {
    num(c, x);
    c += ' ';
    num(c, y);
    c += op;
  }

  // Builds one page's content stream into c. It runs on a worker, so it reads only the const page,
  // the given picture list and writer state that no longer changes.
  void buildContent(const PreparedPage& page, const std::vector<std::pair<uint32_t, uint32_t>>& pictures, float pageHeightPt,
                    std::string& c) const {
    c.reserve(page.runs.size() * 48 + page.glyphs.size() * 5 + page.objects.size() * 32 + 64);
    // The page matrix lets everything after it use pixels from the top: y in points is
    // pageHeightPt - 0.75 * y, so y 0 is the top edge.
    c += "q 0.75 0 0 -0.75 0 ";
    num(c, pageHeightPt);
    c += " cm\n";
    State st;
    Argb pendingFill = kNoArgb;  // consecutive fills of one colour share one fill operator
    auto flushFill = [&] {
      if (pendingFill != kNoArgb) {
        c += "f\n";
        pendingFill = kNoArgb;
      }
    };
    for (const PageObject& o : page.objects) {
      if (const auto* r = std::get_if<RectItem>(&o)) {
        if (r->color == kNoArgb) continue;
        // Path operators are not allowed inside a text object.
        endText(c, st);
        // A rect of another colour first closes the pending fill; further rects of the same colour
        // add only their re paths to it.
        if (r->color != pendingFill) {
          flushFill();
          if (r->color != st.fill) {
            color(c, r->color, false);
            st.fill = r->color;
          }
          pendingFill = r->color;
        }
        rectPath(c, r->rect);
        continue;
      }
      // Any other object ends the pending fill. Text items leave BT open, so consecutive texts
      // share one text object.
      flushFill();
      if (const auto* t = std::get_if<TextItem>(&o)) {
        emitText(c, st, page, *t);
        continue;
      }
      endText(c, st);
      if (const auto* l = std::get_if<LineItem>(&o)) {
        if (l->pen.color == kNoArgb) continue;
        penSetup(c, st, l->pen);
        std::array<Segment, 2> strokes;
        // A line may be drawn as one or two strokes.
        for (size_t i = 0, n = lineStrokes(*l, strokes); i < n; ++i) {
          moveTo(c, strokes[i].x1, strokes[i].y1, " m ");
          moveTo(c, strokes[i].x2, strokes[i].y2, " l S\n");
        }
      } else if (const auto* s = std::get_if<ShapeItem>(&o)) {
        emitShape(c, st, *s);
      } else if (const auto* p = std::get_if<PictureItem>(&o)) {
        emitPicture(c, st, *p, pictures);
      }
    }
    flushFill();
    endText(c, st);
    c += "Q\n";
  }

  // Paints with B when filled and stroked, f when only filled, and S when only stroked; with
  // neither, nothing is drawn.
  void emitShape(std::string& c, State& st, const ShapeItem& s) const {
    const bool stroke = s.pen.color != kNoArgb;
    const bool fill = s.brush != kNoArgb;
    if (!stroke && !fill) return;
    if (stroke) penSetup(c, st, s.pen);
    if (fill && s.brush != st.fill) {
      color(c, s.brush, false);
      st.fill = s.brush;
    }
    const RectF& r = s.rect;
    constexpr float kK = 0.5523f;  // Bezier circle constant
    switch (s.kind) {
      case ShapeType::Rectangle: rectPath(c, r); break;
      case ShapeType::RoundRectangle: {
        const float rad = cornerRadius(s);
        // q is how far the Bézier control points sit from each corner. The outline runs clockwise
        // on the page, starting at the left end of the top edge.
        const float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h, q = rad * (1 - kK);
        moveTo(c, x0 + rad, y0, " m ");
        moveTo(c, x1 - rad, y0, " l ");
        moveTo(c, x1 - q, y0, " ");
        moveTo(c, x1, y0 + q, " ");
        moveTo(c, x1, y0 + rad, " c ");
        moveTo(c, x1, y1 - rad, " l ");
        moveTo(c, x1, y1 - q, " ");
        moveTo(c, x1 - q, y1, " ");
        moveTo(c, x1 - rad, y1, " c ");
        moveTo(c, x0 + rad, y1, " l ");
        moveTo(c, x0 + q, y1, " ");
        moveTo(c, x0, y1 - q, " ");
        moveTo(c, x0, y1 - rad, " c ");
        moveTo(c, x0, y0 + rad, " l ");
        moveTo(c, x0, y0 + q, " ");
        moveTo(c, x0 + q, y0, " ");
        moveTo(c, x0 + rad, y0, " c h\n");
        break;
      }
      case ShapeType::Ellipse: {
        // Four quarter arcs, starting at the right-most point.
        const float cx = r.x + r.w / 2, cy = r.y + r.h / 2, rx = r.w / 2, ry = r.h / 2;
        moveTo(c, cx + rx, cy, " m ");
        moveTo(c, cx + rx, cy + ry * kK, " ");
        moveTo(c, cx + rx * kK, cy + ry, " ");
        moveTo(c, cx, cy + ry, " c ");
        moveTo(c, cx - rx * kK, cy + ry, " ");
        moveTo(c, cx - rx, cy + ry * kK, " ");
        moveTo(c, cx - rx, cy, " c ");
        moveTo(c, cx - rx, cy - ry * kK, " ");
        moveTo(c, cx - rx * kK, cy - ry, " ");
        moveTo(c, cx, cy - ry, " c ");
        moveTo(c, cx + rx * kK, cy - ry, " ");
        moveTo(c, cx + rx, cy - ry * kK, " ");
        moveTo(c, cx + rx, cy, " c h\n");
        break;
      }
      case ShapeType::Triangle:
      case ShapeType::Diamond: {
        std::array<Corner, 4> corners;
        // Up to four corners; the last one also closes the path (h).
        const size_t n = shapeCorners(s, corners);
        for (size_t i = 0; i < n; ++i) moveTo(c, corners[i].x, corners[i].y, i == 0 ? " m " : i + 1 < n ? " l " : " l h\n");
        break;
      }
    }
    c += fill && stroke ? "B\n" : fill ? "f\n" : "S\n";
  }

  // Draws a picture using the resource number from the job's list; a picture without a number is
  // not drawn.
  void emitPicture(std::string& c, State& st, const PictureItem& p,
                   const std::vector<std::pair<uint32_t, uint32_t>>& pictures) const {
    uint32_t res = 0;
    for (const auto& [id, r] : pictures) {
      if (id == p.picture) res = r;
    }
    if (!res) return;
    // Only pictures that pictureRes gave a number reach this line, and that required
    // info_.pictures, so it is not null.
    auto pic = info_.pictures->get(p.picture);
    if (!pic || pic->width <= 0 || pic->height <= 0) return;
    RectF src = p.source;
    // An empty source means the whole picture.
    if (src.w <= 0 || src.h <= 0) src = {0, 0, static_cast<float>(pic->width), static_cast<float>(pic->height)};
    // The whole picture is scaled so that the source rect lands on dest. Example: a 200x100
    // picture with source {50, 0, 100, 100} and dest {10, 10, 50, 50} gives scale 0.5, origin
    // (-15, 10) and size 100x50, clipped to dest.
    const float sx = p.dest.w / src.w, sy = p.dest.h / src.h;
    const float x = p.dest.x - src.x * sx, y = p.dest.y - src.y * sy;
    const float w = static_cast<float>(pic->width) * sx, h = static_cast<float>(pic->height) * sy;
    c += "q\n";
    // Only a source smaller than the picture needs a clip.
    const bool crop = src.x > 0 || src.y > 0 || src.w < static_cast<float>(pic->width) || src.h < static_cast<float>(pic->height);
    if (crop) {
      rectPath(c, p.dest);
      c += "W n\n";
    }
    // The negative height turns the image's unit square upside down, undoing the page matrix's
    // flip so the picture stands upright.
    num(c, w);
    c += " 0 0 ";
    num(c, -h);
    c += ' ';
    num(c, x);
    c += ' ';
    num(c, y + h);
    c += " cm /Im" + std::to_string(res) + " Do\nQ\n";
    // The cached state is cleared, so the next object writes its settings afresh.
    st = State{};
  }

  // Writes a text item's runs (font, colour, position and glyphs, with TJ adjustments where glyphs
  // were moved), then the underline and strike-out boxes.
  void emitText(std::string& c, State& st, const PreparedPage& page, const TextItem& t) const {
    if (t.runCount == 0) return;
    FontRegistry& reg = FontRegistry::instance();
    const Affine m = textTransform(t);
    // Clip only texts whose glyphs may reach outside their box: most never do.
    const bool clip = t.clip && textOverflows(page, t);
    if (clip) {
      endText(c, st);
      c += "q\n";
      rectPath(c, t.box);
      c += "W n\n";
    }
    // A text object stays open across text items until a non-text object or a clip closes it.
    if (!st.inText) {
      c += "BT\n";
      st.inText = true;
      st.linePlain = false;
    }
    bool decorations = false;
    for (uint32_t k = t.runStart; k < t.runStart + t.runCount; ++k) {
      const GlyphRun& r = page.runs[k];
      if (r.glyphCount == 0) continue;
      if (r.flags) decorations = true;
      const FontFace& face = reg.face(r.face);
      // Runs whose face has no /F number, because its id is past the table, are skipped.
      const int font = r.face < fontRes_.size() ? fontRes_[r.face] : 0;
      assert((font || r.face >= fontRes_.size()) && "a face of the page has no font resource");
      if (!font) continue;
      if (font != st.font || r.sizePx != st.size) {
        c += "/F" + std::to_string(font) + ' ';
        num(c, r.sizePx, 3);
        c += " Tf\n";
        st.font = font;
        st.size = r.sizePx;
      }
      if (r.color != st.fill) {
        color(c, r.color, false);
        st.fill = r.color;
      }
      const float x0 = page.glyphX[r.glyphStart], yb = r.baseline;
      // Text space: glyphs upright in the text frame, mapped onto the page.
      float a = m.a, b = m.b, cc = -m.c, d = -m.d;
      // Synthetic italic slants the glyphs' up axis by 0.2 of the baseline axis.
      if (face.syntheticItalic()) {
        cc += 0.2f * a;
        d += 0.2f * b;
      }
      // The run's start point mapped onto the page.
      const double px = m.a * x0 + m.c * yb + m.e, py = m.b * x0 + m.d * yb + m.f;
      // No rotation, scaling or slant: d = -1 only sets glyphs upright in the flipped page space.
      const bool plain = a == 1 && b == 0 && cc == 0 && d == -1;
      if (plain && st.linePlain) {
        // A move from the last line start: shorter than a whole matrix. The moves are
        // rounded as written, and the next one starts from where this one really went.
        const double dx = std::round((px - st.lineX) * 100) / 100, dy = std::round((py - st.lineY) * 100) / 100;
        num(c, dx);
        c += ' ';
        // Text-space y runs up while page y runs down, hence -dy.
        num(c, -dy);
        c += " Td\n";
        // Adding the rounded move keeps lineX where the viewer's line start really is. When 10.004
        // is written and added as 10, the next move makes up the 0.004.
        st.lineX += dx;
        st.lineY += dy;
      } else {
        num(c, a);
        c += ' ';
        num(c, b);
        c += ' ';
        num(c, cc, 3);
        c += ' ';
        num(c, d, 3);
        c += ' ';
        const double rx = std::round(px * 100) / 100, ry = std::round(py * 100) / 100;
        num(c, rx);
        c += ' ';
        num(c, ry);
        c += " Tm\n";
        st.linePlain = plain;
        st.lineX = rx;
        st.lineY = ry;
      }
      if (face.syntheticBold()) {
        if (r.color != st.stroke) {
          color(c, r.color, true);
          st.stroke = r.color;
        }
        num(c, r.sizePx * 0.03f, 3);
        c += " w 2 Tr\n";
        st.lineWidth = -1;
      }
      // Glyphs, with a kerning-style adjustment wherever the layout moved a glyph away from
      // where the font's advance would put it (justification, character spacing).
      const float upem = static_cast<float>(face.unitsPerEm());
      // Reused across runs on the same thread to avoid an allocation per run.
      static thread_local std::vector<float> adjust;
      adjust.resize(r.glyphCount);
      bool adjusted = false;
      float pen = x0;
      // The pen follows each glyph's own position, so a moved glyph adjusts only itself. With 2048
      // units per em, an advance of 1229 is 600.098 in /W, which is 6.00098 px at 10 px.
      for (uint32_t i = 0; i < r.glyphCount; ++i) {
        const uint16_t g = page.glyphs[r.glyphStart + i];
        const float x = page.glyphX[r.glyphStart + i];
        // Adjustments are in thousandths of the font size: at 10 px, a glyph 0.5 px right of the
        // pen gives 50, written as -50 because positive TJ numbers move the next glyph left.
        const float adj = (x - pen) * 1000.0f / r.sizePx;
        // Differences under 0.05 thousandths are not written.
        adjust[i] = std::fabs(adj) > 0.05f ? adj : 0.0f;
        adjusted |= adjust[i] != 0;
        // The advance as the embedded /W rounds it.
        pen = x + std::round(face.advance(g) * 1000.0f / upem * 1000.0f) / 1000.0f * r.sizePx / 1000.0f;
      }
      c += adjusted ? "[<" : "<";
      if (adjusted) {
        for (uint32_t i = 0; i < r.glyphCount; ++i) {
          if (adjust[i] != 0) {
            // An adjustment closes the hex string, writes the number and opens a new string.
            c += "> ";
            num(c, -adjust[i], 2);
            c += " <";
          }
          hex4(c, page.glyphs[r.glyphStart + i]);
        }
      } else {
        // The common case: all glyphs in one piece, written in place.
        const size_t at = c.size();
        c.resize(at + size_t{4} * r.glyphCount);
        for (uint32_t i = 0; i < r.glyphCount; ++i) hex4At(c.data() + at + size_t{4} * i, page.glyphs[r.glyphStart + i]);
      }
      c += adjusted ? ">] TJ\n" : "> Tj\n";
      // Back to plain fill for the next run.
      if (face.syntheticBold()) c += "0 Tr\n";
    }
    // Decorations are filled boxes in the text's own frame, drawn after the text object closes.
    if (decorations) {
      endText(c, st);
      for (uint32_t k = t.runStart; k < t.runStart + t.runCount; ++k) {
        const GlyphRun& r = page.runs[k];
        if (!r.flags || r.glyphCount == 0) continue;
        const FontFace& face = reg.face(r.face);
        const float scale = r.sizePx / static_cast<float>(face.unitsPerEm());
        const float x0 = page.glyphX[r.glyphStart];
        c += "q ";
        for (float v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
          num(c, v, 3);
          c += ' ';
        }
        c += "cm\n";
        color(c, r.color, false);
        if (r.flags & kRunUnderline) {
          const float th = std::max(face.underlineThickness() * scale, 0.5f);
          // Font positions count up from the baseline while page y counts down, so the box is
          // centred on the baseline minus the scaled position; it is at least 0.5 px thick.
          rectPath(c, {x0, r.baseline - face.underlinePosition() * scale - th / 2, r.width, th});
          c += "f\n";
        }
        if (r.flags & kRunStrikeOut) {
          const float th = std::max(face.strikeoutThickness() * scale, 0.5f);
          rectPath(c, {x0, r.baseline - face.strikeoutPosition() * scale - th / 2, r.width, th});
          c += "f\n";
        }
        c += "Q\n";
      }
      // Q undoes the colour set inside q ... Q, so the cached fill is marked unknown.
      st.fill = 0x01000000;
    }
    if (clip) {
      endText(c, st);
      c += "Q\n";
      // Q also undoes the font and colour set inside the clip, so the whole cache is cleared.
      st = State{};
    }
  }

  std::string path_;
  PdfOptions opt_;
  ReportInfo info_;
  std::unique_ptr<util::AtomicFile> file_;
  std::string buf_;
  uint64_t pos_ = 0;
  // Offset of object n at index n - 1.
  std::vector<uint64_t> offsets_;
  std::vector<uint32_t> pageObjs_;
  std::array<int, 1024> fontRes_;  // FaceId -> /F number (0: not used yet)
  std::vector<FontUse> fonts_;
  std::map<uint32_t, uint32_t> imageObjs_;  // picture id -> XObject (0: unreadable)
  std::vector<DeferredPage> deferred_;
  std::vector<OutlineItem> outline_;
  // Declared after the members its jobs read. Members are destroyed in reverse order, so the pool,
  // whose destructor runs queued jobs to the end, goes before the members those jobs read.
  std::unique_ptr<WorkerPool> pool_;
  // The content object and future of each page not yet written, in page order.
  std::deque<std::pair<uint32_t, std::future<std::string>>> pending_;
};

PdfWriter::PdfWriter(std::string path, PdfOptions options) : impl_(std::make_unique<Impl>(std::move(path), std::move(options))) {}
PdfWriter::~PdfWriter() = default;
void PdfWriter::begin(const ReportInfo& info) { impl_->begin(info); }
void PdfWriter::addPage(std::shared_ptr<const PreparedPage> page) { impl_->addPage(std::move(page)); }
void PdfWriter::finish(int totalPages) { impl_->finish(totalPages); }
void PdfWriter::abort() { impl_->abort(); }

// Writes a prepared report to path by having the report replay itself into a writer.
void exportPdf(const PreparedReport& report, const std::string& path, const PdfOptions& options) {
  PdfWriter writer(path, options);
  report.replay(writer);
}

void protectPdf(const std::string& input, const std::string& output, const PdfOptions& o) {
  // Without an owner password the user password is also the owner's, so that nobody can
  // lift the restrictions with an empty password.
  const std::string owner = o.ownerPassword.empty() ? o.userPassword : o.ownerPassword;
  // The four permission switches are passed on as they are; finish() passes the temporary file as
  // input and the target as output.
  detail::encryptPdfFile(input, output, o.userPassword, owner,
                         detail::PdfPermissions{o.allowPrint, o.allowModify, o.allowCopy, o.allowAnnotate});
}

}  // namespace ventor::report
