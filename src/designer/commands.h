// The edits of the designer as commands that can be applied and taken back.
//
// A handful of generic commands carry every edit: objects, bands, a page or the report
// replaced by other values of themselves, objects and bands inserted or removed, and
// sequences of these. Each stores exactly what it changes (the objects it touches, a band
// without its objects), so the history of a template with thousands of objects stays small
// and every step costs only what it touches. edits.h builds them from what the user did.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "designer/document.h"

namespace ventor::designer {

class Command {
 public:
  explicit Command(std::string text) : text_(std::move(text)) {}
  virtual ~Command() = default;
  virtual void apply(report::Template& t) = 0;
  virtual void revert(report::Template& t) = 0;
  // What the edit was, in Czech ("Přesunout objekty"), for the Undo and Redo commands.
  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }

  // The selection once the command is applied; none keeps the selection as it is. Undo goes
  // back to the one before.
  std::optional<Selection> after;

 private:
  std::string text_;
};

// Objects replaced by other values of themselves (moved, resized, properties changed).
class ReplaceObjects : public Command {
 public:
  struct Item {
    ObjectRef ref;
    report::View before, after;
  };
  ReplaceObjects(std::string text, std::vector<Item> items) : Command(std::move(text)), items_(std::move(items)) {}
  void apply(report::Template& t) override;
  void revert(report::Template& t) override;
  const std::vector<Item>& items() const { return items_; }

 private:
  std::vector<Item> items_;
};

// Band properties changed; the bands' objects are not part of it.
class ReplaceBands : public Command {
 public:
  struct Item {
    int page = 0, band = 0;
    report::Band before, after;  // their objects are ignored
  };
  ReplaceBands(std::string text, std::vector<Item> items);
  void apply(report::Template& t) override;
  void revert(report::Template& t) override;

 private:
  std::vector<Item> items_;
};

// Page properties changed; its bands and objects are not part of it.
class ReplacePage : public Command {
 public:
  ReplacePage(std::string text, int page, report::ReportPage was, report::ReportPage now);
  void apply(report::Template& t) override;
  void revert(report::Template& t) override;

 private:
  int page_;
  report::ReportPage before_, after_;
};

// The report's own properties and lists (datasets, variables) changed; its pages are not
// part of it.
class ReplaceReport : public Command {
 public:
  ReplaceReport(std::string text, report::Template was, report::Template now);
  void apply(report::Template& t) override;
  void revert(report::Template& t) override;

 private:
  report::Template before_, after_;
};

// A report page inserted (or removed) with its bands and objects.
class InsertPage : public Command {
 public:
  InsertPage(std::string text, int index, report::ReportPage page, bool insert)
      : Command(std::move(text)), index_(index), page_(std::move(page)), insert_(insert) {}
  void apply(report::Template& t) override { insert_ ? put(t) : take(t); }
  void revert(report::Template& t) override { insert_ ? take(t) : put(t); }

 private:
  void put(report::Template& t);
  void take(report::Template& t);
  int index_;
  report::ReportPage page_;
  bool insert_;
};

// Objects inserted (or, with insert false, removed). The places are those of the state in
// which the objects are there. The items keep the objects (a removal takes them when first
// applied), so a command may be applied to a copy of the template before the document.
class InsertObjects : public Command {
 public:
  struct Item {
    ObjectRef ref;
    report::View view;
  };
  InsertObjects(std::string text, std::vector<Item> items, bool insert);
  void apply(report::Template& t) override { insert_ ? put(t) : take(t); }
  void revert(report::Template& t) override { insert_ ? take(t) : put(t); }

 private:
  void put(report::Template& t);
  void take(report::Template& t);
  std::vector<Item> items_;
  bool insert_;
};

// Bands inserted (or removed), with their objects; places and items as for InsertObjects.
class InsertBands : public Command {
 public:
  struct Item {
    int page = 0, index = 0;
    report::Band band;
  };
  InsertBands(std::string text, std::vector<Item> items, bool insert);
  void apply(report::Template& t) override { insert_ ? put(t) : take(t); }
  void revert(report::Template& t) override { insert_ ? take(t) : put(t); }

 private:
  void put(report::Template& t);
  void take(report::Template& t);
  std::vector<Item> items_;
  bool insert_;
};

// Several commands as one edit: applied in order, taken back in reverse.
class CommandSequence : public Command {
 public:
  explicit CommandSequence(std::string text) : Command(std::move(text)) {}
  void add(std::unique_ptr<Command> c) {
    if (c) parts_.push_back(std::move(c));
  }
  bool empty() const { return parts_.empty(); }
  void apply(report::Template& t) override;
  void revert(report::Template& t) override;

 private:
  std::vector<std::unique_ptr<Command>> parts_;
};

}  // namespace ventor::designer
