// Running the script: the interpreter over the linked nodes, and the Script that the fill
// drives (handlers, the main block, variables and functions for the report's expressions).
#include <algorithm>

#include "report/script/state.h"
#include "util/U_String.h"

namespace ventor::report::script {

namespace {

// Nest raises s_.nesting for every eval and exec while it runs, so deep expressions and recursion
// through callUser both count against this limit, and nested runs on the same State share the
// count.
constexpr int kMaxNesting = 2500;             // nodes being run at once, across calls
// Checked by checkedText and by the Add operator after concatenation; Insert results and added
// texts longer than this stop the statement with a ScriptError.
constexpr size_t kMaxText = 16 * 1024 * 1024;  // the longest text a script may build
// Once s_.compiled holds this many entries, compiled() compiles no new text and returns -1, so
// later texts set as variables stand for themselves.
constexpr size_t kMaxCompiled = 4096;          // texts compiled as expressions for variables
// message() forwards this many script messages as warnings, adds one warning when the next
// arrives, and drops the rest silently.
constexpr int kMaxMessages = 20;
// resolve() stops evaluating a variable's text as an expression at this depth and returns the raw
// text, so a variable whose expression reads itself cannot recurse without end.
constexpr int kMaxVariableDepth = 8;           // variables whose values name variables

// Next goes on to the following statement; Break and Continue are consumed by the enclosing loop
// in loopBody; Exit unwinds through blocks and loops to enter, which then reads the routine's
// result.
enum class Flow : uint8_t { Next, Break, Continue, Exit };

// The value a slot of type t holds before any assignment: Variant yields an empty Value, and
// Object yields kNoObject rather than an empty Value.
Value defaultOf(Type t) {
  switch (t) {
    case Type::String: return std::string();
    case Type::Integer: return int64_t{0};
    case Type::Float: return 0.0;
    case Type::Boolean: return false;
    case Type::Object: return int64_t{kNoObject};
    case Type::Variant: break;
  }
  return {};
}

// The character starts of a UTF-8 text and its end.
std::vector<size_t> charStarts(std::string_view s) {
  // A byte starts a character unless it is a UTF-8 continuation byte (10xxxxxx); the closing
  // s.size() entry makes character i (1-based) span starts[i-1] to starts[i], so the text has
  // size()-1 characters. For "aé" (bytes 61 C3 A9) starts is {0, 1, 3}: two characters.
  std::vector<size_t> starts;
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(s.size());
  return starts;
}

// An EvalContext that passes everything on and notes whether the evaluation failed.
class Probe : public EvalContext {
 public:
  explicit Probe(EvalContext& inner) : in_(inner) {}
  bool failed = false;
  const Locale& locale() const override { return in_.locale(); }
  Value field(int id, const FieldSymbol& s) override { return in_.field(id, s); }
  Value systemVariable(SystemVariable v) override { return in_.systemVariable(v); }
  Value aggregate(int id, const AggregateSymbol& s) override { return in_.aggregate(id, s); }
  std::optional<Value> variable(int id, const VariableSymbol& s) override { return in_.variable(id, s); }
  std::optional<Value> callFunction(int id, const FunctionSymbol& s, std::span<const Value> args) override {
    return in_.callFunction(id, s, args);
  }
  std::string_view currentBand() const override { return in_.currentBand(); }
  // Errors are only recorded, never passed to the inner context, so resolve and getVariable can
  // fall back to the raw value or an empty Value instead of reporting a failure.
  void reportError(int, const std::string&) override { failed = true; }

 private:
  EvalContext& in_;
};

// Holds only references into a Script::State plus the host, so each handler run, variable read or
// function call builds a fresh Runner; globals, variables, counters and the frame pool persist in
// the State.
class Runner {
 public:
  Runner(Script::State& s, Host& host) : s_(s), p_(s.prog), host_(host), ctx_(host.context()), loc_(ctx_.locale()) {}

  // A routine called by the host: `args` by value, `refs` (where not null) by reference.
  Value invoke(int r, std::span<const Value> args, std::span<Value* const> refs = {}) {
    // Parameters with a non-null entry in refs are bound to the caller's Value so the routine
    // writes through to it; the others take args coerced to the slot type, or the type's default
    // when fewer args are given. The Lease returns the frame to the pool however enter ends.
    const Routine& routine = p_.routines[static_cast<size_t>(r)];
    Lease lease(s_, r);
    Frame& f = lease.frame;
    for (int i = 0; i < routine.params; ++i) {
      const size_t k = static_cast<size_t>(i);
      if (k < refs.size() && refs[k]) f.refs[k] = refs[k];
      else f.values[k] = k < args.size() ? coerce(routine.slots[k].type, args[k]) : defaultOf(routine.slots[k].type);
    }
    return enter(r, f);
  }

  // The main block, after the globals' values.
  void main() {
    // Global initializers run in an empty frame, each coerced to its declared type; atLine turns a
    // value or format error into a ScriptError at the initializer's line. p_.main is negative when
    // the script has no main block.
    Frame f;
    for (size_t i = 0; i < p_.globals.size(); ++i) {
      const SlotInfo& global = p_.globals[i];
      if (global.init < 0) continue;
      s_.globals[i] = atLine(at(global.init).line, [&] { return coerce(global.type, eval(global.init, f)); });
    }
    if (p_.main >= 0 && !p_.mainBroken) exec(p_.main, f);
  }

 private:
  const Node& at(int n) const { return p_.nodes[static_cast<size_t>(n)]; }

