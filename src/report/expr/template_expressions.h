// Every expression of a template, compiled once for a report run.
//
// compileTemplate walks the model and compiles, into one ExprProgram, what the fill engine
// evaluates: memo texts, highlight conditions, group conditions, filters, outline texts,
// the values of barcodes, checkboxes and field-bound pictures. The result mirrors the model
// (pages, bands, objects by the same indices). Aggregates that name no band are tied to
// the data band their band belongs to (a footer's, a group footer's).
#pragma once

#include <string>
#include <vector>

#include "report/expr/expr.h"
#include "report/model/template.h"

namespace ventor::report {

struct ViewExpressions {
  // Memos: the text (a memo with an empty text and a DataField shows that field). Barcodes
  // without an expression or field: their static text. Pictures: the FileLink.
  CompiledText text;
  // Barcodes and checkboxes: Expression, else the DataField; pictures: the DataField (the
  // image bytes). -1 when none.
  ExprId value = -1;
  std::vector<ExprId> highlights;  // conditions, parallel to MemoProps::highlights
};

struct BandExpressions {
  ExprId condition = -1;  // group header
  ExprId filter = -1;     // data bands; -1 when there is none
  ExprId outline = -1;
  std::vector<ViewExpressions> objects;  // parallel to Band::objects
};

struct PageExpressions {
  ExprId outline = -1;
  std::vector<BandExpressions> bands;    // parallel to ReportPage::bands
  std::vector<ViewExpressions> objects;  // parallel to ReportPage::objects
};

struct TemplateExpressions {
  ExprProgram program;
  std::vector<PageExpressions> pages;  // parallel to Template::pages
};

// `hostFunctions`: the functions the host offers the expressions besides the built-in ones
// (the template script's).
TemplateExpressions compileTemplate(const Template& tmpl, std::vector<std::string> hostFunctions = {});

}  // namespace ventor::report
