// The templates' expressions: compiled once, evaluated many times.
//
// Syntax (PascalScript expressions): literals 12, 1.5, 1E3, $FF, 'text' ('' for a quote,
// #13 for a character code), True, False, Null; references <DS."Field">, DS."Field" when
// alone, <Variable>, system variables (Page, Page#, TotalPages, TotalPages#, Line, Line#,
// Date, Time, Now, CopyName#, Value); operators with Pascal precedence
//   not, unary -  >  * / div mod and shl shr  >  + - or xor  >  = <> < > <= >= in [...];
// calls of the built-in functions (IIF, FormatFloat, Copy ...) and of the host's functions
// (the template script's, asked of the EvalContext); and the aggregates SUM(expr[, Band[,
// Flags]]), AVG, MIN, MAX and COUNT(Band[, Flags]), each call a symbol of its own
// (eval_context.h).
//
// Compiling never fails: a syntax error, an unknown function or an object property (which
// only a script could supply) compiles to a marker ("[?Name]", "[!expression]") that is
// printed instead, with a diagnostic. Nesting deeper than kMaxNesting and texts longer than
// kMaxLength are refused the same way, so no input can exhaust the stack. Evaluation does
// not parse, and allocates only for the texts it produces.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/expr/eval_context.h"
#include "report/model/template.h"

namespace ventor::report {

using ExprId = int;

// Where an expression stands, for aggregate call sites and messages.
struct CompileSite {
  std::string band;
  std::string object;
  // The data band that aggregates naming no band count (a footer's own data band).
  std::string dataBand;
};

// A memo text cut into literal pieces and expressions.
struct TextPart {
  std::string literal;                       // when expression < 0
  ExprId expression = -1;
  std::optional<DisplayFormat> inlineFormat;  // "[expr #n%2.2f]"
  int index = 0;                              // among the text's expressions, for <Formats>
};

struct CompiledText {
  std::vector<TextPart> parts;
  int expressionCount = 0;
  // Uses Page# or TotalPages#: the text must be finished after pagination.
  bool usesPageMacros = false;
};

class ExprProgram {
 public:
  static constexpr int kMaxNesting = 64;
  static constexpr size_t kMaxLength = 64 * 1024;
  // Variables whose values use variables, one inside the other: real templates build chains
  // of a few dozen (subtotals, taxes, totals); deeper is refused as "too deep", and a chain
  // that comes back to a variable it is already evaluating as a cycle.
  static constexpr int kMaxVariableDepth = 256;

  // Without a template: no report variables; every Name."Field" is a field.
  ExprProgram();
  // With a template: its variables are known (their values compiled), and its dataset
  // aliases and band names help to read bare references and aggregate arguments.
  // `hostFunctions`: the names of the functions the host offers besides the built-in ones.
  explicit ExprProgram(const Template& tmpl, std::vector<std::string> hostFunctions = {});

  ExprId compile(std::string_view expression, const CompileSite& site = {});
  // A text with expressions between `open` and `close` (nested brackets and quoted texts
  // inside an expression are skipped over); without `allowExpressions` all of it is literal.
  CompiledText compileText(std::string_view text, std::string_view open = "[", std::string_view close = "]",
                           bool allowExpressions = true, const CompileSite& site = {});
  // The same for a memo, with its delimiters and switches.
  CompiledText compileMemo(const MemoProps& memo, const CompileSite& site = {});

  Value evaluate(ExprId id, EvalContext& ctx) const;
  // The expression as a condition (isTrue); an empty expression (-1) is true.
  bool test(ExprId id, EvalContext& ctx) const;
  // The text with every expression replaced by its formatted value: the part's inline
  // format, else the memo's format for that expression, HideZeros; `memo` may be null.
  // `lastValue` receives the value of the last expression (the memo's Value).
  std::string render(const CompiledText& text, const MemoProps* memo, EvalContext& ctx, Value* lastValue = nullptr) const;

  const std::vector<FieldSymbol>& fields() const { return fields_; }
  const std::vector<VariableSymbol>& variables() const { return variables_; }
  const std::vector<AggregateSymbol>& aggregates() const { return aggregates_; }
  const std::vector<FunctionSymbol>& functions() const { return functions_; }
  // The variable symbol's number by name, -1 if the program has none.
  int findVariable(std::string_view name) const;
  const std::string& source(ExprId id) const { return exprs_[static_cast<size_t>(id)].source; }
  // True when the expression compiled without a fault (no marker in it).
  bool valid(ExprId id) const { return exprs_[static_cast<size_t>(id)].valid; }
  bool usesPageMacros(ExprId id) const { return exprs_[static_cast<size_t>(id)].pageMacros; }
  // Compile-time remarks: syntax errors, unknown functions and properties.
  const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }

  // Internals shared with the parser and the built-in functions.
  enum class Op : uint8_t;
  struct Node {
    Op op;
    uint8_t fn = 0;      // built-in function
    uint16_t count = 0;  // arguments / set items
    int32_t a = 0, b = 0;
  };

 private:
  friend class ExprParser;
  struct Expr {
    int root = -1;
    std::string source;
    bool valid = true;
    bool pageMacros = false;
  };
  struct Frame;

  Value eval(int node, Frame& f) const;
  Value call(const Node& n, Frame& f) const;
  Value variableValue(int id, Frame& f) const;
  int addVariable(std::string_view name);

  std::vector<Node> nodes_;
  std::vector<int32_t> lists_;       // argument and set-item node indices
  std::vector<Value> constants_;
  std::vector<Expr> exprs_;
  std::vector<FieldSymbol> fields_;
  std::vector<VariableSymbol> variables_;
  std::vector<AggregateSymbol> aggregates_;
  std::vector<FunctionSymbol> functions_;
  std::vector<std::string> hostFunctions_;
  std::vector<std::string> datasetNames_;  // known aliases, for bare references with spaces
  std::vector<std::string> bandNames_;
  std::vector<Diagnostic> diagnostics_;
};

// The system variable of that name (Page, Line#, Date ...), ASCII case-insensitive.
std::optional<SystemVariable> systemVariableNamed(std::string_view name);

// The characters of names and numbers, alike in expressions and template scripts: a name
// starts with a letter, '_' or any byte of a UTF-8 sequence.
inline bool isIdentStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
inline bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the number literal at pos of text (decimal digits with an optional fraction and
// exponent, or '$' and hexadecimal digits) and moves pos past it; an integer that fits in 64
// bits stays an integer. The expressions and the template scripts write numbers alike. A
// malformed literal sets error to a Czech reason.
Value readNumberLiteral(std::string_view text, size_t& pos, std::string& error);

// Cuts a text into literal pieces and expression texts, for tools that need the pieces
// without compiling them: {is expression, text}. Unclosed delimiters leave the rest literal.
std::vector<std::pair<bool, std::string>> splitText(std::string_view text, std::string_view open, std::string_view close);

// The messages of a variable whose value uses itself, and of one nested deeper than
// ExprProgram::kMaxVariableDepth (for hosts that evaluate variables of their own, too).
std::string variableCycleText(const std::string& name);
std::string variablesTooDeepText(const std::string& name);

}  // namespace ventor::report