  // One step is spent per statement run, per routine entry and per loop iteration after the first;
  // once any run has set spent, every later tick throws at once so the script stays stopped.
  void tick(int line) {
    if (s_.spent || ++s_.steps > s_.budget) throw BudgetSpent{line};
  }

  // The constructor undoes its own increment before throwing because a destructor never runs for
  // an object whose constructor threw; otherwise the count would stay one too high.
  struct Nest {
    explicit Nest(Script::State& s, int line) : s_(s) {
      if (++s_.nesting > kMaxNesting) {
        --s_.nesting;
        throw ScriptError{"skript se vnořuje příliš hluboko", line};
      }
    }
    ~Nest() { --s_.nesting; }
    Script::State& s_;
  };

  // A frame for a call of routine r, its locals at their defaults; a frame of an earlier
  // call is reused, so that calls allocate nothing.
  struct Lease {
    // Frames are pooled per routine in spareFrames; a recursive call finds the pool empty while
    // the outer call holds its frame and allocates a new one, which joins the pool on release.
    // refs are reset to the frame's own values because an earlier call may have bound a
    // by-reference parameter elsewhere, and locals past the parameters are reset to defaults;
    // parameters are left for the caller to fill.
    Lease(Script::State& s, int r) : s_(s), r_(r) {
      std::vector<Frame>& spare = s.spareFrames[static_cast<size_t>(r)];
      const Routine& routine = s.prog.routines[static_cast<size_t>(r)];
      if (!spare.empty()) {
        frame = std::move(spare.back());
        spare.pop_back();
      } else {
        frame.routine = r;
        frame.values.resize(routine.slots.size());
        frame.refs.resize(routine.slots.size());
      }
      for (size_t i = 0; i < routine.slots.size(); ++i) {
        frame.refs[i] = &frame.values[i];
        if (static_cast<int>(i) >= routine.params) frame.values[i] = defaultOf(routine.slots[i].type);
      }
    }
    // Runs on normal return and while an exception unwinds, so a failing call still returns its
    // frame to the pool.
    ~Lease() { s_.spareFrames[static_cast<size_t>(r_)].push_back(std::move(frame)); }
    Frame frame;
    Script::State& s_;
    int r_;
  };

  // A broken or disabled routine and a call beyond kMaxCallDepth stop with a ScriptError; the
  // Leave guard lowers s_.calls on every exit path. Local initializers run after the parameters
  // are set, so they may read them, and the result is read through refs.
  Value enter(int r, Frame& f) {
    const Routine& routine = p_.routines[static_cast<size_t>(r)];
    if (routine.broken || s_.disabled[static_cast<size_t>(r)])
      throw ScriptError{"procedura " + routine.name + " se neprovádí", routine.line};
    if (s_.calls >= Script::kMaxCallDepth)
      throw ScriptError{"procedury se volají příliš hluboko (nejvýš " + std::to_string(Script::kMaxCallDepth) + ")",
                        routine.line};
    ++s_.calls;
    struct Leave {
      int& calls;
      ~Leave() { --calls; }
    } leave{s_.calls};
    tick(routine.line);
    for (size_t i = static_cast<size_t>(routine.params); i < routine.slots.size(); ++i)
      if (routine.slots[i].init >= 0) f.values[i] = coerce(routine.slots[i].type, eval(routine.slots[i].init, f));
    exec(routine.body, f);
    return routine.result >= 0 ? *f.refs[static_cast<size_t>(routine.result)] : Value();
  }

  // ---------------------------------------------------------------------------------------
  // Values

  std::string text(const Value& v) const { return defaultText(v, loc_); }

  // Used where a text is built outside the Add operator, which checks its own result.
  Value checkedText(std::string s, int line) const {
    if (s.size() > kMaxText) throw ScriptError{"text je příliš dlouhý", line};
    return s;
  }

  // Conversion into a slot of type t. Example: Integer from "12" goes through textToNumber with
  // the report locale, and null becomes 0. Float passes any value that is not null, integer,
  // boolean or text through unchanged, Boolean uses isTrue, and Object accepts only null
  // (kNoObject) or an integer id.
  Value coerce(Type t, Value v) const {
    switch (t) {
      case Type::Variant: return v;
      case Type::String:
        if (std::holds_alternative<std::string>(v)) return v;
        return text(v);
      case Type::Integer:
        if (std::holds_alternative<int64_t>(v)) return v;
        if (IsNull(v)) return int64_t{0};
        if (auto* s = std::get_if<std::string>(&v)) {
          auto n = textToNumber(*s, loc_);
          if (!n) throw EvalError("Text „" + *s + "“ není číslo.");
          return toInt64(*n, loc_);
        }
        return toInt64(v, loc_);
      case Type::Float:
        if (IsNull(v)) return 0.0;
        if (std::holds_alternative<int64_t>(v) || std::holds_alternative<bool>(v)) return toDouble(v, loc_);
        if (auto* s = std::get_if<std::string>(&v)) {
          auto n = textToNumber(*s, loc_);
          if (!n) throw EvalError("Text „" + *s + "“ není číslo.");
          return toDouble(*n, loc_);
        }
        return v;
      case Type::Boolean: return isTrue(v, loc_);
      case Type::Object:
        if (IsNull(v)) return int64_t{kNoObject};
        if (std::holds_alternative<int64_t>(v)) return v;
        throw EvalError("Hodnota není objekt sestavy.");
    }
    return v;
  }

  // An id must be an integer that is neither kNoObject nor outside [kReportObject,
  // objects->size()); anything else stops the statement as a nil object.
  ObjectId objectOf(const Value& v, int line) const {
    const int64_t* id = std::get_if<int64_t>(&v);
    if (!id || *id == kNoObject || *id < kReportObject || *id >= static_cast<int64_t>(s_.objects->size()))
      throw ScriptError{"objekt není (nil)", line};
    return static_cast<ObjectId>(*id);
  }

