// Reading the script: a lexer over the text and a recursive descent over PascalScript.
//
// Comments are // to the end of the line, { } and (* *). A reference <DS."Field"> is told
// from "less than" by where it stands (a value is expected), as the expression language
// does; [ at the start of a value is a set of constants ([fsBold]), an array argument
// (Format's) or an expression of the report in brackets ([Page#]).
//
// A syntax error ends the routine it is in: the routine is kept as broken (its handlers
// never run) and reading goes on at the next procedure or function. Every node records its
// height, and a text that nests deeper than kMaxHeight is refused, so that neither reading
// nor running can exhaust the stack.
#include <algorithm>
#include <array>
#include <charconv>

#include "report/expr/expr.h"
#include "report/expr/operations.h"
#include "report/script/program.h"
#include "util/U_String.h"

namespace ventor::report::script {

namespace {

constexpr int kMaxHeight = 200;
constexpr size_t kMaxReference = 1024;      // <DS."Field">
constexpr size_t kMaxBracketed = 16 * 1024;  // [expression]

struct ParseError {
  size_t pos;
  std::string message;
};

bool hexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Words that cannot name anything.
constexpr std::array<std::string_view, 38> kReserved = {
    "and",   "array", "begin",  "case",      "const",   "div",   "do",    "downto", "else",  "end",
    "except", "exit", "finally", "for",      "forward", "function", "goto", "if",   "in",    "label",
    "mod",   "nil",   "not",    "of",        "or",      "procedure", "program", "repeat", "shl", "shr",
    "then",  "to",    "try",    "until",     "uses",    "var",   "while", "with"};

bool reserved(std::string_view w) {
  for (std::string_view r : kReserved)
    if (util::SameTextAscii(r, w)) return true;
  return util::SameTextAscii(w, "xor") || util::SameTextAscii(w, "type") || util::SameTextAscii(w, "raise");
}

enum class T : uint8_t { End, Ident, Number, String, Symbol };

struct Token {
  T type = T::End;
  std::string_view text;  // the symbol or identifier as written
  size_t pos = 0, end = 0;
  Value value;  // numbers and strings
};

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  Token next() {
    skipSpace();
    Token t;
    t.pos = pos_;
    if (pos_ >= s_.size()) {
      t.end = pos_;
      return t;
    }
    const char c = s_[pos_];
    if (isIdentStart(c)) {
      while (pos_ < s_.size() && isIdentChar(s_[pos_])) ++pos_;
      t.type = T::Ident;
    } else if (isDigit(c) || (c == '$' && pos_ + 1 < s_.size() && hexDigit(s_[pos_ + 1]))) {
      t.type = T::Number;
      t.value = number();
    } else if (c == '\'' || (c == '#' && pos_ + 1 < s_.size() && (isDigit(s_[pos_ + 1]) || s_[pos_ + 1] == '$'))) {
      t.type = T::String;
      t.value = string();
    } else {
      t.type = T::Symbol;
      static constexpr std::array<std::string_view, 6> kPairs = {":=", "<=", ">=", "<>", "..", "(*"};
      size_t len = 1;
      for (std::string_view p : kPairs)
        if (s_.substr(pos_, 2) == p) len = 2;
      pos_ += len;
    }
    t.end = pos_;
    t.text = s_.substr(t.pos, t.end - t.pos);
    return t;
  }

  size_t pos() const { return pos_; }
  void seek(size_t pos) { pos_ = pos; }
  std::string_view text() const { return s_; }

  // The text of a reference after its "<", up to the ">" that closes it (quoted parts
  // may hold ">"); the position moves past it. A reference stays on its line and is short:
  // reading never scans far for one.
  std::string_view reference(size_t from) {
    size_t k = from;
    bool quoted = false;
    const size_t end = std::min(s_.size(), from + kMaxReference);
    while (k < end && (quoted || s_[k] != '>') && s_[k] != '\n') {
      if (s_[k] == '"') quoted = !quoted;
      ++k;
    }
    if (k >= s_.size() || s_[k] != '>') throw ParseError{from - 1, "odkaz začatý „<“ nemá konec „>“"};
    pos_ = k + 1;
    return s_.substr(from, k - from);
  }

