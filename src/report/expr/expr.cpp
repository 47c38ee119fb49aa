// Compiling expressions into a flat tree of nodes, and evaluating it.
//
// The parser is a recursive descent over the source with Pascal's four precedence levels;
// its depth is counted so that no input nests deeper than kMaxNesting. Nodes live in one
// vector per program and refer to each other, to constants and to symbols by index.
#include "report/expr/expr.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "report/expr/functions.h"
#include "util/U_String.h"

namespace ventor::report {

enum class ExprProgram::Op : uint8_t {
  Const, Field, Variable, System, Aggregate, Unknown,
  Neg, Not, Add, Sub, Mul, Div, IntDiv, Mod, And, Or, Xor, Shl, Shr,
  Eq, Ne, Lt, Le, Gt, Ge, In, Range, Array, Call, HostCall
};

namespace {

using Op = ExprProgram::Op;

struct ParseError {
  size_t pos;
  std::string message;
};

bool isKeyword(std::string_view w) {
  for (std::string_view k : {"div", "mod", "and", "or", "xor", "not", "in", "shl", "shr"})
    if (util::SameTextAscii(k, w)) return true;
  return false;
}

struct SystemName {
  std::string_view name;
  SystemVariable var;
};
constexpr std::array<SystemName, 11> kSystemNames = {{{"Page", SystemVariable::Page},
                                                       {"Page#", SystemVariable::PageMacro},
                                                       {"TotalPages", SystemVariable::TotalPages},
                                                       {"TotalPages#", SystemVariable::TotalPagesMacro},
                                                       {"Line", SystemVariable::Line},
                                                       {"Line#", SystemVariable::LineMacro},
                                                       {"Date", SystemVariable::Date},
                                                       {"Time", SystemVariable::Time},
                                                       {"Now", SystemVariable::Now},
                                                       {"CopyName#", SystemVariable::CopyName},
                                                       {"Value", SystemVariable::SelfValue}}};

std::optional<SystemVariable> findSystem(std::string_view name) { return systemVariableNamed(name); }

std::optional<AggregateFunction> findAggregate(std::string_view name) {
  if (util::SameTextAscii(name, "SUM")) return AggregateFunction::Sum;
  if (util::SameTextAscii(name, "AVG")) return AggregateFunction::Avg;
  if (util::SameTextAscii(name, "MIN")) return AggregateFunction::Min;
  if (util::SameTextAscii(name, "MAX")) return AggregateFunction::Max;
  if (util::SameTextAscii(name, "COUNT")) return AggregateFunction::Count;
  return std::nullopt;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

std::string marker(char kind, std::string_view what) { return std::string("[") + kind + std::string(what) + "]"; }

constexpr int kMaxHeight = 256;      // of one expression's tree
constexpr int kMaxEvalDepth = 1024;  // across variables that use variables

}  // namespace

// ---------------------------------------------------------------------------------------------
// The parser

class ExprParser {
 public:
  ExprParser(ExprProgram& p, std::string_view src, const CompileSite& site)
      : p_(p), s_(src), site_(site), first_(static_cast<int>(p.nodes_.size())) {}

  int parse() {
    const int root = expression();
    space();
    if (pos_ < s_.size()) fail("za výrazem následuje ještě „" + std::string(s_.substr(pos_, 20)) + "“");
    return root;
  }

  bool pageMacros = false;
  bool valid = true;

 private:
  [[noreturn]] void fail(const std::string& message) { throw ParseError{pos_, message}; }