  // b == 1 selects global a; otherwise local a is reached through refs, so a by-reference
  // parameter reads and writes the caller's storage.
  Value& slot(const Node& n, Frame& f) {
    if (n.b == 1) return s_.globals[static_cast<size_t>(n.a)];
    return *f.refs[static_cast<size_t>(n.a)];
  }
  Type slotType(const Node& n, const Frame& f) const {
    if (n.b == 1) return p_.globals[static_cast<size_t>(n.a)].type;
    return p_.routines[static_cast<size_t>(f.routine)].slots[static_cast<size_t>(n.a)].type;
  }

  // Every node counts toward nesting but spends no step; only exec, enter and loops tick. Ref
  // evaluates a report expression by id in the host's context, and Cast yields its child's value
  // as it is.
  Value eval(int idx, Frame& f) {
    const Node& n = at(idx);
    const Nest nest(s_, n.line);
    switch (n.kind) {
      case K::Const: return n.value;
      case K::Slot: return slot(n, f);
      case K::ObjectConst: return int64_t{n.a};
      case K::SenderValue: return host_.senderValue();
      case K::Ref: return s_.program->evaluate(n.a, ctx_);
      case K::Unary: {
        Value v = eval(n.kids[0], f);
        return n.op == Op::Neg ? negate(v, loc_) : logicalNot(v, loc_);
      }
      case K::Binary: return binary(n, f);
      case K::SetOf: {
        int64_t bits = 0;
        // Sets are bit masks: each element's integer value is ORed in as it stands, so elements 1
        // and 4 give 5.
        for (int k : n.kids) bits |= toInt64(eval(k, f), loc_);
        return bits;
      }
      case K::CallBuiltin: return callBuiltin(n, f);
      case K::CallUser: return callUser(n, f);
      case K::CallIntrinsic: return intrinsic(n, f);
      case K::GetProp: return host_.get(objectOf(eval(n.kids[0], f), n.line), static_cast<Prop>(n.a));
      case K::CallMethod: {
        const ObjectId obj = objectOf(eval(n.kids[0], f), n.line);
        std::vector<Value> args;
        for (size_t i = 1; i < n.kids.size(); ++i) args.push_back(eval(n.kids[i], f));
        // The host is never called once spent is set, even when it was set while the arguments
        // were being evaluated.
        if (s_.spent) throw BudgetSpent{n.line};
        host_.call(obj, static_cast<Method>(n.a), args);
        return {};
      }
      case K::EngineGet: return host_.engine(static_cast<EngineValue>(n.a));
      case K::ReportVar: return getVariable(text(eval(n.kids[0], f)));
      // Index i is 1-based over characters, not bytes: for "aé", index 2 yields substr(1, 2), the
      // two bytes of "é".
      case K::CharAt: {
        const std::string s = text(eval(n.kids[0], f));
        const std::vector<size_t> starts = charStarts(s);
        const int64_t i = toInt64(eval(n.kids[1], f), loc_);
        if (i < 1 || i >= static_cast<int64_t>(starts.size()))
          throw ScriptError{"index " + std::to_string(i) + " je mimo text", n.line};
        return s.substr(starts[static_cast<size_t>(i - 1)], starts[static_cast<size_t>(i)] - starts[static_cast<size_t>(i - 1)]);
      }
      case K::Cast: return eval(n.kids[0], f);
      // The third field marks the error as already reported, so guarded adds no second warning for
      // it.
      case K::Fault: throw ScriptError{n.name, n.line, true};
      default: throw ScriptError{"neplatný výraz", n.line};
    }
  }

  // Items are evaluated only until the first match; a Range item matches inclusively at both ends,
  // and other items match by compare, not by bit mask.
  bool inSet(const Value& x, const Node& set, Frame& f) {
    for (int k : set.kids) {
      const Node& item = at(k);
      if (item.kind == K::Range) {
        if (compare(x, eval(item.kids[0], f), loc_) >= 0 && compare(x, eval(item.kids[1], f), loc_) <= 0) return true;
      } else if (compare(x, eval(k, f), loc_) == 0) {
        return true;
      }
    }
    return false;
  }