  // The text between "[" (before `from`) and the "]" that matches it, at most
  // kMaxBracketed characters on.
  std::string_view bracketed(size_t from) {
    size_t k = from;
    int depth = 1;
    char quote = 0;
    const size_t end = std::min(s_.size(), from + kMaxBracketed);
    while (k < end) {
      const char c = s_[k];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == '[') {
        ++depth;
      } else if (c == ']' && --depth == 0) {
        break;
      }
      ++k;
    }
    if (k >= end) throw ParseError{from - 1, "„[“ nemá konec „]“"};
    pos_ = k + 1;
    return s_.substr(from, k - from);
  }

 private:
  void skipSpace() {
    for (;;) {
      while (pos_ < s_.size() && static_cast<unsigned char>(s_[pos_]) <= ' ') ++pos_;
      if (s_.substr(pos_, 2) == "//") {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else if (pos_ < s_.size() && s_[pos_] == '{') {
        const size_t end = s_.find('}', pos_);
        if (end == std::string_view::npos) throw ParseError{pos_, "komentář začatý „{“ nemá konec"};
        pos_ = end + 1;
      } else if (s_.substr(pos_, 2) == "(*") {
        const size_t end = s_.find("*)", pos_ + 2);
        if (end == std::string_view::npos) throw ParseError{pos_, "komentář začatý „(*“ nemá konec"};
        pos_ = end + 2;
      } else {
        return;
      }
    }
  }

  Value number() {
    const size_t start = pos_;
    std::string error;
    const Value v = readNumberLiteral(s_, pos_, error);
    if (!error.empty()) throw ParseError{start, error};
    return v;
  }

  // 'text', 'it''s', #13#10 and their sequences: one string.
  Value string() {
    std::string out;
    for (;;) {
      if (pos_ < s_.size() && s_[pos_] == '\'') {
        const size_t start = pos_++;
        for (;;) {
          if (pos_ >= s_.size() || s_[pos_] == '\n') throw ParseError{start, "neukončený text"};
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
      } else if (pos_ + 1 < s_.size() && s_[pos_] == '#' && (isDigit(s_[pos_ + 1]) || s_[pos_ + 1] == '$')) {
        const size_t start = pos_++;
        int base = 10;
        if (s_[pos_] == '$') base = 16, ++pos_;
        const size_t digits = pos_;
        while (pos_ < s_.size() && (base == 16 ? hexDigit(s_[pos_]) : isDigit(s_[pos_]))) ++pos_;
        uint32_t code = 0;
        auto [p, ec] = std::from_chars(s_.data() + digits, s_.data() + pos_, code, base);
        if (digits == pos_ || ec != std::errc()) throw ParseError{start, "za # má stát kód znaku"};
        try {
          out += std::get<std::string>(builtin::call(builtin::Fn::Chr, std::array<Value, 1>{int64_t{code}}, Locale{}));
        } catch (const EvalError& e) {
          throw ParseError{start, e.what()};
        }
      } else {
        return out;
      }
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
};

class Parser {
 public:
  Parser(Program& p, std::string_view text) : p_(p), lx_(text) {
    lineStarts_.push_back(0);
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') lineStarts_.push_back(i + 1);
  }

  void run() {
    advance();
    for (;;) {
      try {
        if (!declarations(nullptr)) return;
      } catch (const ParseError& e) {
        problem(e.pos, "chyba: " + e.message);
        const int depth = blocks_;
        blocks_ = 0;
        depth_ = 0;
        if (inMain_) {
          p_.mainBroken = true;
          return;
        }
        if (current_ >= 0) {
          p_.routines[static_cast<size_t>(current_)].broken = true;
          skipRoutine(depth);
        } else {
          recover();
        }
        current_ = -1;
      }
    }
  }

 private:
  // ---------------------------------------------------------------------------------------
  // Tokens

  int lineAt(size_t pos) const {
    return static_cast<int>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), pos) - lineStarts_.begin());
  }
  int line() const { return lineAt(tok_.pos); }

  void advance() {
    try {
      tok_ = lx_.next();
    } catch (const ParseError&) {
      tok_ = Token{};
      tok_.pos = tok_.end = lx_.text().size();
      throw;
    }
  }

  [[noreturn]] void fail(const std::string& message) { throw ParseError{tok_.pos, message}; }

  bool isWord(std::string_view w) const { return tok_.type == T::Ident && util::SameTextAscii(tok_.text, w); }
  bool isSymbol(std::string_view s) const { return tok_.type == T::Symbol && tok_.text == s; }
  bool acceptWord(std::string_view w) {
    if (!isWord(w)) return false;
    advance();
    return true;
  }
  bool acceptSymbol(std::string_view s) {
    if (!isSymbol(s)) return false;
    advance();
    return true;
  }
  void expectWord(std::string_view w) {
    if (!acceptWord(w)) fail("očekává se „" + std::string(w) + "“" + found());
  }
  void expectSymbol(std::string_view s) {
    if (!acceptSymbol(s)) fail("očekává se „" + std::string(s) + "“" + found());
  }
  std::string found() const {
    if (tok_.type == T::End) return ", text ale končí";
    return ", stojí tu „" + std::string(lx_.text().substr(tok_.pos, std::min<size_t>(tok_.end - tok_.pos, 30))) + "“";
  }
  std::string identifier() {
    if (tok_.type != T::Ident || reserved(tok_.text)) fail("očekává se název" + found());
    std::string name(tok_.text);
    advance();
    return name;
  }

  void problem(size_t pos, std::string message) { p_.problems.push_back({lineAt(pos), std::move(message)}); }

  // After a syntax error outside routines: on at the next procedure, function or the main
  // block.
  void recover() {
    for (;;) {
      try {
        if (tok_.type == T::End || isWord("procedure") || isWord("function") || isWord("begin")) return;
        advance();
      } catch (const ParseError&) {
        // An unclosed comment or text: the rest of the script is lost.
        tok_ = Token{};
        return;
      }
    }
  }

  // After a syntax error in a routine, `depth` blocks deep in its body (0: before it): on
  // after the end of its body.
  void skipRoutine(int depth) {
    try {
      if (depth == 0) {
        while (tok_.type != T::End && !isWord("begin")) {
          if (isWord("procedure") || isWord("function")) return;
          advance();
        }
      }
      while (tok_.type != T::End) {
        if (isWord("begin") || isWord("case") || isWord("try")) {
          ++depth;
        } else if (isWord("end") && --depth <= 0) {
          advance();
          acceptSymbol(";");
          return;
        }
        advance();
      }
    } catch (const ParseError&) {
      tok_ = Token{};
    }
  }

  struct Depth {
    explicit Depth(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxHeight) p_.fail("skript je vnořen příliš hluboko");
    }
    ~Depth() { --p_.depth_; }
    Parser& p_;
  };

