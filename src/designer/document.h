// The designer's document: one template being edited, its selection and its undo history.
//
// Every change of the template goes through a Command (commands.h), executed by the
// document, so that each edit can be undone and redone and the window, the tests and the
// benchmarks all edit the same way. The document knows no widgets; views ask it for the
// template and the selection and are told when either changed.
//
// Objects are addressed by their place (ObjectRef): page, band (-1 for an object placed on
// the page itself) and index in that container. A place is valid for the state of the
// template it was taken in; commands keep the places of the states they apply to, so undo
// and redo find their objects again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "report/model/template.h"

namespace ventor::designer {

struct ObjectRef {
  int page = 0;
  int band = -1;  // -1: placed directly on the page
  int index = 0;
  auto operator<=>(const ObjectRef&) const = default;
};

// What is selected: objects of one page, or a band (by its caption), or the page itself.
struct Selection {
  int page = 0;
  // All of `page`, in the order they were chosen: the first is the one that align and same
  // size commands take as their measure.
  std::vector<ObjectRef> objects;
  int band = -1;                   // a band chosen alone (objects empty)
  bool operator==(const Selection&) const = default;
};

// The object at a place; null when there is none there.
const report::View* findObject(const report::Template& t, const ObjectRef& ref);
report::View* findObject(report::Template& t, const ObjectRef& ref);
// The objects of a band, or of the page when band is -1.
std::vector<report::View>& objectsOf(report::Template& t, int page, int band);
const std::vector<report::View>& objectsOf(const report::Template& t, int page, int band);
// What the designer shows but does not change: objects of kinds the engine does not know,
// and what a derived template takes from its parent (that is changed in the parent). They
// are written back exactly as read. New objects may still go into a band of the parent.
bool isLocked(const report::View& v);
bool isLocked(const report::Band& b);
bool isLocked(const report::ReportPage& p);

class Command;

class Document {
 public:
  enum class Change { Content, Selection, Saved };
  using Listener = std::function<void(Change)>;

  explicit Document(report::Template tmpl, std::string path = {}, std::vector<report::Diagnostic> diagnostics = {});
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Reads a template file; throws report::TemplateError (the reader's message names the line).
  static std::unique_ptr<Document> open(const std::string& path);

  const report::Template& tmpl() const { return tmpl_; }
  const std::string& path() const { return path_; }
  // What the reader reported: parts kept unchanged, values it could not use.
  const std::vector<report::Diagnostic>& readerDiagnostics() const { return diagnostics_; }

  // Applies the command and records it for undo; a null command is no edit. The selection
  // becomes the command's.
  void execute(std::unique_ptr<Command> command);
  bool canUndo() const { return done_ > 0; }
  bool canRedo() const { return done_ < history_.size(); }
  // The Czech name of the edit undo or redo would take back or repeat; empty when none.
  std::string undoText() const;
  std::string redoText() const;
  void undo();
  void redo();
  // True when the template differs from the file it was read from or last saved to.
  bool modified() const { return done_ != saved_; }

  const Selection& selection() const { return selection_; }
  void select(Selection s);

  // The file on disk compared with the one read or saved last.
  enum class DiskState { Unchanged, Changed, Missing };
  DiskState diskState() const;
  // Writes the template to its file (atomically: a temporary beside it, then a rename) or to
  // another file that then becomes its file. Throws util::FileError; the old file is then
  // untouched. Nothing asks here: the caller looks at diskState() first.
  void save();
  void saveAs(const std::string& path);

  // One listener: the window that shows the document.
  void setListener(Listener l) { listener_ = std::move(l); }

 private:
  struct Stamp {
    int64_t mtimeNs = 0;
    int64_t size = -1;
    size_t hash = 0;
  };
  static Stamp stampOf(const std::string& path, const std::string* bytes);
  void notify(Change c) const;

  report::Template tmpl_;
  std::string path_;
  std::vector<report::Diagnostic> diagnostics_;
  std::vector<std::unique_ptr<Command>> history_;
  std::vector<Selection> selectionsBefore_;  // parallel to history_
  size_t done_ = 0;                          // history_[0, done_) is applied
  size_t saved_ = 0;                         // done_ at the last save; SIZE_MAX: never reachable
  Selection selection_;
  Stamp stamp_;
  Listener listener_;
};

}  // namespace ventor::designer
