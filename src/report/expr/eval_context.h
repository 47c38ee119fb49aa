// What an expression needs from the report run while it is evaluated.
//
// Expressions are compiled once (expr.h); every name they refer to becomes a
// numbered symbol of their ExprProgram: dataset fields, report variables, aggregate call
// sites. Evaluation asks the EvalContext for the current values of those symbols, so the
// fill engine decides what "current" means (the record its band is printing, the page
// being laid out, the aggregates it keeps per call site) and can cache per symbol number.
//
// DataEvalContext is a ready implementation over a DataSetProvider for tests, for
// expressions outside a report run and as a base of the fill engine's own context.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/data/dataset.h"
#include "report/expr/format.h"
#include "report/expr/operations.h"

namespace ventor::report {

enum class SystemVariable : uint8_t {
  Page,             // the current page number
  PageMacro,        // Page#: the page number substituted after pagination
  TotalPages,       // known in the second pass of a two-pass report
  TotalPagesMacro,  // TotalPages#: substituted after pagination
  Line,             // the current record's number within its band's run, from 1
  LineMacro,        // Line#: the record counter across runs
  Date,             // the date the report run started
  Time,             // the time the report run started
  Now,              // date and time
  CopyName,         // CopyName#
  SelfValue,        // Value: in a highlight condition, the memo's own value
};
inline constexpr int kSystemVariableCount = 11;

// A dataset field as the expression names it: <Customers."Company">.
struct FieldSymbol {
  std::string dataSet;
  std::string field;
};

// A name that is no field, function or system variable: a report variable when the
// template declares it (then `expression` is its compiled value), or a value the host may
// supply.
struct VariableSymbol {
  std::string name;
  int expression = -1;  // ExprId of the declared value; -1 when the template has no such variable
  bool declared = false;
};

// One call of SUM, AVG, MIN, MAX or COUNT in a template. Every call site has its own
// accumulator: the fill engine feeds it with `argument` (evaluated for each record the data
// band `band` prints) and resets it after the band holding the call has been printed.
struct AggregateSymbol {
  AggregateFunction function = AggregateFunction::Sum;
  int argument = -1;         // ExprId; -1 for COUNT
  std::string band;          // the data band as written; empty when the call names none
  int flags = 0;             // 1: count records of the band also when it is invisible; 2: running total
  std::string siteBand;      // the band that holds the call (empty outside bands)
  std::string siteObject;    // the object that holds the call
  std::string text;          // the call as written, for messages
};

// A function the host offers besides the built-in ones (the template script's functions).
struct FunctionSymbol {
  std::string name;
};

class EvalContext {
 public:
  virtual ~EvalContext() = default;

  // The formats for conversions and the built-in functions.
  virtual const Locale& locale() const = 0;
  // The current value of a field. `id` numbers the program's fields (ExprProgram::fields()),
  // so implementations can cache the dataset and column per id.
  virtual Value field(int id, const FieldSymbol& symbol) = 0;
  virtual Value systemVariable(SystemVariable v) = 0;
  // The current value of an aggregate call site (ExprProgram::aggregates()).
  virtual Value aggregate(int id, const AggregateSymbol& symbol) = 0;
  // A value the host sets for a variable; nullopt lets a declared variable's expression apply.
  virtual std::optional<Value> variable(int id, const VariableSymbol& symbol) {
    (void)id, (void)symbol;
    return std::nullopt;
  }
  // A call of a host function (ExprProgram::functions()); nullopt when the host has none.
  // Throws EvalError when the function fails.
  virtual std::optional<Value> callFunction(int id, const FunctionSymbol& symbol, std::span<const Value> args) {
    (void)id, (void)symbol, (void)args;
    return std::nullopt;
  }
  // The band being laid out (its name), for messages; empty outside bands.
  virtual std::string_view currentBand() const { return {}; }
  // An expression failed while being evaluated; it yields a marker. Called for every
  // failure: implementations keep one report per expression.
  virtual void reportError(int expressionId, const std::string& message) { (void)expressionId, (void)message; }
};

// An EvalContext over datasets: fields come from the current rows of the provider's
// datasets; system variables, aggregate values and host variables are set by the owner.
class DataEvalContext : public EvalContext {
 public:
  explicit DataEvalContext(DataSetProvider& data, Locale locale = Locale::fromSettings(util::CzechFormats()));

  // Null field values become '', 0 or False by the field's kind (the engine's ConvertNulls);
  // dates, times and binary fields stay null.
  void setConvertNulls(bool on) { convertNulls_ = on; }
  void setSystemVariable(SystemVariable v, Value value) { system_[static_cast<size_t>(v)] = std::move(value); }
  void setAggregate(int id, Value value);
  // A host value for a variable, by name (ASCII case-insensitive).
  void setVariable(const std::string& name, Value value);
  void setCurrentBand(std::string name) { band_ = std::move(name); }
  // The failures reported, one per expression, in order.
  const std::vector<std::string>& errors() const { return errors_; }

  const Locale& locale() const override { return locale_; }
  Value field(int id, const FieldSymbol& symbol) override;
  Value systemVariable(SystemVariable v) override { return system_[static_cast<size_t>(v)]; }
  Value aggregate(int id, const AggregateSymbol& symbol) override;
  std::optional<Value> variable(int id, const VariableSymbol& symbol) override;
  std::string_view currentBand() const override { return band_; }
  void reportError(int expressionId, const std::string& message) override;

 private:
  struct Binding {
    bool resolved = false;
    DataSet* dataSet = nullptr;
    int column = -1;
  };

  DataSetProvider& data_;
  Locale locale_;
  bool convertNulls_ = true;
  std::vector<Binding> bindings_;
  std::array<Value, kSystemVariableCount> system_;
  std::vector<Value> aggregates_;
  std::vector<std::pair<std::string, Value>> variables_;
  std::string band_;
  std::vector<std::string> errors_;
  std::set<int> reported_;
};

}  // namespace ventor::report