  // ---------------------------------------------------------------------------------------
  // Nodes

  int node(K kind, int line, std::vector<int> kids = {}) {
    int h = 0;
    for (int k : kids)
      if (k >= 0) h = std::max(h, heights_[static_cast<size_t>(k)]);
    if (h + 1 > kMaxHeight) fail("skript je vnořen příliš hluboko");
    Node n;
    n.kind = kind;
    n.line = line;
    n.kids = std::move(kids);
    heights_.push_back(h + 1);
    return p_.add(std::move(n));
  }
  Node& at(int n) { return p_.nodes[static_cast<size_t>(n)]; }

  // ---------------------------------------------------------------------------------------
  // Declarations

  // Declarations of the script (routine < 0) or of a routine; false at the end of the
  // script. The main block ends the script.
  bool declarations(Routine* routine) {
    for (;;) {
      if (tok_.type == T::End) return false;
      if (acceptWord("var")) {
        variables(routine ? routine->slots : p_.globals, false);
      } else if (acceptWord("const")) {
        variables(routine ? routine->slots : p_.globals, true);
      } else if (isWord("procedure") || isWord("function")) {
        if (routine) fail("vnořené procedury a funkce se nepodporují");
        routineDeclaration();
      } else if (isWord("uses")) {
        fail("skript nesmí načítat jiné soubory (uses)");
      } else if (isWord("type") || isWord("label")) {
        fail("deklarace „" + std::string(tok_.text) + "“ se nepodporují");
      } else if (isWord("program") && !routine) {
        advance();
        identifier();
        expectSymbol(";");
      } else if (isWord("begin")) {
        if (routine) return true;
        inMain_ = true;
        p_.main = block();
        inMain_ = false;
        if (!acceptSymbol(".")) acceptSymbol(";");
        // Whatever follows the main block is not part of the program.
        tok_ = Token{};
        return false;
      } else {
        fail(routine ? "očekává se „begin“" + found() : "očekává se deklarace nebo „begin“" + found());
      }
    }
  }