  Value binary(const Node& n, Frame& f) {
    if (n.set) {
      // Set operands are bit masks: Add is union, Sub removes b's bits, and any other operator
      // intersects; 5 - 4 gives 1.
      const int64_t a = toInt64(eval(n.kids[0], f), loc_), b = toInt64(eval(n.kids[1], f), loc_);
      return n.op == Op::Add ? (a | b) : n.op == Op::Sub ? (a & ~b) : (a & b);
    }
    switch (n.op) {
      case Op::And: {
        Value left = eval(n.kids[0], f);
        // Short-circuits only when the left value is the boolean false; any other left value is
        // combined with the evaluated right side by logicalAnd.
        if (auto* b = std::get_if<bool>(&left); b && !*b) return false;
        return logicalAnd(left, eval(n.kids[1], f), loc_);
      }
      case Op::Or: {
        Value left = eval(n.kids[0], f);
        if (auto* b = std::get_if<bool>(&left); b && *b) return true;
        return logicalOr(left, eval(n.kids[1], f), loc_);
      }
      case Op::In: {
        const Value x = eval(n.kids[0], f);
        const Node& right = at(n.kids[1]);
        // A literal set on the right is tested element by element; any other right side is taken
        // as a mask, and the test is whether the masks share a bit.
        if (right.kind == K::SetOf) return inSet(x, right, f);
        return (toInt64(x, loc_) & toInt64(eval(n.kids[1], f), loc_)) != 0;
      }
      default: break;
    }
    const Value a = eval(n.kids[0], f);
    const Value b = eval(n.kids[1], f);
    switch (n.op) {
      case Op::Add: {
        Value r = add(a, b, loc_);
        // The length check comes after the concatenation, so a result just over kMaxText is built
        // once before it is refused.
        if (auto* s = std::get_if<std::string>(&r); s && s->size() > kMaxText) throw ScriptError{"text je příliš dlouhý", n.line};
        return r;
      }
      case Op::Sub: return subtract(a, b, loc_);
      case Op::Mul: return multiply(a, b, loc_);
      case Op::Div: return divide(a, b, loc_);
      case Op::IntDiv: return intDivide(a, b, loc_);
      case Op::Mod: return modulo(a, b, loc_);
      case Op::Xor: return logicalXor(a, b, loc_);
      case Op::Shl: return shiftLeft(a, b, loc_);
      case Op::Shr: return shiftRight(a, b, loc_);
      case Op::Eq: return compare(a, b, loc_) == 0;
      case Op::Ne: return compare(a, b, loc_) != 0;
      case Op::Lt: return compare(a, b, loc_) < 0;
      case Op::Le: return compare(a, b, loc_) <= 0;
      case Op::Gt: return compare(a, b, loc_) > 0;
      case Op::Ge: return compare(a, b, loc_) >= 0;
      default: break;
    }
    throw ScriptError{"neplatný výraz", n.line};
  }

  Value callBuiltin(const Node& n, Frame& f) {
    std::vector<Value> args;
    args.reserve(n.kids.size());
    for (int k : n.kids) {
      const Node& a = at(k);
      // An ArrayOf argument is flattened, so the builtin receives its elements as separate
      // arguments after those before it.
      if (a.kind == K::ArrayOf) {
        for (int item : a.kids) args.push_back(eval(item, f));
      } else {
        args.push_back(eval(k, f));
      }
    }
    return builtin::call(static_cast<builtin::Fn>(n.a), args, loc_);
  }

  Value callUser(const Node& n, Frame& f) {
    const Routine& routine = p_.routines[static_cast<size_t>(n.a)];
    Lease lease(s_, n.a);
    Frame& callee = lease.frame;
    for (size_t i = 0; i < n.kids.size(); ++i) {
      // The callee's frame is leased before any argument is evaluated, so an argument that calls
      // the same routine gets another frame. A by-reference argument is not evaluated; it is bound
      // to the caller's storage through slot().
      if (routine.slots[i].byRef) callee.refs[i] = &slot(at(n.kids[i]), f);
      else callee.values[i] = coerce(routine.slots[i].type, eval(n.kids[i], f));
    }
    return enter(n.a, callee);
  }

  // Stores into what an assignment names.
  void store(int target, Value v, Frame& f) {
    // Slots are coerced to their declared type, properties go to the host as given, and report
    // variables go through setVariable, which may compile a text.
    const Node& t = at(target);
    switch (t.kind) {
      case K::Slot: {
        if (s_.spent) throw BudgetSpent{t.line};
        slot(t, f) = coerce(slotType(t, f), std::move(v));
        return;
      }
      case K::GetProp: {
        const ObjectId obj = objectOf(eval(t.kids[0], f), t.line);
        if (s_.spent) throw BudgetSpent{t.line};
        host_.set(obj, static_cast<Prop>(t.a), v);
        return;
      }
      case K::ReportVar: setVariable(text(eval(t.kids[0], f)), std::move(v));
        return;
      case K::CharAt: {
        // The target of a character assignment is the slot named by the first child; its value is
        // turned into text, the character is replaced, and the whole text is stored back.
        Value& s = slot(at(t.kids[0]), f);
        std::string str = text(s);
        const std::vector<size_t> starts = charStarts(str);
        const int64_t i = toInt64(eval(t.kids[1], f), loc_);
        if (i < 1 || i >= static_cast<int64_t>(starts.size()))
          throw ScriptError{"index " + std::to_string(i) + " je mimo text", t.line};
        const std::string c = text(v);
        const std::vector<size_t> cs = charStarts(c);
        const size_t at0 = starts[static_cast<size_t>(i - 1)], len = starts[static_cast<size_t>(i)] - at0;
        // Only the first character of the assigned text is used, and an empty text deletes the
        // character: s = "abc", s[2] := "xy" gives "axc", and s[2] := "" gives "ac".
        str.replace(at0, len, cs.size() > 1 ? c.substr(0, cs[1]) : std::string());
        s = std::move(str);
        return;
      }
      case K::Fault: throw ScriptError{t.name, t.line, true};
      default: throw ScriptError{"sem nelze přiřadit", t.line};
    }
  }