  void space() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) ++pos_;
  }
  char peek() {
    space();
    return pos_ < s_.size() ? s_[pos_] : '\0';
  }
  bool accept(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  void expect(char c) {
    if (!accept(c)) fail(std::string("chybí „") + c + "“");
  }
  // A keyword operator at the position (a whole word).
  bool acceptWord(std::string_view w) {
    space();
    if (s_.size() - pos_ < w.size() || !util::SameTextAscii(s_.substr(pos_, w.size()), w)) return false;
    if (pos_ + w.size() < s_.size() && isIdentChar(s_[pos_ + w.size()])) return false;
    pos_ += w.size();
    return true;
  }

  // Every node knows the height of its tree: evaluation recurses that deep, so trees are
  // kept below kMaxHeight whatever their form (a chain of 5000 additions is as deep as
  // 5000 parentheses).
  int node(Op op, int32_t a = 0, int32_t b = 0, uint16_t count = 0, uint8_t fn = 0) {
    int h = 0;
    auto child = [&](int32_t n) { h = std::max(h, heights_[static_cast<size_t>(n - first_)]); };
    switch (op) {
      case Op::Neg:
      case Op::Not: child(a); break;
      case Op::Const:
      case Op::Field:
      case Op::Variable:
      case Op::System:
      case Op::Aggregate:
      case Op::Unknown: break;
      case Op::In:
        child(a);
        for (uint16_t k = 0; k < count; ++k) child(p_.lists_[static_cast<size_t>(b + k)]);
        break;
      case Op::Call:
      case Op::HostCall:
      case Op::Array:
        for (uint16_t k = 0; k < count; ++k) child(p_.lists_[static_cast<size_t>(a + k)]);
        break;
      default:
        child(a);
        child(b);
        break;
    }
    if (h + 1 > kMaxHeight) fail("výraz je příliš složitý");
    p_.nodes_.push_back({op, fn, count, a, b});
    heights_.push_back(h + 1);
    return static_cast<int>(p_.nodes_.size()) - 1;
  }
  int constant(Value v) {
    p_.constants_.push_back(std::move(v));
    return node(Op::Const, static_cast<int32_t>(p_.constants_.size()) - 1);
  }
  int unknown(const std::string& name, const std::string& why) {
    valid = false;
    p_.diagnostics_.push_back({0, where() + why});
    p_.constants_.emplace_back(marker('?', name));
    return node(Op::Unknown, static_cast<int32_t>(p_.constants_.size()) - 1);
  }
  std::string where() const {
    std::string w = "Výraz „" + std::string(s_) + "“";
    if (!site_.object.empty()) w += " (" + site_.object + ")";
    return w + ": ";
  }

  struct Depth {
    explicit Depth(ExprParser& p) : p_(p) {
      if (++p_.depth_ > ExprProgram::kMaxNesting) p_.fail("výraz je vnořen příliš hluboko");
    }
    ~Depth() { --p_.depth_; }
    ExprParser& p_;
  };

  // relational: = <> < > <= >= in
  int expression() {
    Depth guard(*this);
    int left = simple();
    for (;;) {
      const char c = peek();
      Op op;
      if (c == '=') {
        ++pos_, op = Op::Eq;
      } else if (c == '<' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '>') {
        pos_ += 2, op = Op::Ne;
      } else if (c == '<' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '=') {
        pos_ += 2, op = Op::Le;
      } else if (c == '>' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '=') {
        pos_ += 2, op = Op::Ge;
      } else if (c == '<') {
        ++pos_, op = Op::Lt;
      } else if (c == '>') {
        ++pos_, op = Op::Gt;
      } else if (acceptWord("in")) {
        left = inSet(left);
        continue;
      } else {
        return left;
      }
      const int right = simple();
      left = node(op, left, right);
    }
  }

  int inSet(int left) {
    expect('[');
    std::vector<int32_t> items;
    if (!accept(']')) {
      do {
        int item = expression();
        space();
        if (s_.substr(pos_, 2) == "..") {
          pos_ += 2;
          item = node(Op::Range, item, expression());
        }
        items.push_back(item);
      } while (accept(','));
      expect(']');
    }
    return node(Op::In, left, list(items), static_cast<uint16_t>(items.size()));
  }

  int32_t list(const std::vector<int32_t>& items) {
    if (items.size() > 0xFFFF) fail("příliš mnoho položek");
    const int32_t start = static_cast<int32_t>(p_.lists_.size());
    p_.lists_.insert(p_.lists_.end(), items.begin(), items.end());
    return start;
  }

  // additive: + - or xor
  int simple() {
    int left = term();
    for (;;) {
      Op op;
      const char c = peek();
      if (c == '+') ++pos_, op = Op::Add;
      else if (c == '-') ++pos_, op = Op::Sub;
      else if (acceptWord("or")) op = Op::Or;
      else if (acceptWord("xor")) op = Op::Xor;
      else return left;
      left = node(op, left, term());
    }
  }

  // multiplicative: * / div mod and shl shr
  int term() {
    int left = factor();
    for (;;) {
      Op op;
      const char c = peek();
      if (c == '*') ++pos_, op = Op::Mul;
      else if (c == '/') ++pos_, op = Op::Div;
      else if (acceptWord("div")) op = Op::IntDiv;
      else if (acceptWord("mod")) op = Op::Mod;
      else if (acceptWord("and")) op = Op::And;
      else if (acceptWord("shl")) op = Op::Shl;
      else if (acceptWord("shr")) op = Op::Shr;
      else return left;
      left = node(op, left, factor());
    }
  }

  int factor() {
    Depth guard(*this);
    if (acceptWord("not")) return node(Op::Not, factor());
    if (accept('-')) return node(Op::Neg, factor());
    if (accept('+')) return factor();
    return primary();
  }

  int primary() {
    const char c = peek();
    if (c == '\0') fail("výraz nečekaně končí");
    if (c == '(') {
      ++pos_;
      const int e = expression();
      expect(')');
      return e;
    }
    if (c == '\'' || c == '#') return constant(stringLiteral());
    if (isDigit(c) || c == '$') return number();
    if (c == '<') return reference();
    if (c == '[') fail("pole hodnot smí stát jen jako parametr funkce Format nebo za „in“");
    if (isIdentStart(c)) return identifier();
    fail(std::string("nečekaný znak „") + c + "“");
  }

  std::string stringLiteral() {
    std::string out;
    for (;;) {
      if (pos_ < s_.size() && s_[pos_] == '\'') {
        ++pos_;
        for (;;) {
          if (pos_ >= s_.size()) fail("neukončený text");
          if (s_[pos_] == '\'') {
            if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
              out += '\'';
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          out += s_[pos_++];
        }
      } else if (pos_ < s_.size() && s_[pos_] == '#') {
        ++pos_;
        size_t start = pos_;
        int base = 10;
        if (pos_ < s_.size() && s_[pos_] == '$') base = 16, start = ++pos_;
        while (pos_ < s_.size() && (isDigit(s_[pos_]) || (base == 16 && std::isxdigit(static_cast<unsigned char>(s_[pos_]))))) ++pos_;
        uint32_t code = 0;
        auto [ptr, ec] = std::from_chars(s_.data() + start, s_.data() + pos_, code, base);
        if (start == pos_ || ec != std::errc()) fail("za # má stát kód znaku");
        try {
          out += std::get<std::string>(builtin::call(builtin::Fn::Chr, std::array<Value, 1>{int64_t{code}}, Locale{}));
        } catch (const EvalError& e) {
          fail(e.what());  // a code that names no character: a syntax error, not a failure of the compile
        }
      } else {
        return out;
      }
    }
  }

  int number() {
    std::string error;
    const Value v = readNumberLiteral(s_, pos_, error);
    if (!error.empty()) fail(error);
    return constant(v);
  }

  int field(std::string_view dataSet, std::string_view fieldName) {
    const std::string ds(trimmed(dataSet)), f(fieldName);
    for (size_t i = 0; i < p_.fields_.size(); ++i)
      if (util::SameTextAscii(p_.fields_[i].dataSet, ds) && util::SameTextAscii(p_.fields_[i].field, f))
        return node(Op::Field, static_cast<int32_t>(i));
    p_.fields_.push_back({ds, f});
    return node(Op::Field, static_cast<int32_t>(p_.fields_.size()) - 1);
  }

  bool knownDataSet(std::string_view name) const {
    for (const std::string& d : p_.datasetNames_)
      if (util::SameTextAscii(d, name)) return true;
    return false;
  }

  // A name alone: a declared variable, a system variable, or a variable the host may set.
  int name(std::string_view n) {
    const int var = p_.findVariable(n);
    if (var >= 0 && p_.variables_[static_cast<size_t>(var)].declared) return node(Op::Variable, var);
    if (auto sys = findSystem(n)) {
      if (*sys == SystemVariable::PageMacro || *sys == SystemVariable::TotalPagesMacro) pageMacros = true;
      return node(Op::System, static_cast<int32_t>(*sys));
    }
    return node(Op::Variable, p_.addVariable(n));
  }

  // <DS."Field">, <Variable>, <Page#>
  int reference() {
    const size_t open = pos_++;
    size_t k = pos_;
    bool quoted = false;
    while (k < s_.size() && (quoted || s_[k] != '>')) {
      if (s_[k] == '"') quoted = !quoted;
      ++k;
    }
    if (k >= s_.size()) {
      pos_ = open;
      fail("odkaz začatý „<“ nemá konec „>“");
    }
    const std::string_view content = trimmed(s_.substr(pos_, k - pos_));
    pos_ = k + 1;
    if (content.empty()) fail("prázdný odkaz <>");
    const size_t q = content.find(".\"");
    if (q != std::string_view::npos) {
      const size_t end = content.find('"', q + 2);
      if (end == std::string_view::npos || end + 1 != content.size()) fail("chybný odkaz na pole <" + std::string(content) + ">");
      return field(content.substr(0, q), content.substr(q + 2, end - q - 2));
    }
    const int var = p_.findVariable(content);
    if (var >= 0 && p_.variables_[static_cast<size_t>(var)].declared) return node(Op::Variable, var);
    if (findSystem(content)) return name(content);
    const size_t dot = content.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && dot + 1 < content.size() &&
        (p_.datasetNames_.empty() || knownDataSet(trimmed(content.substr(0, dot)))))
      return field(content.substr(0, dot), content.substr(dot + 1));
    return name(content);
  }

  // Name."Field" without angle brackets; the dataset name may contain spaces.
  std::optional<int> bareField() {
    // A known alias, longest first.
    size_t best = 0;
    for (const std::string& d : p_.datasetNames_)
      if (d.size() > best && s_.size() - pos_ >= d.size() + 2 && util::SameTextAscii(s_.substr(pos_, d.size()), d) &&
          s_.substr(pos_ + d.size(), 2) == ".\"")
        best = d.size();
    size_t nameEnd = best ? pos_ + best : std::string_view::npos;
    if (!best) {
      // Words and blanks up to ."; no operator word among them.
      size_t k = pos_;
      while (k < s_.size() && (isIdentChar(s_[k]) || s_[k] == ' ')) ++k;
      if (s_.substr(k, 2) != ".\"") return std::nullopt;
      std::string_view words = s_.substr(pos_, k - pos_);
      size_t w = 0;
      while (w < words.size()) {
        while (w < words.size() && words[w] == ' ') ++w;
        size_t e = w;
        while (e < words.size() && words[e] != ' ') ++e;
        if (e > w && isKeyword(words.substr(w, e - w))) return std::nullopt;
        w = e;
      }
      nameEnd = k;
    }
    const size_t close = s_.find('"', nameEnd + 2);
    if (close == std::string_view::npos) fail("neukončený název pole");
    const std::string_view ds = s_.substr(pos_, nameEnd - pos_);
    const std::string_view f = s_.substr(nameEnd + 2, close - nameEnd - 2);
    pos_ = close + 1;
    return field(ds, f);
  }

  int identifier() {
    if (auto f = bareField()) return *f;
    const size_t start = pos_;
    while (pos_ < s_.size() && isIdentChar(s_[pos_])) ++pos_;
    // Page#, TotalPages#, Line#, CopyName#
    if (pos_ < s_.size() && s_[pos_] == '#' && findSystem(std::string(s_.substr(start, pos_ - start)) + "#")) ++pos_;
    const std::string_view word = s_.substr(start, pos_ - start);
    if (isKeyword(word)) {
      pos_ = start;
      fail("operátor „" + std::string(word) + "“ na místě hodnoty");
    }
    if (util::SameTextAscii(word, "True")) return constant(true);
    if (util::SameTextAscii(word, "False")) return constant(false);
    if (util::SameTextAscii(word, "Null") || util::SameTextAscii(word, "nil")) return constant(Value{});
    if (peek() == '(') {
      // Date(), Time(), Now(): the system variables written as calls.
      size_t k = pos_ + 1;
      while (k < s_.size() && s_[k] == ' ') ++k;
      if (k < s_.size() && s_[k] == ')' && findSystem(word) && !builtin::find(word)) {
        pos_ = k + 1;
        return name(word);
      }
      return call(word);
    }
    if (pos_ < s_.size() && s_[pos_] == '.' && pos_ + 1 < s_.size() && isIdentStart(s_[pos_ + 1])) {
      // Name.Property: a field of a known dataset, else a property of a report object.
      size_t k = pos_;
      while (k < s_.size() && s_[k] == '.' && k + 1 < s_.size() && isIdentStart(s_[k + 1])) {
        ++k;
        while (k < s_.size() && isIdentChar(s_[k])) ++k;
      }
      const std::string_view member = s_.substr(pos_ + 1, k - pos_ - 1);
      const std::string_view whole = s_.substr(start, k - start);
      pos_ = k;
      if (member.find('.') == std::string_view::npos && (knownDataSet(word))) return field(word, member);
      if (peek() == '(') skipArguments();
      return unknown(std::string(whole), "vlastnost nebo metodu objektu " + std::string(whole) +
                                             " lze získat jen skriptem šablony, ne ve výrazu.");
    }
    if (const builtin::Info* f = builtin::find(word); f && f->minArgs == 0) return node(Op::Call, 0, 0, 0, static_cast<uint8_t>(f->fn));
    return name(word);
  }

  void skipArguments() {
    expect('(');
    if (accept(')')) return;
    do argument();
    while (accept(','));
    expect(')');
  }

  // An argument: an expression, or an array of them (Format's second parameter).
  int argument() {
    if (peek() == '[') {
      ++pos_;
      std::vector<int32_t> items;
      if (!accept(']')) {
        do items.push_back(expression());
        while (accept(','));
        expect(']');
      }
      return node(Op::Array, list(items), 0, static_cast<uint16_t>(items.size()));
    }
    return expression();
  }

  // A band name or a flags number inside an aggregate call.
  std::string bandArgument() {
    space();
    if (peek() == '\'') return stringLiteral();
    const size_t start = pos_;
    while (pos_ < s_.size() && isIdentChar(s_[pos_])) ++pos_;
    if (start == pos_) fail("druhým parametrem souhrnné funkce má být název datového pásu");
    return std::string(s_.substr(start, pos_ - start));
  }

  int flagsArgument() {
    space();
    const size_t start = pos_;
    while (pos_ < s_.size() && isDigit(s_[pos_])) ++pos_;
    int flags = 0;
    auto [p, ec] = std::from_chars(s_.data() + start, s_.data() + pos_, flags);
    if (start == pos_ || ec != std::errc()) fail("třetím parametrem souhrnné funkce má být číslo");
    return flags;
  }

  bool knownBand(std::string_view n) const {
    for (const std::string& b : p_.bandNames_)
      if (util::SameTextAscii(b, n)) return true;
    return false;
  }

  // After the first argument of MIN or MAX: does a band name follow (the aggregate)?
  bool bandFollows() {
    const size_t save = pos_;
    space();
    size_t k = pos_;
    while (k < s_.size() && isIdentChar(s_[k])) ++k;
    const std::string_view w = s_.substr(pos_, k - pos_);
    pos_ = save;
    if (w.empty()) return false;
    if (!p_.bandNames_.empty()) return knownBand(w);
    size_t after = k;
    while (after < s_.size() && s_[after] == ' ') ++after;
    return (after < s_.size() && (s_[after] == ')' || s_[after] == ',')) && p_.findVariable(w) < 0 && !findSystem(w);
  }

  // The rest of an aggregate call after "NAME(" (and, but for COUNT, its first argument).
  int aggregate(AggregateFunction f, size_t callStart, int arg, size_t argStart, size_t argEnd) {
    AggregateSymbol a;
    a.function = f;
    a.siteBand = site_.band;
    a.siteObject = site_.object;
    if (f != AggregateFunction::Count) {
      p_.exprs_.push_back({arg, std::string(trimmed(s_.substr(argStart, argEnd - argStart))), true, false});
      a.argument = static_cast<int>(p_.exprs_.size()) - 1;
    }
    if (f == AggregateFunction::Count ? peek() != ')' : accept(',')) {
      a.band = bandArgument();
      if (accept(',')) a.flags = flagsArgument();
    }
    expect(')');
    if (a.band.empty()) a.band = site_.dataBand;
    a.text = std::string(s_.substr(callStart, pos_ - callStart));
    p_.aggregates_.push_back(std::move(a));
    return node(Op::Aggregate, static_cast<int32_t>(p_.aggregates_.size()) - 1);
  }

  int call(std::string_view fname) {
    const size_t callStart = pos_ - fname.size();
    const builtin::Info* info = builtin::find(fname);
    expect('(');
    std::vector<int32_t> args;
    if (auto agg = findAggregate(fname)) {
      if (*agg == AggregateFunction::Count) return aggregate(*agg, callStart, -1, pos_, pos_);
      space();
      const size_t argStart = pos_;
      const int first = argument();
      const size_t argEnd = pos_;
      // MIN(x) and MIN(x, Band) are aggregates; MIN(a, b) is the smaller of two values.
      const bool minMax = *agg == AggregateFunction::Min || *agg == AggregateFunction::Max;
      if (!minMax || peek() != ',') return aggregate(*agg, callStart, first, argStart, argEnd);
      const size_t comma = pos_;
      ++pos_;
      if (bandFollows()) {
        pos_ = comma;
        return aggregate(*agg, callStart, first, argStart, argEnd);
      }
      args.push_back(first);
      do args.push_back(argument());
      while (accept(','));
      expect(')');
    } else if (!accept(')')) {
      do args.push_back(argument());
      while (accept(','));
      expect(')');
    }
    if (!info) {
      for (const std::string& h : p_.hostFunctions_)
        if (util::SameTextAscii(h, fname)) return hostCall(fname, args);
      return unknown(std::string(fname), "funkce " + std::string(fname) + " není vestavěná ani ve skriptu šablony.");
    }
    const int n = static_cast<int>(args.size());
    if (n < info->minArgs || n > info->maxArgs)
      fail("funkce " + std::string(info->name) + " má mít " + std::to_string(info->minArgs) +
           (info->maxArgs != info->minArgs ? " až " + std::to_string(info->maxArgs) : std::string()) + " parametrů");
    for (size_t i = 0; i < args.size(); ++i)
      if (p_.nodes_[static_cast<size_t>(args[i])].op == Op::Array && !(info->fn == builtin::Fn::Format && i == 1))
        fail("pole hodnot smí stát jen jako parametr funkce Format");
    return node(Op::Call, list(args), 0, static_cast<uint16_t>(n), static_cast<uint8_t>(info->fn));
  }

  int hostCall(std::string_view fname, const std::vector<int32_t>& args) {
    for (const int32_t a : args)
      if (p_.nodes_[static_cast<size_t>(a)].op == Op::Array) fail("pole hodnot smí stát jen jako parametr funkce Format");
    int32_t symbol = -1;
    for (size_t i = 0; i < p_.functions_.size(); ++i)
      if (util::SameTextAscii(p_.functions_[i].name, fname)) symbol = static_cast<int32_t>(i);
    if (symbol < 0) {
      p_.functions_.push_back({std::string(fname)});
      symbol = static_cast<int32_t>(p_.functions_.size()) - 1;
    }
    return node(Op::HostCall, list(args), symbol, static_cast<uint16_t>(args.size()));
  }

  ExprProgram& p_;
  std::string_view s_;
  const CompileSite& site_;
  const int first_;           // the first node of this parse
  std::vector<int> heights_;  // of the nodes from first_ on
  size_t pos_ = 0;
  int depth_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The program

// The variables being evaluated, innermost first, each a link on the stack of its caller.
struct VariableLink {
  int id;
  const VariableLink* outer;
};

struct ExprProgram::Frame {
  EvalContext& ctx;
  const Locale& loc;
  ExprId id;
  const VariableLink* variables = nullptr;
  int variableDepth = 0;
  int depth = 0;
};

namespace {

// "Výraz „…“ (pás …): " for run-time reports.
std::string where(const std::string& source, const EvalContext& ctx) {
  std::string w = "Výraz „" + source + "“";
  if (!ctx.currentBand().empty()) w += " (pás " + std::string(ctx.currentBand()) + ")";
  return w + ": ";
}

}  // namespace

std::string variableCycleText(const std::string& name) { return "proměnná " + name + " odkazuje sama na sebe"; }

std::string variablesTooDeepText(const std::string& name) {
  return "proměnná " + name + ": proměnné na sebe odkazují příliš hluboko (nejvýše " +
         std::to_string(ExprProgram::kMaxVariableDepth) + " za sebou)";
}

namespace {

class EvalDepth {
 public:
  explicit EvalDepth(int& depth) : depth_(depth) {
    if (++depth_ > kMaxEvalDepth) {
      --depth_;
      throw EvalError("výraz je příliš složitý");
    }
  }
  ~EvalDepth() { --depth_; }

 private:
  int& depth_;
};

}  // namespace

ExprProgram::ExprProgram() = default;

std::optional<SystemVariable> systemVariableNamed(std::string_view name) {
  for (const SystemName& s : kSystemNames)
    if (util::SameTextAscii(s.name, name)) return s.var;
  return std::nullopt;
}

ExprProgram::ExprProgram(const Template& tmpl, std::vector<std::string> hostFunctions)
    : hostFunctions_(std::move(hostFunctions)) {
  for (const DataSetRef& d : tmpl.datasets) {
    if (!d.dataSetName.empty()) datasetNames_.push_back(d.dataSetName);
    if (!d.dataSet.empty()) datasetNames_.push_back(d.dataSet);
  }
  for (const ReportPage& p : tmpl.pages) {
    if (!p.dataSetName.empty()) datasetNames_.push_back(p.dataSetName);
    for (const Band& b : p.bands) {
      bandNames_.push_back(b.name);
      if (!b.dataSetName.empty()) datasetNames_.push_back(b.dataSetName);
    }
  }
  // Variables first as symbols, so that their values may refer to each other.
  std::vector<const Variable*> vars;
  for (const Variable& v : tmpl.variables) vars.push_back(&v);
  for (const VariableCategory& c : tmpl.variableCategories)
    for (const Variable& v : c.variables) vars.push_back(&v);
  for (const Variable* v : vars) {
    const int id = addVariable(v->name);
    variables_[static_cast<size_t>(id)].declared = true;
  }
  for (const Variable* v : vars) {
    const int id = findVariable(v->name);
    if (!trimmed(v->value).empty())
      variables_[static_cast<size_t>(id)].expression = compile(v->value, {"", "proměnná " + v->name});
  }
}

int ExprProgram::findVariable(std::string_view name) const {
  for (size_t i = 0; i < variables_.size(); ++i)
    if (util::SameTextAscii(variables_[i].name, name)) return static_cast<int>(i);
  return -1;
}

int ExprProgram::addVariable(std::string_view name) {
  const int existing = findVariable(name);
  if (existing >= 0) return existing;
  variables_.push_back({std::string(name), -1, false});
  return static_cast<int>(variables_.size()) - 1;
}

ExprId ExprProgram::compile(std::string_view expression, const CompileSite& site) {
  const ExprId id = static_cast<ExprId>(exprs_.size());
  exprs_.push_back({-1, std::string(trimmed(expression)), true, false});
  if (exprs_[static_cast<size_t>(id)].source.empty()) return id;
  auto failWith = [&](const std::string& message) {
    std::string where = "Výraz „" + exprs_[static_cast<size_t>(id)].source.substr(0, 200) + "“";
    if (!site.object.empty()) where += " (" + site.object + ")";
    diagnostics_.push_back({0, where + ": " + message + "."});
    constants_.push_back(marker('!', exprs_[static_cast<size_t>(id)].source.substr(0, 200)));
    nodes_.push_back({Op::Unknown, 0, 0, static_cast<int32_t>(constants_.size()) - 1, 0});
    exprs_[static_cast<size_t>(id)].root = static_cast<int>(nodes_.size()) - 1;
    exprs_[static_cast<size_t>(id)].valid = false;
  };
  if (expression.size() > kMaxLength) {
    failWith("výraz je příliš dlouhý");
    return id;
  }
  // Parse from the stored copy: symbols and messages refer to it.
  const std::string source = exprs_[static_cast<size_t>(id)].source;
  const size_t nodes = nodes_.size(), lists = lists_.size(), consts = constants_.size(), exprCount = exprs_.size();
  const size_t fieldCount = fields_.size(), varCount = variables_.size(), aggCount = aggregates_.size();
  const size_t functionCount = functions_.size();
  const size_t diagCount = diagnostics_.size();
  ExprParser parser(*this, source, site);
  try {
    const int root = parser.parse();
    Expr& e = exprs_[static_cast<size_t>(id)];
    e.root = root;
    e.valid = parser.valid;
    e.pageMacros = parser.pageMacros;
  } catch (const ParseError& err) {
    // Drop what the failed parse added, then stand a marker in its place.
    nodes_.resize(nodes), lists_.resize(lists), constants_.resize(consts), exprs_.resize(exprCount);
    fields_.resize(fieldCount), variables_.resize(varCount), aggregates_.resize(aggCount), diagnostics_.resize(diagCount);
    functions_.resize(functionCount);
    failWith(err.message + " (znak " + std::to_string(err.pos + 1) + ")");
  }
  return id;
}

Value ExprProgram::evaluate(ExprId id, EvalContext& ctx) const {
  if (id < 0) return {};
  const Expr& e = exprs_[static_cast<size_t>(id)];
  if (e.root < 0) return {};
  Frame f{ctx, ctx.locale(), id};
  std::string failure;
  try {
    return eval(e.root, f);
  } catch (const EvalError& err) {
    failure = err.what();
  } catch (const FormatError& err) {
    failure = err.what();
  }
  ctx.reportError(id, where(e.source, ctx) + failure);
  return marker('!', e.source);
}

bool ExprProgram::test(ExprId id, EvalContext& ctx) const {
  if (id < 0 || exprs_[static_cast<size_t>(id)].root < 0) return true;
  return isTrue(evaluate(id, ctx), ctx.locale());
}

Value ExprProgram::variableValue(int id, Frame& f) const {
  const VariableSymbol& v = variables_[static_cast<size_t>(id)];
  if (auto host = f.ctx.variable(id, v)) return *host;
  if (v.expression >= 0) {
    for (const VariableLink* l = f.variables; l; l = l->outer)
      if (l->id == id) throw EvalError(variableCycleText(v.name));
    if (f.variableDepth >= kMaxVariableDepth) throw EvalError(variablesTooDeepText(v.name));
    const int root = exprs_[static_cast<size_t>(v.expression)].root;
    if (root < 0) return {};
    const VariableLink link{id, f.variables};
    f.variables = &link;
    ++f.variableDepth;
    struct Leave {
      Frame& f;
      const VariableLink* outer;
      ~Leave() {
        f.variables = outer;
        --f.variableDepth;
      }
    } leave{f, link.outer};
    return eval(root, f);
  }
  if (v.declared) return {};
  f.ctx.reportError(f.id, where(exprs_[static_cast<size_t>(f.id)].source, f.ctx) + "neznámý název " + v.name + ".");
  return marker('?', v.name);
}

Value ExprProgram::call(const Node& n, Frame& f) const {
  const auto fn = static_cast<builtin::Fn>(n.fn);
  const int32_t* args = lists_.data() + n.a;
  if (fn == builtin::Fn::IIF) return isTrue(eval(args[0], f), f.loc) ? eval(args[1], f) : eval(args[2], f);
  // Small calls keep their arguments on the stack.
  std::array<Value, 4> small;
  std::vector<Value> large;
  size_t count = n.count;
  if (fn == builtin::Fn::Format && n.count == 2 && nodes_[static_cast<size_t>(args[1])].op == Op::Array) {
    const Node& arr = nodes_[static_cast<size_t>(args[1])];
    large.reserve(1 + arr.count);
    large.push_back(eval(args[0], f));
    for (uint16_t k = 0; k < arr.count; ++k) large.push_back(eval(lists_[static_cast<size_t>(arr.a + k)], f));
    return builtin::call(fn, large, f.loc);
  }
  if (count <= small.size()) {
    for (size_t k = 0; k < count; ++k) small[k] = eval(args[k], f);
    return builtin::call(fn, std::span<const Value>(small.data(), count), f.loc);
  }
  for (size_t k = 0; k < count; ++k) large.push_back(eval(args[k], f));
  return builtin::call(fn, large, f.loc);
}

Value ExprProgram::eval(int idx, Frame& f) const {
  const EvalDepth guard(f.depth);
  const Node& n = nodes_[static_cast<size_t>(idx)];
  switch (n.op) {
    case Op::Const:
    case Op::Unknown: return constants_[static_cast<size_t>(n.a)];
    case Op::Field: return f.ctx.field(n.a, fields_[static_cast<size_t>(n.a)]);
    case Op::Variable: return variableValue(n.a, f);
    case Op::System: return f.ctx.systemVariable(static_cast<SystemVariable>(n.a));
    case Op::Aggregate: return f.ctx.aggregate(n.a, aggregates_[static_cast<size_t>(n.a)]);
    case Op::Neg: return negate(eval(n.a, f), f.loc);
    case Op::Not: return logicalNot(eval(n.a, f), f.loc);
    case Op::Add: return add(eval(n.a, f), eval(n.b, f), f.loc);
    case Op::Sub: return subtract(eval(n.a, f), eval(n.b, f), f.loc);
    case Op::Mul: return multiply(eval(n.a, f), eval(n.b, f), f.loc);
    case Op::Div: return divide(eval(n.a, f), eval(n.b, f), f.loc);
    case Op::IntDiv: return intDivide(eval(n.a, f), eval(n.b, f), f.loc);
    case Op::Mod: return modulo(eval(n.a, f), eval(n.b, f), f.loc);
    case Op::And: {
      // Booleans short-circuit, as the language evaluates them.
      Value left = eval(n.a, f);
      if (auto* b = std::get_if<bool>(&left); b && !*b) return false;
      return logicalAnd(left, eval(n.b, f), f.loc);
    }
    case Op::Or: {
      Value left = eval(n.a, f);
      if (auto* b = std::get_if<bool>(&left); b && *b) return true;
      return logicalOr(left, eval(n.b, f), f.loc);
    }
    case Op::Xor: return logicalXor(eval(n.a, f), eval(n.b, f), f.loc);
    case Op::Shl: return shiftLeft(eval(n.a, f), eval(n.b, f), f.loc);
    case Op::Shr: return shiftRight(eval(n.a, f), eval(n.b, f), f.loc);
    case Op::Eq: return compare(eval(n.a, f), eval(n.b, f), f.loc) == 0;
    case Op::Ne: return compare(eval(n.a, f), eval(n.b, f), f.loc) != 0;
    case Op::Lt: return compare(eval(n.a, f), eval(n.b, f), f.loc) < 0;
    case Op::Le: return compare(eval(n.a, f), eval(n.b, f), f.loc) <= 0;
    case Op::Gt: return compare(eval(n.a, f), eval(n.b, f), f.loc) > 0;
    case Op::Ge: return compare(eval(n.a, f), eval(n.b, f), f.loc) >= 0;
    case Op::In: {
      const Value x = eval(n.a, f);
      for (uint16_t k = 0; k < n.count; ++k) {
        const int item = lists_[static_cast<size_t>(n.b + k)];
        const Node& it = nodes_[static_cast<size_t>(item)];
        if (it.op == Op::Range) {
          if (compare(x, eval(it.a, f), f.loc) >= 0 && compare(x, eval(it.b, f), f.loc) <= 0) return true;
        } else if (compare(x, eval(item, f), f.loc) == 0) {
          return true;
        }
      }
      return false;
    }
    case Op::Call: return call(n, f);
    case Op::HostCall: {
      std::vector<Value> args;
      args.reserve(n.count);
      for (uint16_t k = 0; k < n.count; ++k) args.push_back(eval(lists_[static_cast<size_t>(n.a + k)], f));
      const FunctionSymbol symbol = functions_[static_cast<size_t>(n.b)];
      if (auto v = f.ctx.callFunction(n.b, symbol, args)) return *v;
      throw EvalError("funkce " + symbol.name + " není k dispozici");
    }
    case Op::Range:
    case Op::Array: break;
  }
  throw EvalError("neplatný výraz");
}

// ---------------------------------------------------------------------------------------------
// Texts with expressions

Value readNumberLiteral(std::string_view s, size_t& pos, std::string& error) {
  const size_t start = pos;
  if (pos < s.size() && s[pos] == '$') {
    ++pos;
    const size_t digits = pos;
    while (pos < s.size() && std::isxdigit(static_cast<unsigned char>(s[pos]))) ++pos;
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data() + digits, s.data() + pos, v, 16);
    if (digits == pos || ec != std::errc()) error = "chybné šestnáctkové číslo";
    return static_cast<int64_t>(v);
  }
  while (pos < s.size() && isDigit(s[pos])) ++pos;
  bool real = false;
  if (pos + 1 < s.size() && s[pos] == '.' && isDigit(s[pos + 1])) {
    real = true;
    ++pos;
    while (pos < s.size() && isDigit(s[pos])) ++pos;
  }
  if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
    size_t k = pos + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    if (k < s.size() && isDigit(s[k])) {
      real = true;
      pos = k;
      while (pos < s.size() && isDigit(s[pos])) ++pos;
    }
  }
  const std::string_view text = s.substr(start, pos - start);
  if (!real) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc()) return v;
  }
  double d = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  if (ec != std::errc() || !std::isfinite(d)) error = "chybné číslo " + std::string(text);
  return d;
}