  Type typeNamed(std::string_view name) {
    static constexpr std::array<std::string_view, 7> kStrings = {"String", "AnsiString", "WideString", "UnicodeString",
                                                                 "Char", "WideChar", "ShortString"};
    static constexpr std::array<std::string_view, 10> kIntegers = {"Integer", "Int64", "Cardinal", "Byte", "Word",
                                                                   "LongInt", "SmallInt", "ShortInt", "LongWord",
                                                                   "DWord"};
    static constexpr std::array<std::string_view, 5> kFloats = {"Extended", "Double", "Real", "Single", "Currency"};
    for (std::string_view t : kStrings)
      if (util::SameTextAscii(t, name)) return Type::String;
    for (std::string_view t : kIntegers)
      if (util::SameTextAscii(t, name)) return Type::Integer;
    for (std::string_view t : kFloats)
      if (util::SameTextAscii(t, name)) return Type::Float;
    if (util::SameTextAscii(name, "Boolean")) return Type::Boolean;
    if (name.size() > 1 && (name[0] == 'T' || name[0] == 't') &&
        (util::SameTextAscii(name.substr(0, 4), "Tfrx") || util::SameTextAscii(name, "TObject") ||
         util::SameTextAscii(name, "TComponent") || util::SameTextAscii(name, "TPersistent")))
      return Type::Object;
    // Variant, TDateTime, TDate, TTime and what else a script may name: kept as assigned.
    return Type::Variant;
  }

  Type type() {
    if (isWord("array") || isWord("set") || isWord("record") || isWord("class"))
      fail("typ „" + std::string(tok_.text) + "“ se nepodporuje");
    const std::string name = identifier();
    if (acceptSymbol("[")) fail("typ s délkou se nepodporuje");  // String[20]
    return typeNamed(name);
  }

  // var a, b: Integer; c: String = 'x';   const N = 10; M: Integer = 5;
  void variables(std::vector<SlotInfo>& slots, bool constants) {
    do {
      std::vector<std::string> names{identifier()};
      while (acceptSymbol(",")) names.push_back(identifier());
      Type t = Type::Variant;
      if (acceptSymbol(":")) t = type();
      int init = -1;
      if (acceptSymbol("=")) init = expression();
      else if (constants) fail("konstanta potřebuje hodnotu");
      expectSymbol(";");
      for (std::string& n : names) {
        SlotInfo s;
        s.name = std::move(n);
        s.type = t;
        s.constant = constants;
        s.init = init;
        slots.push_back(std::move(s));
      }
    } while (tok_.type == T::Ident && !reserved(tok_.text));
  }

  void routineDeclaration() {
    const bool function = isWord("function");
    const size_t start = tok_.pos;
    advance();
    Routine r;
    r.name = identifier();
    r.line = lineAt(start);
    r.function = function;
    if (acceptSymbol("(")) {
      if (!acceptSymbol(")")) {
        do {
          bool byRef = false;
          if (acceptWord("var") || acceptWord("out")) byRef = true;
          else acceptWord("const");
          std::vector<std::string> names{identifier()};
          while (acceptSymbol(",")) names.push_back(identifier());
          Type t = Type::Variant;
          if (acceptSymbol(":")) t = type();
          if (acceptSymbol("=")) fail("výchozí hodnoty parametrů se nepodporují");
          for (std::string& n : names) r.slots.push_back({std::move(n), t, byRef, -1, false});
        } while (acceptSymbol(";"));
        expectSymbol(")");
      }
    }
    r.params = static_cast<int>(r.slots.size());
    if (function) {
      expectSymbol(":");
      r.slots.push_back({"Result", type(), false, -1, false});
      r.result = static_cast<int>(r.slots.size()) - 1;
    }
    expectSymbol(";");

    // A forward declaration, and the body that completes it later.
    int index = p_.findRoutine(r.name);
    if (index >= 0 && p_.routines[static_cast<size_t>(index)].body >= 0)
      throw ParseError{start, "procedura " + r.name + " je deklarována dvakrát"};
    if (index < 0) {
      p_.routines.push_back(r);
      index = static_cast<int>(p_.routines.size()) - 1;
    } else {
      p_.routines[static_cast<size_t>(index)] = r;
    }
    if (acceptWord("forward")) {
      expectSymbol(";");
      return;
    }
    current_ = index;
    Routine& target = p_.routines[static_cast<size_t>(index)];
    declarations(&target);
    const int body = block();
    expectSymbol(";");
    p_.routines[static_cast<size_t>(index)].body = body;
    current_ = -1;
  }