  Value intrinsic(const Node& n, Frame& f) {
    const auto fn = static_cast<Intrinsic>(n.a);
    switch (fn) {
      case Intrinsic::Inc:
      case Intrinsic::Dec: {
        // The step is evaluated before the current value; the sum or difference is written back
        // through store, so the target may be a slot, a property or a report variable.
        const Value by = n.kids.size() > 1 ? eval(n.kids[1], f) : Value(int64_t{1});
        const Value now = eval(n.kids[0], f);
        store(n.kids[0], fn == Intrinsic::Inc ? add(now, by, loc_) : subtract(now, by, loc_), f);
        return {};
      }
      case Intrinsic::Delete: {
        std::string s = text(eval(n.kids[0], f));
        const int64_t index = toInt64(eval(n.kids[1], f), loc_), count = toInt64(eval(n.kids[2], f), loc_);
        const std::vector<size_t> starts = charStarts(s);
        const int64_t chars = static_cast<int64_t>(starts.size()) - 1;
        // An index outside 1..chars or a count below 1 leaves the text unchanged, but it is still
        // stored back, which coerces it to the target's type.
        if (index >= 1 && index <= chars && count > 0) {
          // The count is clamped at the end of the text: "abcde" with index 2 and count 10 gives
          // end 5, erasing bytes 1 to 5 and leaving "a".
          const int64_t end = std::min(chars, index - 1 + count);
          s.erase(starts[static_cast<size_t>(index - 1)], starts[static_cast<size_t>(end)] - starts[static_cast<size_t>(index - 1)]);
        }
        store(n.kids[0], std::move(s), f);
        return {};
      }
      case Intrinsic::Insert: {
        const std::string source = text(eval(n.kids[0], f));
        std::string s = text(eval(n.kids[1], f));
        const int64_t index = toInt64(eval(n.kids[2], f), loc_);
        const std::vector<size_t> starts = charStarts(s);
        const int64_t chars = static_cast<int64_t>(starts.size()) - 1;
        // The position is clamped to 1..chars+1, so index 0 inserts at the start and index 99 in
        // "abc" appends.
        const int64_t at0 = std::clamp<int64_t>(index, 1, chars + 1);
        s.insert(starts[static_cast<size_t>(at0 - 1)], source);
        store(n.kids[1], checkedText(std::move(s), n.line), f);
        return {};
      }
      case Intrinsic::ShowMessage: {
        message(text(eval(n.kids[0], f)));
        return {};
      }
      case Intrinsic::Set: {
        const std::string name = text(eval(n.kids[0], f));
        setVariable(name, eval(n.kids[1], f));
        return {};
      }
      case Intrinsic::Get: return getVariable(text(eval(n.kids[0], f)));
      case Intrinsic::FindObject: return int64_t{s_.objects->find(text(eval(n.kids[0], f)))};
      case Intrinsic::ShowBand: {
        const ObjectId band = objectOf(eval(n.kids[0], f), n.line);
        if (s_.spent) throw BudgetSpent{n.line};
        // While inExpression is raised (a report expression reading a variable or calling a
        // function), showing a band or starting a page is refused; otherwise the host is asked to
        // do it.
        if (s_.inExpression) throw ScriptError{"Engine.ShowBand nelze volat z výrazu sestavy", n.line};
        host_.showBand(band);
        return {};
      }
      case Intrinsic::NewPage:
        if (s_.spent) throw BudgetSpent{n.line};
        if (s_.inExpression) throw ScriptError{"Engine.NewPage nelze volat z výrazu sestavy", n.line};
        host_.newPage();
        return {};
      // Only the chosen branch is evaluated, so the other branch's errors and side effects never
      // occur.
      case Intrinsic::IIF: return isTrue(eval(n.kids[0], f), loc_) ? eval(n.kids[1], f) : eval(n.kids[2], f);
    }
    throw ScriptError{"neplatné volání", n.line};
  }

  void message(const std::string& text) {
    // The counter lives in the State and is not reset here, so the cap applies across all handlers
    // and calls.
    if (++s_.messages > kMaxMessages) {
      if (s_.messages == kMaxMessages + 1) s_.warn("Skript šablony poslal další zprávy, ty se už neuvádějí.");
      return;
    }
    s_.warn("Zpráva skriptu šablony: " + text);
  }

 public:
  // ---------------------------------------------------------------------------------------
  // Report variables

  void setVariable(const std::string& name, Value v) {
    if (s_.spent) throw BudgetSpent{0};
    if (auto* s = std::get_if<std::string>(&v)) {
      if (s_.inExpression) s_.pendingCompile.push_back(*s);
      else compiled(*s);
    }
    // Names are matched with SameTextAscii; an existing variable keeps its place and takes the new
    // value, and a new name is appended.
    for (auto& [n, value] : s_.variables) {
      if (util::SameTextAscii(n, name)) {
        value = std::move(v);
        return;
      }
    }
    s_.variables.emplace_back(name, std::move(v));
  }

  // The expression a text stands for, compiled once: -1 when it is none (or cannot be
  // compiled now).
  ExprId compiled(const std::string& text) {
    // Texts that do not compile are cached as -1 as well, so each text is compiled at most once.
    if (auto it = s_.compiled.find(text); it != s_.compiled.end()) return it->second;
    // These -1 results are not cached: a text reached during expression evaluation can still be
    // compiled later, once the pending queue is drained.
    if (s_.inExpression || s_.compiled.size() >= kMaxCompiled) return -1;
    ExprId id = s_.program->compile(text, {"", "proměnná skriptu", ""});
    if (!s_.program->valid(id)) id = -1;
    s_.compiled.emplace(text, id);
    return id;
  }

  // A variable's value as the report sees it: a text is an expression (as the template's
  // variables are), and stands for itself when it is none.
  Value resolve(const Value& raw) {
    // Non-text values are returned as they are. A text is evaluated only when it is already in the
    // cache with a valid id and the depth is below kMaxVariableDepth; the Leave guard restores the
    // depth, and a failed evaluation yields the raw text.
    const std::string* s = std::get_if<std::string>(&raw);
    if (!s) return raw;
    const auto it = s_.compiled.find(*s);
    if (it == s_.compiled.end() || it->second < 0 || s_.variableDepth >= kMaxVariableDepth) return raw;
    ++s_.variableDepth;
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{s_.variableDepth};
    Probe probe(ctx_);
    Value v = s_.program->evaluate(it->second, probe);
    return probe.failed ? raw : v;
  }

