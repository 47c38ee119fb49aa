// The state of a script across a report run (internal to the script stage): the program,
// its handlers, the variables, the budget, and the texts compiled for the report's
// expressions.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "report/script/program.h"
#include "report/script/script.h"

namespace ventor::report::script {

// The handler stopped: an error (its message and line) ...
struct ScriptError {
  std::string message;
  int line = 0;
  bool reported = false;  // a fault the reader reported already: the handler stops silently
};
// ... or the budget is spent (or was spent by a handler it called).
struct BudgetSpent {
  int line = 0;
};

// The variables of one call of a routine (-1: the main block and the globals' values).
struct Frame {
  int routine = -1;
  std::vector<Value> values;
  std::vector<Value*> refs;  // every slot, var parameters pointing at the caller's variable
};

struct Script::State {
  Program prog;
  std::string foreignLanguage;  // a script language other than PascalScript: nothing runs
  bool hasCode = false;
  std::unique_ptr<ReportObjects> objects;
  const Template* tmpl = nullptr;
  ExprProgram* program = nullptr;

  // Handlers: per object and event the routine, -1 for none.
  std::vector<std::array<int, kEventCount>> handlers;
  int startReport = -1, stopReport = -1, getValue = -1;
  std::vector<std::string> problems;
  std::set<std::string> unknownNames;  // reported once each
  std::vector<ExprId> expressions;     // the references, compiled
  bool engineTotalPages = false;

  // The run.
  bool linked = false, started = false, stoppedReport = false;
  bool spent = false;  // the budget ran out: nothing runs any more
  std::vector<Value> globals;
  std::vector<char> disabled;  // per routine: failed once, not run again
  int64_t steps = 0, budget = Script::kDefaultStepBudget;
  int calls = 0;     // nesting of calls
  int nesting = 0;   // nesting of nodes being run, across calls
  std::vector<std::vector<Frame>> spareFrames;  // per routine: frames of calls that ended, for the next
  int inExpression = 0;   // running for an expression of the report (no compiling now)
  int variableDepth = 0;  // variables whose values are being evaluated

  // Report variables the script set (Report.Variables, Set): name and value as set.
  std::vector<std::pair<std::string, Value>> variables;
  // Texts compiled as expressions of the report: the expression, or -1 when the text is no
  // valid expression (it stands for itself).
  std::map<std::string, ExprId> compiled;
  std::vector<std::string> pendingCompile;

  std::vector<std::string> warnings;
  std::set<std::string> warned;
  int messages = 0;

  void warn(const std::string& text) {
    if (warned.insert(text).second) warnings.push_back(text);
  }
  void problem(int line, const std::string& text) {
    problems.push_back(line > 0 ? "Skript šablony, řádek " + std::to_string(line) + ": " + text + "."
                                : "Skript šablony: " + text + ".");
  }
  std::string routineName(int routine) const {
    return routine >= 0 ? "proceduře " + prog.routines[static_cast<size_t>(routine)].name : "hlavním bloku skriptu";
  }
};

// Resolves the names of the program in place (link.cpp).
void linkProgram(Script::State& s, const std::function<bool(std::string_view)>& hostVariable);

// The names of the object model (objects.cpp): constants (clRed, fsBold, haCenter, True
// ...), properties by their path after the object ("Font.Style", "Memo.Text"), methods
// ("Picture.LoadFromFile"), Engine's values.
std::optional<Value> namedConstant(std::string_view name);
std::optional<Prop> propertyNamed(std::string_view path);
std::optional<Method> methodNamed(std::string_view path);
std::optional<EngineValue> engineValueNamed(std::string_view name);
// Font styles and frame sides are sets.
inline bool isSetProperty(Prop p) { return p == Prop::FontStyle || p == Prop::FrameTyp; }

}  // namespace ventor::report::script