  // ---------------------------------------------------------------------------------------
  // Statements

  // begin ... end
  int block() {
    const int l = line();
    expectWord("begin");
    ++blocks_;
    std::vector<int> kids = statements("end");
    expectWord("end");
    --blocks_;
    return node(K::Block, l, std::move(kids));
  }

  // Statements separated by ";" up to one of the closing words (not consumed).
  std::vector<int> statements(std::string_view close, std::string_view close2 = {}) {
    std::vector<int> out;
    for (;;) {
      if (isWord(close) || (!close2.empty() && isWord(close2))) return out;
      if (tok_.type == T::End) fail("očekává se „" + std::string(close) + "“, text ale končí");
      const int s = statement();
      if (s >= 0) out.push_back(s);
      if (isWord(close) || (!close2.empty() && isWord(close2))) return out;
      expectSymbol(";");
    }
  }

  int statement() {
    const Depth guard(*this);
    const int l = line();
    if (isSymbol(";")) return -1;
    if (isWord("end") || isWord("until") || isWord("else") || isWord("except") || isWord("finally")) return -1;
    if (isWord("begin")) return block();
    if (acceptWord("if")) {
      const int cond = expression();
      expectWord("then");
      const int then = statementOrNop();
      int otherwise = -1;
      if (acceptWord("else")) otherwise = statementOrNop();
      return node(K::If, l, {cond, then, otherwise});
    }
    if (acceptWord("while")) {
      const int cond = expression();
      expectWord("do");
      return node(K::While, l, {cond, statementOrNop()});
    }
    if (acceptWord("repeat")) {
      std::vector<int> body = statements("until");
      expectWord("until");
      const int b = node(K::Block, l, std::move(body));
      return node(K::Repeat, l, {b, expression()});
    }
    if (acceptWord("for")) {
      const int counter = node(K::Name, line());
      at(counter).name = identifier();
      expectSymbol(":=");
      const int from = expression();
      bool down = false;
      if (acceptWord("downto")) down = true;
      else expectWord("to");
      const int to = expression();
      expectWord("do");
      const int n = node(K::For, l, {counter, from, to, statementOrNop()});
      at(n).a = down ? 1 : 0;
      return n;
    }
    if (acceptWord("case")) {
      ++blocks_;
      const int n = caseStatement(l);
      --blocks_;
      return n;
    }
    if (acceptWord("try")) {
      ++blocks_;
      std::vector<int> body = statements("except", "finally");
      const bool except = isWord("except");
      advance();
      if (except && isWord("on")) fail("„on … do“ v bloku except se nepodporuje");
      std::vector<int> handler = statements("end");
      expectWord("end");
      --blocks_;
      const int b = node(K::Block, l, std::move(body));
      const int h = node(K::Block, l, std::move(handler));
      return node(except ? K::TryExcept : K::TryFinally, l, {b, h});
    }
    if (acceptWord("exit")) {
      std::vector<int> kids;
      if (acceptSymbol("(")) {
        if (!isSymbol(")")) kids.push_back(expression());
        expectSymbol(")");
      }
      return node(K::Exit, l, std::move(kids));
    }
    if (isWord("break") || isWord("continue")) {
      const K k = isWord("break") ? K::Break : K::Continue;
      advance();
      return node(k, l);
    }
    if (isWord("with")) fail("příkaz „with“ se nepodporuje");
    if (isWord("goto") || isWord("raise")) fail("příkaz „" + std::string(tok_.text) + "“ se nepodporuje");
    if (tok_.type == T::Ident && reserved(tok_.text)) fail("nečekané slovo „" + std::string(tok_.text) + "“");

    const int target = designator();
    if (acceptSymbol(":=")) return node(K::Assign, l, {target, expression()});
    if (isSymbol("=")) fail("přiřazení se píše „:=“");
    return node(K::CallStmt, l, {target});
  }