  // Variables set by the script come first; any other name is read as the expression "<name>",
  // compiled through the same cache, and yields an empty Value when it does not compile or fails.
  Value getVariable(const std::string& name) {
    for (const auto& [n, value] : s_.variables)
      if (util::SameTextAscii(n, name)) return resolve(value);
    // A variable of the template or of the host: read as <name>.
    const ExprId id = compiled("<" + name + ">");
    if (id < 0) return {};
    Probe probe(ctx_);
    Value v = s_.program->evaluate(id, probe);
    return probe.failed ? Value() : v;
  }

  // ---------------------------------------------------------------------------------------
  // Statements

  Flow exec(int idx, Frame& f) {
    // Each statement spends a step and a nesting level; the innermost statement's atLine converts
    // an error first, so the reported line is that of the innermost statement.
    const Node& n = at(idx);
    const Nest nest(s_, n.line);
    tick(n.line);
    return atLine(n.line, [&] { return statement(n, f); });
  }

  // What work gives; a value or format that does not fit is a fault of the script at line.
  template <class Work>
  static auto atLine(int line, Work&& work) -> decltype(work()) {
    // ScriptError and BudgetSpent are not caught here and pass through with their own lines.
    try {
      return work();
    } catch (const EvalError& e) {
      throw ScriptError{e.what(), line};
    } catch (const FormatError& e) {
      throw ScriptError{e.what(), line};
    } catch (const ScriptFault& e) {
      throw ScriptError{e.what(), line};
    }
  }

  // Next and Continue both let the loop go on; Break sets leave and is consumed here, while Exit
  // also sets leave and is passed up.
  Flow loopBody(int body, Frame& f, bool& leave) {
    const Flow flow = exec(body, f);
    leave = flow == Flow::Break || flow == Flow::Exit;
    return flow == Flow::Exit ? Flow::Exit : Flow::Next;
  }

  Flow statement(const Node& n, Frame& f) {
    switch (n.kind) {
      // The first statement that returns anything but Next ends the block, and its Flow goes to
      // the caller.
      case K::Block:
        for (int k : n.kids)
          if (const Flow flow = exec(k, f); flow != Flow::Next) return flow;
        return Flow::Next;
      case K::Assign: store(n.kids[0], eval(n.kids[1], f), f); return Flow::Next;
      case K::CallStmt: eval(n.kids[0], f); return Flow::Next;
      case K::If:
        if (isTrue(eval(n.kids[0], f), loc_)) return exec(n.kids[1], f);
        // A negative third child means there is no else branch.
        if (n.kids[2] >= 0) return exec(n.kids[2], f);
        return Flow::Next;
      // The selector is evaluated once; arms are tested in order and only the first match runs,
      // and n.a holds the else statement, or a negative value when there is none.
      case K::Case: {
        const Value x = eval(n.kids[0], f);
        for (size_t i = 1; i < n.kids.size(); ++i) {
          const Node& arm = at(n.kids[i]);
          if (inSet(x, at(arm.kids[0]), f)) return exec(arm.kids[1], f);
        }
        return n.a >= 0 ? exec(n.a, f) : Flow::Next;
      }
      // n.a == 1 counts down. An empty range returns before the control variable is stored, so it
      // keeps its old value; the test i == to before stepping means the counter never moves past
      // `to`, so a loop up to the largest int64 ends without overflow. For 1 to 3 the stored
      // values are 1, 2 and 3.
      case K::For: {
        const int64_t from = toInt64(eval(n.kids[1], f), loc_);
        const int64_t to = toInt64(eval(n.kids[2], f), loc_);
        const bool down = n.a == 1;
        if (down ? from < to : from > to) return Flow::Next;
        for (int64_t i = from;; down ? --i : ++i) {
          store(n.kids[0], i, f);
          bool leave = false;
          if (loopBody(n.kids[3], f, leave) == Flow::Exit) return Flow::Exit;
          if (leave || i == to) break;
          tick(n.line);
        }
        return Flow::Next;
      }
      case K::While:
        // The condition is evaluated again before each iteration; tick charges each iteration
        // after the first, whose step is charged by the body's exec.
        while (isTrue(eval(n.kids[0], f), loc_)) {
          bool leave = false;
          if (loopBody(n.kids[1], f, leave) == Flow::Exit) return Flow::Exit;
          if (leave) break;
          tick(n.line);
        }
        return Flow::Next;
      case K::Repeat:
        // The body runs at least once, and the loop ends when the condition becomes true.
        for (;;) {
          bool leave = false;
          if (loopBody(n.kids[0], f, leave) == Flow::Exit) return Flow::Exit;
          if (leave || isTrue(eval(n.kids[1], f), loc_)) break;
          tick(n.line);
        }
        return Flow::Next;
      // Only ScriptError is caught; atLine has already turned value errors into ScriptErrors,
      // while BudgetSpent passes through, so a handler cannot swallow a spent budget.
      case K::TryExcept:
        try {
          return exec(n.kids[0], f);
        } catch (const ScriptError&) {
          return exec(n.kids[1], f);
        }
      // On a ScriptError the finally block runs and the error is rethrown; BudgetSpent skips the
      // finally block. A Break, Continue or Exit from the finally block replaces the body's Flow.
      case K::TryFinally: {
        Flow flow;
        try {
          flow = exec(n.kids[0], f);
        } catch (const ScriptError&) {
          exec(n.kids[1], f);
          throw;
        }
        const Flow last = exec(n.kids[1], f);
        return last != Flow::Next ? last : flow;
      }
      case K::Exit:
        // Exit with a value writes the routine's result slot through refs, coerced to its type,
        // before unwinding.
        if (!n.kids.empty()) {
          const Routine& r = p_.routines[static_cast<size_t>(f.routine)];
          *f.refs[static_cast<size_t>(r.result)] = coerce(r.slots[static_cast<size_t>(r.result)].type, eval(n.kids[0], f));
        }
        return Flow::Exit;
      case K::Break: return Flow::Break;
      case K::Continue: return Flow::Continue;
      case K::Nop: return Flow::Next;
      case K::Fault: throw ScriptError{n.name, n.line, true};
      default: throw ScriptError{"neplatný příkaz", n.line};
    }
  }

