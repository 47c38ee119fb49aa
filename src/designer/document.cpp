#include "designer/document.h"

#include <sys/stat.h>

#include <cmath>
#include <functional>

#include "designer/commands.h"
#include "report/fr3/fr3.h"
#include "util/datetime.h"
#include "util/text_file.h"

namespace ventor::designer {

const report::View* findObject(const report::Template& t, const ObjectRef& ref) {
  if (ref.page < 0 || ref.page >= static_cast<int>(t.pages.size())) return nullptr;
  const report::ReportPage& p = t.pages[static_cast<size_t>(ref.page)];
  if (ref.band >= static_cast<int>(p.bands.size())) return nullptr;
  const std::vector<report::View>& list = ref.band < 0 ? p.objects : p.bands[static_cast<size_t>(ref.band)].objects;
  if (ref.index < 0 || ref.index >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(ref.index)];
}

report::View* findObject(report::Template& t, const ObjectRef& ref) {
  return const_cast<report::View*>(findObject(static_cast<const report::Template&>(t), ref));
}

std::vector<report::View>& objectsOf(report::Template& t, int page, int band) {
  report::ReportPage& p = t.pages.at(static_cast<size_t>(page));
  return band < 0 ? p.objects : p.bands.at(static_cast<size_t>(band)).objects;
}

const std::vector<report::View>& objectsOf(const report::Template& t, int page, int band) {
  return objectsOf(const_cast<report::Template&>(t), page, band);
}

bool isLocked(const report::View& v) { return v.kind == report::ObjectKind::Unknown || v.inherited; }
bool isLocked(const report::Band& b) { return b.inherited; }
bool isLocked(const report::ReportPage& p) { return p.inherited; }

Document::Document(report::Template tmpl, std::string path, std::vector<report::Diagnostic> diagnostics)
    : tmpl_(std::move(tmpl)), path_(std::move(path)), diagnostics_(std::move(diagnostics)) {
  if (!path_.empty()) stamp_ = stampOf(path_, nullptr);
}

Document::~Document() = default;

std::unique_ptr<Document> Document::open(const std::string& path) {
  std::string bytes;
  try {
    bytes = util::ReadFileBytes(path);
  } catch (const util::FileError& e) {
    throw report::TemplateError(report::TemplateError::Kind::Io, 0,
                                "Šablonu sestavy " + path + " nelze načíst: " + e.what());
  }
  std::vector<report::Diagnostic> diagnostics;
  report::ReadOptions options;
  options.path = path;  // a derived template's parent lies beside it
  report::Template t = report::readTemplate(bytes, &diagnostics, options);
  auto doc = std::make_unique<Document>(std::move(t), std::string(), std::move(diagnostics));
  doc->path_ = path;
  doc->stamp_ = stampOf(path, &bytes);
  return doc;
}

void Document::notify(Change c) const {
  if (listener_) listener_(c);
}

void Document::execute(std::unique_ptr<Command> command) {
  if (!command) return;
  history_.resize(done_);
  selectionsBefore_.resize(done_);
  if (saved_ > done_) saved_ = SIZE_MAX;  // the saved state lay in the redo branch now gone
  command->apply(tmpl_);
  report::resolveParentFonts(tmpl_);
  selectionsBefore_.push_back(selection_);
  if (command->after) selection_ = *command->after;
  history_.push_back(std::move(command));
  ++done_;
  notify(Change::Content);
}

std::string Document::undoText() const { return canUndo() ? history_[done_ - 1]->text() : std::string(); }
std::string Document::redoText() const { return canRedo() ? history_[done_]->text() : std::string(); }

void Document::undo() {
  if (!canUndo()) return;
  --done_;
  history_[done_]->revert(tmpl_);
  report::resolveParentFonts(tmpl_);
  selection_ = selectionsBefore_[done_];
  notify(Change::Content);
}

void Document::redo() {
  if (!canRedo()) return;
  history_[done_]->apply(tmpl_);
  report::resolveParentFonts(tmpl_);
  if (history_[done_]->after) selection_ = *history_[done_]->after;
  ++done_;
  notify(Change::Content);
}

void Document::select(Selection s) {
  if (s == selection_) return;
  selection_ = std::move(s);
  notify(Change::Selection);
}

Document::Stamp Document::stampOf(const std::string& path, const std::string* bytes) {
  Stamp s;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return s;
  s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.size = static_cast<int64_t>(st.st_size);
  if (bytes) {
    s.hash = std::hash<std::string>{}(*bytes);
  } else {
    try {
      s.hash = std::hash<std::string>{}(util::ReadFileBytes(path));
    } catch (const util::FileError&) {
      s.size = -1;
    }
  }
  return s;
}

Document::DiskState Document::diskState() const {
  if (path_.empty()) return DiskState::Missing;
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return DiskState::Missing;
  const int64_t mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  if (mtime == stamp_.mtimeNs && static_cast<int64_t>(st.st_size) == stamp_.size) return DiskState::Unchanged;
  // Touched: only a change of the bytes counts.
  const Stamp now = stampOf(path_, nullptr);
  return now.size == stamp_.size && now.hash == stamp_.hash ? DiskState::Unchanged : DiskState::Changed;
}

void Document::save() { saveAs(path_); }

void Document::saveAs(const std::string& path) {
  // The moment of the change, as the engine's designer records it: a day number whose
  // fraction is the time of day.
  const double before = tmpl_.reportOptions.lastChange;
  tmpl_.reportOptions.lastChange = static_cast<double>(util::Now()) / util::kMsPerDay;
  std::string bytes;
  try {
    bytes = report::writeTemplate(tmpl_);
    util::WriteFileAtomic(path, bytes);
  } catch (...) {
    tmpl_.reportOptions.lastChange = before;
    throw;
  }
  path_ = path;
  stamp_ = stampOf(path_, &bytes);
  saved_ = done_;
  notify(Change::Saved);
}

}  // namespace ventor::designer