  int statementOrNop() {
    const int s = statement();
    return s >= 0 ? s : node(K::Nop, line());
  }

  // case x of 1, 2: ...; 3..5: ...; else ...; end
  int caseStatement(int l) {
    std::vector<int> kids{expression()};
    expectWord("of");
    int otherwise = -1;
    while (!isWord("end")) {
      if (acceptWord("else")) {
        std::vector<int> body = statements("end");
        otherwise = node(K::Block, line(), std::move(body));
        break;
      }
      const int al = line();
      std::vector<int> labels;
      do {
        int item = expression();
        if (acceptSymbol("..")) item = node(K::Range, al, {item, expression()});
        labels.push_back(item);
      } while (acceptSymbol(","));
      expectSymbol(":");
      const int set = node(K::SetOf, al, std::move(labels));
      kids.push_back(node(K::CaseArm, al, {set, statementOrNop()}));
      if (!acceptSymbol(";")) break;
    }
    expectWord("end");
    const int n = node(K::Case, l, std::move(kids));
    at(n).a = otherwise;
    return n;
  }

  // ---------------------------------------------------------------------------------------
  // Expressions

  // relational: = <> < > <= >= in
  int expression() {
    const Depth guard(*this);
    int left = simple();
    for (;;) {
      const int l = line();
      Op op;
      if (isSymbol("=")) op = Op::Eq;
      else if (isSymbol("<>")) op = Op::Ne;
      else if (isSymbol("<")) op = Op::Lt;
      else if (isSymbol(">")) op = Op::Gt;
      else if (isSymbol("<=")) op = Op::Le;
      else if (isSymbol(">=")) op = Op::Ge;
      else if (isWord("in")) op = Op::In;
      else return left;
      advance();
      const int right = op == Op::In && isSymbol("[") ? setOf(true) : simple();
      left = binary(op, left, right, l);
    }
  }

  int binary(Op op, int left, int right, int l) {
    const int n = node(K::Binary, l, {left, right});
    at(n).op = op;
    return n;
  }

  // additive: + - or xor
  int simple() {
    int left = term();
    for (;;) {
      const int l = line();
      Op op;
      if (isSymbol("+")) op = Op::Add;
      else if (isSymbol("-")) op = Op::Sub;
      else if (isWord("or")) op = Op::Or;
      else if (isWord("xor")) op = Op::Xor;
      else return left;
      advance();
      left = binary(op, left, term(), l);
    }
  }

  // multiplicative: * / div mod and shl shr
  int term() {
    int left = factor();
    for (;;) {
      const int l = line();
      Op op;
      if (isSymbol("*")) op = Op::Mul;
      else if (isSymbol("/")) op = Op::Div;
      else if (isWord("div")) op = Op::IntDiv;
      else if (isWord("mod")) op = Op::Mod;
      else if (isWord("and")) op = Op::And;
      else if (isWord("shl")) op = Op::Shl;
      else if (isWord("shr")) op = Op::Shr;
      else return left;
      advance();
      left = binary(op, left, factor(), l);
    }
  }

  int factor() {
    const Depth guard(*this);
    const int l = line();
    Op op;
    if (isWord("not")) op = Op::Not;
    else if (isSymbol("-")) op = Op::Neg;
    else if (isSymbol("+")) {
      advance();
      return factor();
    } else {
      return primary();
    }
    advance();
    const int n = node(K::Unary, l, {factor()});
    at(n).op = op;
    return n;
  }

  int constant(Value v, int l) {
    const int n = node(K::Const, l);
    at(n).value = std::move(v);
    return n;
  }

  int primary() {
    const int l = line();
    switch (tok_.type) {
      case T::End: fail("výraz nečekaně končí");
      case T::Number:
      case T::String: {
        Value v = tok_.value;
        advance();
        return constant(std::move(v), l);
      }
      case T::Ident: {
        if (isWord("nil")) {
          advance();
          return constant(Value{}, l);
        }
        if (reserved(tok_.text)) fail("nečekané slovo „" + std::string(tok_.text) + "“");
        return designator();
      }
      case T::Symbol: break;
    }
    if (acceptSymbol("(")) {
      const int e = expression();
      expectSymbol(")");
      return e;
    }
    if (isSymbol("<")) {
      // A reference <DS."Field">, <Variable>: the expression language reads it.
      const size_t from = tok_.end;
      const std::string_view text = lx_.reference(from);
      advance();
      const int n = node(K::Ref, l);
      at(n).name = "<" + std::string(text) + ">";
      return n;
    }
    if (isSymbol("[")) return setOf(false);
    fail("nečekaný znak „" + std::string(tok_.text) + "“");
  }