 private:
  Script::State& s_;
  const Program& p_;
  Host& host_;
  EvalContext& ctx_;
  const Locale& loc_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Script

namespace {

// An empty language name counts as PascalScript.
bool pascal(std::string_view language) {
  return language.empty() || util::SameTextAscii(language, "PascalScript");
}

}  // namespace

Script::Script(const Template& tmpl) : s_(std::make_unique<State>()) {
  s_->tmpl = &tmpl;
  s_->objects = std::make_unique<ReportObjects>(tmpl);
  s_->hasCode = tmpl.usesScript();
  // The object table is built even without a script, so objects() works for every template; a
  // script in another language is noted as a problem and never parsed.
  if (!s_->hasCode) return;
  if (!pascal(tmpl.scriptLanguage)) {
    s_->foreignLanguage = tmpl.scriptLanguage;
    s_->problems.push_back("Skript šablony je v jazyce " + tmpl.scriptLanguage +
                           ", který se nespouští; co by skript změnil, tiskne se podle uložených vlastností šablony.");
    return;
  }
  s_->prog = parseProgram(tmpl.scriptText);
  for (const Program::Problem& p : s_->prog.problems) s_->problem(p.line, p.message);
}

Script::~Script() = default;

bool Script::empty() const { return !s_->hasCode; }
const ReportObjects& Script::objects() const { return *s_->objects; }

std::vector<std::string> Script::functionNames() const {
  std::vector<std::string> out;
  for (const Routine& r : s_->prog.routines)
    if (r.function && !r.broken) out.push_back(r.name);
  return out;
}

// Takes effect once, and only for a Pascal script; running() stays false until then, so start,
// fire, variable and callFunction do nothing or fail before it. Globals, disabled flags and frame
// pools are sized to the linked program.
void Script::link(ExprProgram& program, const std::function<bool(std::string_view)>& hostVariable) {
  if (!s_->hasCode || !s_->foreignLanguage.empty() || s_->linked) return;
  s_->program = &program;
  linkProgram(*s_, hostVariable);
  s_->globals.resize(s_->prog.globals.size());
  for (size_t i = 0; i < s_->prog.globals.size(); ++i) s_->globals[i] = defaultOf(s_->prog.globals[i].type);
  s_->disabled.assign(s_->prog.routines.size(), 0);
  s_->spareFrames.resize(s_->prog.routines.size());
  s_->linked = true;
  // When any problem has been noted, a closing notice that the script runs only in part is
  // appended.
  if (!s_->problems.empty())
    s_->problems.push_back(
        "Skript šablony se provádí jen zčásti; co by neprovedené části změnily, tiskne se podle uložených vlastností "
        "šablony.");
}

const std::vector<std::string>& Script::problems() const { return s_->problems; }
const std::vector<ExprId>& Script::expressions() const { return s_->expressions; }
bool Script::asksTotalPages() const { return s_->engineTotalPages; }
// tick compares the running step total with this budget.
void Script::setStepBudget(int64_t steps) { s_->budget = steps; }
// Becomes false for good once the budget is spent, turning every later handler run into a no-op.
bool Script::running() const { return s_->linked && !s_->spent; }

bool Script::hasHandler(ObjectId object, Event event) const {
  if (!running() || object < 0 || static_cast<size_t>(object) >= s_->handlers.size()) return false;
  // Handlers are indexed by object, then event; a negative routine means the object has no handler
  // for that event.
  const int r = s_->handlers[static_cast<size_t>(object)][static_cast<size_t>(event)];
  return r >= 0 && !s_->disabled[static_cast<size_t>(r)];
}

namespace {

// Runs `body` as the handler `routine` (-2 the main block), turning its failures into
// warnings: a failed handler is not run again; a spent budget stops the script.
template <class Body>
void guarded(Script::State& s, Host& host, int routine, Body body) {
  // Texts set as variables while an expression was being evaluated are compiled now.
  if (!s.inExpression && !s.pendingCompile.empty()) {
    // Queued texts are compiled before the handler runs, outside any expression evaluation, so
    // compiled() caches them instead of returning -1; the queue is swapped out first and left
    // empty.
    std::vector<std::string> pending;
    pending.swap(s.pendingCompile);
    Runner r(s, host);
    for (const std::string& text : pending) r.compiled(text);
  }
  // A spent budget is reported once, sets spent and tells the host the script stopped; a
  // ScriptError disables the failing handler, but never the main block (-2).
  try {
    body();
  } catch (const BudgetSpent& b) {
    if (!s.spent) {
      s.spent = true;
      s.warn("Skript šablony překročil v " + s.routineName(routine >= 0 ? routine : -1) + " povolený počet kroků (řádek " +
             std::to_string(b.line) + "); zbytek sestavy se tiskne bez skriptu, podle uložených vlastností šablony.");
      host.scriptStopped();
    }
  } catch (const ScriptError& e) {
    // A fault reported before the run stops its handler without a second report.
    if (!e.reported)
      s.warn("Chyba skriptu šablony v " + s.routineName(routine >= 0 ? routine : -1) + " na řádku " +
             std::to_string(e.line) + ": " + e.message + (routine >= 0 ? "; procedura se dál nespouští." : "."));
    // Disabled handlers are skipped by hasHandler and stop, and enter refuses them.
    if (routine >= 0) s.disabled[static_cast<size_t>(routine)] = 1;
  }
}

}  // namespace

void Script::start() {
  if (!running() || s_->started || !host_) return;
  s_->started = true;
  // Runs once: the main block first, then the start handler with the report object as sender; a
  // failing main block does not keep the start handler from running.
  guarded(*s_, *host_, -2, [&] { Runner(*s_, *host_).main(); });
  if (s_->startReport >= 0) {
    const Value sender = int64_t{kReportObject};
    guarded(*s_, *host_, s_->startReport, [&] { Runner(*s_, *host_).invoke(s_->startReport, {&sender, 1}); });
  }
}

// Runs the stop handler once, with the report object as sender, unless it has been disabled.
void Script::stop() {
  if (!running() || s_->stoppedReport || !host_) return;
  s_->stoppedReport = true;
  const int r = s_->stopReport;
  if (r >= 0 && !s_->disabled[static_cast<size_t>(r)]) {
    const Value sender = int64_t{kReportObject};
    guarded(*s_, *host_, r, [&] { Runner(*s_, *host_).invoke(r, {&sender, 1}); });
  }
}

// The handler receives the firing object's id as its one by-value argument.
void Script::fire(ObjectId object, Event event) {
  if (!hasHandler(object, event) || !host_) return;
  const int r = s_->handlers[static_cast<size_t>(object)][static_cast<size_t>(event)];
  const Value sender = int64_t{object};
  guarded(*s_, *host_, r, [&] { Runner(*s_, *host_).invoke(r, {&sender, 1}); });
}

std::optional<Value> Script::variable(std::string_view name, bool declared) {
  if (!s_->linked || !host_) return std::nullopt;
  // inExpression stays raised until return, so writes to variables during this call queue their
  // compilation, and ShowBand and NewPage are refused.
  ++s_->inExpression;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{s_->inExpression};
  Runner runner(*s_, *host_);
  for (const auto& [n, value] : s_->variables)
    if (util::SameTextAscii(n, name)) return runner.resolve(value);
  // With declared set, only variables set by the script are consulted; otherwise globals, then
  // parameterless functions, then the getValue handler are tried in that order.
  if (declared) return std::nullopt;
  const Program& p = s_->prog;
  for (size_t i = 0; i < p.globals.size(); ++i)
    if (util::SameTextAscii(p.globals[i].name, name)) return s_->globals[i];
  if (const int r = p.findRoutine(name); r >= 0 && p.routines[static_cast<size_t>(r)].function && p.routines[static_cast<size_t>(r)].params == 0)
    return callFunction(name, {});
  if (s_->getValue >= 0 && running() && !s_->disabled[static_cast<size_t>(s_->getValue)]) {
    Value result;
    const Value varName = std::string(name);
    // getValue takes the name by value and its second parameter by reference, bound to result; a
    // failure there goes through guarded and disables that handler.
    Value* refs[2] = {nullptr, &result};
    const int r = s_->getValue;
    guarded(*s_, *host_, r, [&] { runner.invoke(r, {&varName, 1}, refs); });
    // An empty result counts as unknown, so a null from getValue yields nullopt.
    if (!IsNull(result)) return result;
  }
  return std::nullopt;
}

// Called from report expressions, so every failure leaves as an EvalError; the routine is not
// disabled on failure, unlike a handler.
Value Script::callFunction(std::string_view name, std::span<const Value> args) {
  const Program& p = s_->prog;
  const int r = p.findRoutine(name);
  if (r < 0 || !s_->linked || !host_) throw EvalError("Funkce " + std::string(name) + " není ve skriptu.");
  const Routine& routine = p.routines[static_cast<size_t>(r)];
  if (!running()) throw EvalError("Skript šablony se už neprovádí.");
  if (static_cast<int>(args.size()) != routine.params)
    throw EvalError("Funkce " + routine.name + " má mít " + std::to_string(routine.params) + " parametrů.");
  // A by-reference parameter is refused because an expression supplies no storage the routine
  // could write to.
  for (int i = 0; i < routine.params; ++i)
    if (routine.slots[static_cast<size_t>(i)].byRef) throw EvalError("Funkci " + routine.name + " s parametrem var nelze volat z výrazu.");
  ++s_->inExpression;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{s_->inExpression};
  try {
    return Runner(*s_, *host_).invoke(r, args);
  } catch (const BudgetSpent& b) {
    if (!s_->spent) {
      s_->spent = true;
      s_->warn("Skript šablony překročil ve funkci " + routine.name + " povolený počet kroků (řádek " + std::to_string(b.line) +
               "); zbytek sestavy se tiskne bez skriptu, podle uložených vlastností šablony.");
      host_->scriptStopped();
    }
    // The budget warning is written and the host told only the first time; each later call still
    // fails with an EvalError.
    throw EvalError("Skript šablony překročil povolený počet kroků.");
  } catch (const ScriptError& e) {
    throw EvalError("Chyba skriptu ve funkci " + routine.name + " na řádku " + std::to_string(e.line) + ": " + e.message + ".");
  }
}

// The swap leaves the stored list empty, so each warning is handed out once.
std::vector<std::string> Script::takeWarnings() {
  std::vector<std::string> out;
  out.swap(s_->warnings);
  return out;
}

}  // namespace ventor::report::script