std::vector<std::pair<bool, std::string>> splitText(std::string_view text, std::string_view open, std::string_view close) {
  std::vector<std::pair<bool, std::string>> parts;
  auto literal = [&](std::string_view s) {
    if (s.empty()) return;
    if (!parts.empty() && !parts.back().first) parts.back().second += s;
    else parts.push_back({false, std::string(s)});
  };
  if (open.empty() || close.empty()) {
    literal(text);
    return parts;
  }
  size_t i = 0;
  while (i < text.size()) {
    const size_t j = text.find(open, i);
    if (j == std::string_view::npos) break;
    size_t k = j + open.size();
    int depth = 1;
    bool quote = false;
    while (k < text.size()) {
      if (text[k] == '\'') {
        quote = !quote;
        ++k;
      } else if (!quote && text.compare(k, close.size(), close) == 0) {
        if (--depth == 0) break;
        k += close.size();
      } else if (!quote && text.compare(k, open.size(), open) == 0) {
        ++depth;
        k += open.size();
      } else {
        ++k;
      }
    }
    if (k >= text.size()) break;  // not closed: the rest is literal
    const std::string_view inner = text.substr(j + open.size(), k - j - open.size());
    literal(text.substr(i, j - i));
    if (trimmed(inner).empty()) literal(text.substr(j, k + close.size() - j));
    else parts.push_back({true, std::string(inner)});
    i = k + close.size();
  }
  literal(text.substr(std::min(i, text.size())));
  return parts;
}