  // After "[": a set of constants or values ([fsBold], ['a'..'c'] after "in"), an array
  // argument, or an expression of the report in brackets.
  int setOf(bool inSet, bool argument = false) {
    const int l = line();
    const size_t from = tok_.end;
    if (!inSet) {
      // [Name, Name] of set constants, or []: a set; as an argument anything else (and [])
      // is an array; elsewhere a report expression.
      const size_t save = lx_.pos();
      const std::string_view inner = lx_.bracketed(from);
      const bool set = looksLikeSet(inner);
      argument = argument && (!set || inner.find_first_not_of(" \t\r\n") == std::string_view::npos);
      if (!set && !argument) {
        advance();
        const int n = node(K::Ref, l);
        at(n).name = std::string(inner);
        return n;
      }
      lx_.seek(save);
    }
    advance();
    std::vector<int> items;
    if (!acceptSymbol("]")) {
      do {
        int item = expression();
        if (acceptSymbol("..")) item = node(K::Range, l, {item, expression()});
        items.push_back(item);
      } while (acceptSymbol(","));
      expectSymbol("]");
    }
    return node(argument ? K::ArrayOf : K::SetOf, l, std::move(items));
  }

  // Empty, or names separated by commas (the constants a set of the object model holds).
  static bool looksLikeSet(std::string_view inner) {
    size_t i = 0;
    auto space = [&] {
      while (i < inner.size() && static_cast<unsigned char>(inner[i]) <= ' ') ++i;
    };
    space();
    if (i == inner.size()) return true;
    for (;;) {
      space();
      const size_t start = i;
      while (i < inner.size() && isIdentChar(inner[i])) ++i;
      if (start == i || !isIdentStart(inner[start])) return false;
      const std::string_view w = inner.substr(start, i - start);
      if (!(w.size() > 2 && ((util::SameTextAscii(w.substr(0, 2), "fs")) || util::SameTextAscii(w.substr(0, 2), "ft"))))
        return false;
      space();
      if (i == inner.size()) return true;
      if (inner[i] != ',') return false;
      ++i;
    }
  }

  // name { .name | (args) | [index] }
  int designator() {
    const int l = line();
    int n = node(K::Name, l);
    at(n).name = identifier();
    for (;;) {
      if (acceptSymbol(".")) {
        const int m = node(K::Member, line(), {n});
        at(m).name = identifier();
        n = m;
      } else if (isSymbol("(")) {
        advance();
        std::vector<int> kids{n};
        if (!acceptSymbol(")")) {
          do kids.push_back(isSymbol("[") ? setOf(false, true) : expression());
          while (acceptSymbol(","));
          expectSymbol(")");
        }
        n = node(K::Call, l, std::move(kids));
      } else if (acceptSymbol("[")) {
        std::vector<int> kids{n, expression()};
        if (isSymbol(",")) fail("víc rozměrů indexu se nepodporuje");
        expectSymbol("]");
        n = node(K::Index, l, std::move(kids));
      } else {
        return n;
      }
    }
  }

  Program& p_;
  Lexer lx_;
  Token tok_;
  std::vector<size_t> lineStarts_;
  std::vector<int> heights_;
  int current_ = -1;  // the routine being read
  bool inMain_ = false;
  int blocks_ = 0;  // begin, case and try open in the routine (not undone by an error)
  int depth_ = 0;   // recursion of the reader
};

}  // namespace

int Program::findRoutine(std::string_view routineName) const {
  for (size_t i = 0; i < routines.size(); ++i)
    if (util::SameTextAscii(routines[i].name, routineName)) return static_cast<int>(i);
  return -1;
}

Program parseProgram(std::string_view text) {
  Program p;
  Parser parser(p, text);
  try {
    parser.run();
  } catch (const ParseError& e) {
    // Only an error of the very first token can escape run().
    p.problems.push_back({1, "chyba: " + e.message});
    p.mainBroken = true;
  }
  return p;
}

}  // namespace ventor::report::script