namespace {

// "expr #n%2.2f" -> expression and format. The format tag follows a blank outside quotes.
std::pair<std::string_view, std::optional<DisplayFormat>> splitInlineFormat(std::string_view e) {
  char quote = 0;
  for (size_t i = 0; i + 2 < e.size(); ++i) {
    const char c = e[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      continue;
    }
    if (c == ' ' && e[i + 1] == '#') {
      const char kind = static_cast<char>(e[i + 2] | 0x20);
      DisplayFormat f;
      if (kind == 'n') f.kind = FormatKind::Numeric;
      else if (kind == 'd') f.kind = FormatKind::DateTime;
      else if (kind == 'b') f.kind = FormatKind::Boolean;
      else continue;
      f.formatStr = std::string(e.substr(i + 3));
      return {e.substr(0, i), f};
    }
  }
  return {e, std::nullopt};
}

}  // namespace

CompiledText ExprProgram::compileText(std::string_view text, std::string_view open, std::string_view close,
                                      bool allowExpressions, const CompileSite& site) {
  CompiledText out;
  if (!allowExpressions) {
    if (!text.empty()) out.parts.push_back({std::string(text), -1, std::nullopt, 0});
    return out;
  }
  for (auto& [isExpr, piece] : splitText(text, open, close)) {
    if (!isExpr) {
      out.parts.push_back({std::move(piece), -1, std::nullopt, 0});
      continue;
    }
    auto [expr, format] = splitInlineFormat(piece);
    TextPart part;
    part.expression = compile(expr, site);
    part.inlineFormat = std::move(format);
    part.index = out.expressionCount++;
    out.usesPageMacros |= exprs_[static_cast<size_t>(part.expression)].pageMacros;
    out.parts.push_back(std::move(part));
  }
  return out;
}

CompiledText ExprProgram::compileMemo(const MemoProps& memo, const CompileSite& site) {
  auto [open, close] = memo.delimiters();
  return compileText(memo.text, open, close, memo.allowExpressions, site);
}

std::string ExprProgram::render(const CompiledText& text, const MemoProps* memo, EvalContext& ctx, Value* lastValue) const {
  std::string out;
  static const DisplayFormat kDefault;
  for (const TextPart& part : text.parts) {
    if (part.expression < 0) {
      out += part.literal;
      continue;
    }
    Value v = evaluate(part.expression, ctx);
    const DisplayFormat& format = part.inlineFormat ? *part.inlineFormat : memo ? memo->formatOf(static_cast<size_t>(part.index)) : kDefault;
    out += formatDisplay(v, format, memo && memo->hideZeros, ctx.locale());
    if (lastValue) *lastValue = std::move(v);
  }
  return out;
}

}  // namespace ventor::report
