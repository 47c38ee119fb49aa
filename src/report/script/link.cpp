// Linking: every name of the script resolved in place, once, before the report runs, so
// that running a handler looks nothing up by name.
//
// A name is, in this order: a parameter, Result or local of its routine, a global
// variable or constant, a routine of the script, a constant of the object model (clRed,
// fsBold), `Value`, a report object, a built-in function without parameters, a system
// variable or a variable of the report (compiled as an expression of the report). What is
// none of these becomes a Fault node, reported once by its name.
#include "report/script/state.h"
#include "util/U_String.h"

namespace ventor::report::script {

namespace {

enum class EventUse : uint8_t { Handled, Ignored, Unsupported };

// Events of a preview or a dialog: nothing of them happens in a conversion.
bool interactive(std::string_view e) {
  for (std::string_view prefix : {"OnMouse", "OnPreview", "OnKey"})
    if (e.size() >= prefix.size() && util::SameTextAscii(e.substr(0, prefix.size()), prefix)) return true;
  for (std::string_view name : {"OnClick", "OnDblClick", "OnActivate", "OnDeactivate", "OnResize", "OnShow", "OnHide",
                                "OnEnter", "OnExit", "OnChange", "OnContentChanged"})
    if (util::SameTextAscii(e, name)) return true;
  return false;
}

EventUse eventUse(ReportObjects::Kind kind, std::string_view e, Event& event) {
  if (interactive(e)) return EventUse::Ignored;
  if (util::SameTextAscii(e, "OnBeforePrint")) event = Event::BeforePrint;
  else if (util::SameTextAscii(e, "OnAfterPrint")) event = Event::AfterPrint;
  else if (util::SameTextAscii(e, "OnAfterData") && kind == ReportObjects::Kind::View) event = Event::AfterData;
  else if (util::SameTextAscii(e, "OnAfterCalcHeight") && kind == ReportObjects::Kind::Band) event = Event::AfterCalcHeight;
  else return EventUse::Unsupported;
  return EventUse::Handled;
}

bool intrinsicNamed(std::string_view name, Intrinsic& out, int& minArgs, int& maxArgs) {
  struct Entry {
    std::string_view name;
    Intrinsic fn;
    int min, max;
  };
  static constexpr Entry kIntrinsics[] = {
      {"Inc", Intrinsic::Inc, 1, 2},         {"Dec", Intrinsic::Dec, 1, 2},
      {"Delete", Intrinsic::Delete, 3, 3},   {"Insert", Intrinsic::Insert, 3, 3},
      {"ShowMessage", Intrinsic::ShowMessage, 1, 1}, {"Set", Intrinsic::Set, 2, 2},
      {"Get", Intrinsic::Get, 1, 1},         {"IIF", Intrinsic::IIF, 3, 3},
  };
  for (const Entry& e : kIntrinsics) {
    if (util::SameTextAscii(e.name, name)) {
      out = e.fn;
      minArgs = e.min;
      maxArgs = e.max;
      return true;
    }
  }
  return false;
}

bool castName(std::string_view name) {
  return name.size() > 4 && (util::SameTextAscii(name.substr(0, 4), "Tfrx") || util::SameTextAscii(name, "TObject") ||
                             util::SameTextAscii(name, "TComponent"));
}

bool aggregateName(std::string_view name) {
  for (std::string_view a : {"SUM", "AVG", "MIN", "MAX", "COUNT"})
    if (util::SameTextAscii(a, name)) return true;
  return false;
}

class Linker {
 public:
  Linker(Script::State& s, const std::function<bool(std::string_view)>& hostVariable)
      : s_(s), p_(s.prog), hostVariable_(hostVariable) {}

  void run() {
    for (SlotInfo& g : p_.globals)
      if (g.init >= 0) expr(g.init);
    for (size_t r = 0; r < p_.routines.size(); ++r) {
      Routine& routine = p_.routines[r];
      if (routine.broken) continue;
      if (routine.body < 0) {
        s_.problem(routine.line, "procedura " + routine.name + " je deklarována jen dopředu, bez těla");
        routine.broken = true;
        continue;
      }
      routine_ = static_cast<int>(r);
      for (size_t i = 0; i < routine.slots.size(); ++i)
        if (p_.routines[r].slots[i].init >= 0) expr(p_.routines[r].slots[i].init);
      stmt(p_.routines[r].body);
    }
    routine_ = -1;
    if (p_.main >= 0 && !p_.mainBroken) stmt(p_.main);
    bindEvents();
  }

 private:
  Node& at(int n) { return p_.nodes[static_cast<size_t>(n)]; }

  void fault(int n, const std::string& message) {
    Node& node = at(n);
    node.kind = K::Fault;
    node.name = message;
    node.kids.clear();
    node.object = node.set = false;
    const std::string text = "Skript šablony, řádek " + std::to_string(node.line) + ": " + message + ".";
    for (const std::string& p : s_.problems)
      if (p == text) return;
    s_.problems.push_back(text);
  }

  void unknown(int n, const std::string& name) {
    const std::string message = "neznámý název „" + name + "“";
    if (!s_.unknownNames.insert(util::UpperCaseAscii(name)).second) {
      // Reported at its first use; later uses fail the same way without a new report.
      Node& node = at(n);
      node.kind = K::Fault;
      node.name = message;
      node.kids.clear();
      return;
    }
    fault(n, message);
  }

  // ---------------------------------------------------------------------------------------
  // Slots

  struct SlotRef {
    int index;
    bool global;
    const SlotInfo* info;
  };

  std::optional<SlotRef> findSlot(std::string_view name) {
    if (routine_ >= 0) {
      const Routine& r = p_.routines[static_cast<size_t>(routine_)];
      for (size_t i = 0; i < r.slots.size(); ++i)
        if (util::SameTextAscii(r.slots[i].name, name)) return SlotRef{static_cast<int>(i), false, &r.slots[i]};
    }
    for (size_t i = 0; i < p_.globals.size(); ++i)
      if (util::SameTextAscii(p_.globals[i].name, name)) return SlotRef{static_cast<int>(i), true, &p_.globals[i]};
    return std::nullopt;
  }

  void makeSlot(int n, const SlotRef& s) {
    Node& node = at(n);
    node.kind = K::Slot;
    node.a = s.index;
    node.b = s.global ? 1 : 0;
    node.object = s.info->type == Type::Object;
    node.set = false;
  }

  const Routine* currentRoutine() const { return routine_ >= 0 ? &p_.routines[static_cast<size_t>(routine_)] : nullptr; }

  // ---------------------------------------------------------------------------------------
  // Expressions

  void reference(int n) {
    Node& node = at(n);
    const CompileSite site{"", "skript, řádek " + std::to_string(node.line), ""};
    node.a = s_.program->compile(node.name, site);
    s_.expressions.push_back(node.a);
  }

  void expr(int n) {
    switch (at(n).kind) {
      case K::Const:
      case K::Fault: return;
      case K::Name: name(n); return;
      case K::Member: member(n); return;
      case K::Call: call(n); return;
      case K::Index: index(n); return;
      case K::Ref: reference(n); return;
      case K::SetOf: {
        for (int k : at(n).kids) expr(k);
        at(n).set = true;
        return;
      }
      case K::Range: {
        for (int k : at(n).kids) expr(k);
        return;
      }
      case K::ArrayOf: fault(n, "pole hodnot smí stát jen jako parametr funkce Format"); return;
      case K::Unary: expr(at(n).kids[0]); return;
      case K::Binary: {
        const int l = at(n).kids[0], r = at(n).kids[1];
        expr(l);
        expr(r);
        const Op op = at(n).op;
        if ((op == Op::Add || op == Op::Sub || op == Op::Mul) && (at(l).set || at(r).set)) at(n).set = true;
        if (at(l).object && at(r).object && op != Op::Eq && op != Op::Ne)
          fault(n, "objekty lze jen porovnat (= nebo <>)");
        return;
      }
      default: fault(n, "na místě hodnoty stojí příkaz"); return;
    }
  }

  void name(int n) {
    const std::string nm = at(n).name;
    if (auto slot = findSlot(nm)) return makeSlot(n, *slot);
    if (const int r = p_.findRoutine(nm); r >= 0) return callUser(n, r, {});
    if (auto c = namedConstant(nm)) {
      Node& node = at(n);
      node.kind = K::Const;
      node.value = *c;
      node.set = nm.size() > 2 && (util::SameTextAscii(nm.substr(0, 2), "fs") || util::SameTextAscii(nm.substr(0, 2), "ft"));
      return;
    }
    if (util::SameTextAscii(nm, "Value")) {
      at(n).kind = K::SenderValue;
      return;
    }
    if (util::SameTextAscii(nm, "Engine") || util::SameTextAscii(nm, "Report"))
      return fault(n, "objekt " + nm + " sám hodnotu nemá");
    if (const ObjectId id = s_.objects->find(nm); id != kNoObject) {
      Node& node = at(n);
      node.kind = K::ObjectConst;
      node.a = id;
      node.object = true;
      return;
    }
    if (const builtin::Info* f = builtin::find(nm); f && f->minArgs == 0 && !systemVariableNamed(nm)) {
      Node& node = at(n);
      node.kind = K::CallBuiltin;
      node.a = static_cast<int>(f->fn);
      return;
    }
    if (systemVariableNamed(nm)) {
      at(n).kind = K::Ref;
      return reference(n);
    }
    const int var = s_.program->findVariable(nm);
    if ((var >= 0 && s_.program->variables()[static_cast<size_t>(var)].declared) || hostVariable_(nm)) {
      Node& node = at(n);
      node.kind = K::Ref;
      node.name = "<" + nm + ">";
      return reference(n);
    }
    unknown(n, nm);
  }

  // a.b.c: the node at the root and the names after it.
  int flatten(int n, std::vector<std::string>& path) {
    while (at(n).kind == K::Member) {
      path.insert(path.begin(), at(n).name);
      n = at(n).kids[0];
    }
    return n;
  }

  static std::string joined(const std::vector<std::string>& path, size_t from = 0) {
    std::string out;
    for (size_t i = from; i < path.size(); ++i) out += (i > from ? "." : "") + path[i];
    return out;
  }

  bool isName(int n, std::string_view nm) {
    return at(n).kind == K::Name && util::SameTextAscii(at(n).name, nm) && !findSlot(nm);
  }

  // Engine.X and Report.Engine.X: the index in `path` where Engine's member begins, or -1.
  int engineMember(int root, const std::vector<std::string>& path) {
    if (isName(root, "Engine")) return 0;
    if (isName(root, "Report") && path.size() > 1 && util::SameTextAscii(path[0], "Engine")) return 1;
    return -1;
  }

  // A name at the root of a.b that names nothing the script knows.
  bool unknownRoot(int root) {
    if (at(root).kind != K::Name) return false;
    const std::string& nm = at(root).name;
    return !findSlot(nm) && s_.objects->find(nm) == kNoObject && p_.findRoutine(nm) < 0 && !namedConstant(nm) &&
           !util::SameTextAscii(nm, "Engine") && !util::SameTextAscii(nm, "Report");
  }

  // An object expression for properties and methods; false (after a fault) if it is none.
  bool objectRoot(int n, int root, const std::string& what) {
    expr(root);
    if (at(root).kind == K::Fault) {
      fault(n, at(root).name);
      return false;
    }
    if (!at(root).object) {
      fault(n, what + " nepatří objektu sestavy");
      return false;
    }
    return true;
  }

  void member(int n) {
    std::vector<std::string> path;
    const int root = flatten(n, path);
    if (const int e = engineMember(root, path); e >= 0) {
      if (path.size() == static_cast<size_t>(e) + 1) {
        if (auto v = engineValueNamed(path[static_cast<size_t>(e)])) {
          Node& node = at(n);
          node.kind = K::EngineGet;
          node.a = static_cast<int>(*v);
          node.kids.clear();
          if (*v == EngineValue::TotalPages) s_.engineTotalPages = true;
          return;
        }
        if (util::SameTextAscii(path[static_cast<size_t>(e)], "ShowBand") ||
            util::SameTextAscii(path[static_cast<size_t>(e)], "NewPage"))
          return callMember(n, n, {});
      }
      return fault(n, "Engine." + joined(path, static_cast<size_t>(e)) + " se nepodporuje");
    }
    if (isName(root, "Report")) return fault(n, "Report." + joined(path) + " se nepodporuje");
    const std::string full = at(root).kind == K::Name ? at(root).name + "." + joined(path) : joined(path);
    if (unknownRoot(root)) return unknown(n, full);
    const std::optional<Prop> prop = propertyNamed(joined(path));
    if (!prop) {
      if (methodNamed(joined(path))) return callMember(n, n, {});
      return fault(n, "vlastnost " + full + " se nepodporuje");
    }
    if (!objectRoot(n, root, full)) return;
    Node& node = at(n);
    node.kind = K::GetProp;
    node.a = static_cast<int>(*prop);
    node.kids = {root};
    node.set = isSetProperty(*prop);
    node.object = false;
  }

  void index(int n) {
    const int base = at(n).kids[0], idx = at(n).kids[1];
    std::vector<std::string> path;
    const int root = flatten(base, path);
    if (isName(root, "Report") && path.size() == 1 && util::SameTextAscii(path[0], "Variables")) {
      expr(idx);
      Node& node = at(n);
      node.kind = K::ReportVar;
      node.kids = {idx};
      return;
    }
    expr(base);
    expr(idx);
    if (at(base).kind == K::Fault) return fault(n, at(base).name);
    if (at(base).object) return fault(n, "indexy u objektů se nepodporují");
    at(n).kind = K::CharAt;
  }

  // A call of the routine r: `args` the argument nodes (a call without parentheses has none).
  void callUser(int n, int r, std::vector<int> args) {
    const Routine& routine = p_.routines[static_cast<size_t>(r)];
    if (static_cast<int>(args.size()) != routine.params)
      return fault(n, "procedura " + routine.name + " má mít " + std::to_string(routine.params) + " parametrů, má jich " +
                          std::to_string(args.size()));
    for (size_t i = 0; i < args.size(); ++i) {
      if (p_.routines[static_cast<size_t>(r)].slots[i].byRef) {
        target(args[i]);
        if (at(args[i]).kind != K::Slot && at(args[i]).kind != K::Fault)
          return fault(n, "parametr var procedury " + routine.name + " potřebuje proměnnou");
      } else {
        expr(args[i]);
      }
    }
    Node& node = at(n);
    node.kind = K::CallUser;
    node.a = r;
    node.kids = std::move(args);
    node.object = p_.routines[static_cast<size_t>(r)].result >= 0 &&
                  p_.routines[static_cast<size_t>(r)].slots[static_cast<size_t>(p_.routines[static_cast<size_t>(r)].result)].type == Type::Object;
  }

  void callIntrinsic(int n, Intrinsic fn, std::vector<int> args) {
    for (size_t i = 0; i < args.size(); ++i) {
      const bool variable = ((fn == Intrinsic::Inc || fn == Intrinsic::Dec || fn == Intrinsic::Delete) && i == 0) ||
                            (fn == Intrinsic::Insert && i == 1);
      if (variable) target(args[i]);
      else expr(args[i]);
    }
    Node& node = at(n);
    node.kind = K::CallIntrinsic;
    node.a = static_cast<int>(fn);
    node.kids = std::move(args);
    node.object = fn == Intrinsic::FindObject;
  }

  // A call (with parentheses or without): `callee` is its Name or Member node.
  void call(int n) {
    std::vector<int> args(at(n).kids.begin() + 1, at(n).kids.end());
    const int callee = at(n).kids[0];
    if (at(callee).kind == K::Member) return callMember(n, callee, std::move(args));
    if (at(callee).kind != K::Name) return fault(n, "volat lze jen proceduru nebo funkci");
    callNamed(n, at(callee).name, std::move(args));
  }

  void callNamed(int n, const std::string& nm, std::vector<int> args) {
    if (auto slot = findSlot(nm)) return fault(n, nm + " je proměnná, ne funkce");
    if (const int r = p_.findRoutine(nm); r >= 0) return callUser(n, r, std::move(args));
    Intrinsic fn;
    int minArgs = 0, maxArgs = 0;
    if (intrinsicNamed(nm, fn, minArgs, maxArgs)) {
      if (static_cast<int>(args.size()) < minArgs || static_cast<int>(args.size()) > maxArgs)
        return fault(n, nm + " má mít " + std::to_string(minArgs) +
                            (maxArgs != minArgs ? " až " + std::to_string(maxArgs) : std::string()) + " parametrů");
      return callIntrinsic(n, fn, std::move(args));
    }
    if (castName(nm)) {
      if (args.size() != 1) return fault(n, "převod na " + nm + " má mít jeden parametr");
      expr(args[0]);
      Node& node = at(n);
      node.kind = K::Cast;
      node.kids = {args[0]};
      node.object = true;
      return;
    }
    if (const builtin::Info* f = builtin::find(nm)) {
      const int count = static_cast<int>(args.size());
      if (count < f->minArgs || count > f->maxArgs)
        return fault(n, "funkce " + std::string(f->name) + " má mít " + std::to_string(f->minArgs) +
                            (f->maxArgs != f->minArgs ? " až " + std::to_string(f->maxArgs) : std::string()) + " parametrů");
      for (size_t i = 0; i < args.size(); ++i) {
        if (at(args[i]).kind == K::ArrayOf && f->fn == builtin::Fn::Format && i == 1) {
          for (int k : at(args[i]).kids) expr(k);
        } else {
          expr(args[i]);
        }
      }
      Node& node = at(n);
      node.kind = K::CallBuiltin;
      node.a = static_cast<int>(f->fn);
      node.kids = std::move(args);
      return;
    }
    if (aggregateName(nm)) return fault(n, "souhrnná funkce " + nm + " se ve skriptu nepodporuje");
    unknown(n, nm);
  }

  // obj.Method(args), Engine.ShowBand(band), Report.FindObject(name).
  void callMember(int n, int callee, std::vector<int> args) {
    std::vector<std::string> path;
    const int root = flatten(callee, path);
    if (const int e = engineMember(root, path); e >= 0 && path.size() == static_cast<size_t>(e) + 1) {
      const std::string& m = path[static_cast<size_t>(e)];
      if (util::SameTextAscii(m, "ShowBand")) {
        if (args.size() != 1) return fault(n, "Engine.ShowBand má mít jeden parametr");
        callIntrinsic(n, Intrinsic::ShowBand, std::move(args));
        if (at(n).kind == K::CallIntrinsic && !at(at(n).kids[0]).object) fault(n, "Engine.ShowBand potřebuje pás");
        return;
      }
      if (util::SameTextAscii(m, "NewPage")) {
        if (!args.empty()) return fault(n, "Engine.NewPage nemá parametry");
        return callIntrinsic(n, Intrinsic::NewPage, {});
      }
      return fault(n, "Engine." + m + " se nepodporuje");
    }
    if (isName(root, "Report")) {
      if (path.size() == 1 && util::SameTextAscii(path[0], "FindObject")) {
        if (args.size() != 1) return fault(n, "Report.FindObject má mít jeden parametr");
        return callIntrinsic(n, Intrinsic::FindObject, std::move(args));
      }
      return fault(n, "Report." + joined(path) + " se nepodporuje");
    }
    const std::string full = at(root).kind == K::Name ? at(root).name + "." + joined(path) : joined(path);
    if (unknownRoot(root)) return unknown(n, full);
    const std::optional<Method> method = methodNamed(joined(path));
    if (!method) return fault(n, "metoda " + full + " se nepodporuje");
    const size_t wanted = *method == Method::LinesClear ? 0 : 1;
    if (args.size() != wanted)
      return fault(n, "metoda " + joined(path) + " má mít " + std::to_string(wanted) + " parametrů");
    if (!objectRoot(n, root, joined(path))) return;
    for (int a : args) expr(a);
    Node& node = at(n);
    node.kind = K::CallMethod;
    node.a = static_cast<int>(*method);
    node.kids = {root};
    node.kids.insert(node.kids.end(), args.begin(), args.end());
    node.object = node.set = false;
  }

  // ---------------------------------------------------------------------------------------
  // Targets of assignments

  void target(int n) {
    switch (at(n).kind) {
      case K::Name: {
        const std::string nm = at(n).name;
        if (auto slot = findSlot(nm)) {
          if (slot->info->constant) return fault(n, "konstantu " + nm + " nelze měnit");
          return makeSlot(n, *slot);
        }
        if (const Routine* r = currentRoutine(); r && r->function && util::SameTextAscii(r->name, nm)) {
          const SlotRef result{r->result, false, &r->slots[static_cast<size_t>(r->result)]};
          return makeSlot(n, result);
        }
        const int var = s_.program->findVariable(nm);
        if (var >= 0 && s_.program->variables()[static_cast<size_t>(var)].declared) {
          // A variable of the report assigned by its name: as Report.Variables[name].
          Node key;
          key.kind = K::Const;
          key.line = at(n).line;
          key.value = nm;
          const int k = p_.add(std::move(key));
          Node& node = at(n);
          node.kind = K::ReportVar;
          node.kids = {k};
          return;
        }
        return unknown(n, nm);
      }
      case K::Member: {
        std::vector<std::string> path;
        const int root = flatten(n, path);
        if (engineMember(root, path) >= 0) return fault(n, "Engine." + path.back() + " nelze nastavit");
        const std::string full = at(root).kind == K::Name ? at(root).name + "." + joined(path) : joined(path);
        if (unknownRoot(root)) return unknown(n, full);
        const std::optional<Prop> prop = propertyNamed(joined(path));
        if (!prop) return fault(n, "vlastnost " + full + " se nepodporuje");
        if (*prop == Prop::Name || *prop == Prop::LineCount) return fault(n, "vlastnost " + joined(path) + " nelze nastavit");
        if (!objectRoot(n, root, joined(path))) return;
        Node& node = at(n);
        node.kind = K::GetProp;
        node.a = static_cast<int>(*prop);
        node.kids = {root};
        node.set = isSetProperty(*prop);
        return;
      }
      case K::Index: {
        const int base = at(n).kids[0];
        std::vector<std::string> path;
        const int root = flatten(base, path);
        if (isName(root, "Report") && path.size() == 1 && util::SameTextAscii(path[0], "Variables")) return index(n);
        target(base);
        expr(at(n).kids[1]);
        if (at(base).kind == K::Fault) return fault(n, at(base).name);
        if (at(base).kind != K::Slot || at(base).object) return fault(n, "znak lze měnit jen v proměnné");
        at(n).kind = K::CharAt;
        return;
      }
      default: fault(n, "sem nelze přiřadit"); return;
    }
  }

  // ---------------------------------------------------------------------------------------
  // Statements

  void stmt(int n) {
    switch (at(n).kind) {
      case K::Block:
        for (int k : std::vector<int>(at(n).kids)) stmt(k);
        return;
      case K::Assign: {
        const int t = at(n).kids[0], v = at(n).kids[1];
        target(t);
        expr(v);
        if (at(t).kind == K::Slot && at(t).object && !at(v).object && at(v).kind != K::Const && at(v).kind != K::Fault)
          fault(v, "do proměnné pro objekt patří objekt");
        return;
      }
      case K::CallStmt: {
        const int c = at(n).kids[0];
        switch (at(c).kind) {
          case K::Call: call(c); break;
          case K::Name: callNamed(c, at(c).name, {}); break;
          case K::Member: callMember(c, c, {}); break;
          default: fault(c, "tady má stát příkaz"); break;
        }
        const K k = at(c).kind;
        if (k != K::CallUser && k != K::CallIntrinsic && k != K::CallMethod && k != K::CallBuiltin && k != K::Fault)
          fault(c, "tady má stát příkaz");
        return;
      }
      case K::If:
        expr(at(n).kids[0]);
        stmt(at(n).kids[1]);
        if (at(n).kids[2] >= 0) stmt(at(n).kids[2]);
        return;
      case K::Case: {
        const std::vector<int> kids = at(n).kids;
        expr(kids[0]);
        for (size_t i = 1; i < kids.size(); ++i) {
          expr(at(kids[i]).kids[0]);
          stmt(at(kids[i]).kids[1]);
        }
        if (at(n).a >= 0) stmt(at(n).a);
        return;
      }
      case K::For: {
        const std::vector<int> kids = at(n).kids;
        target(kids[0]);
        if (at(kids[0]).kind != K::Slot && at(kids[0]).kind != K::Fault) fault(kids[0], "počítadlo cyklu má být proměnná");
        expr(kids[1]);
        expr(kids[2]);
        ++loops_;
        stmt(kids[3]);
        --loops_;
        return;
      }
      case K::While:
      case K::Repeat: {
        const std::vector<int> kids = at(n).kids;
        const bool isWhile = at(n).kind == K::While;
        expr(isWhile ? kids[0] : kids[1]);
        ++loops_;
        stmt(isWhile ? kids[1] : kids[0]);
        --loops_;
        return;
      }
      case K::TryExcept:
      case K::TryFinally:
        stmt(at(n).kids[0]);
        stmt(at(n).kids[1]);
        return;
      case K::Exit:
        if (!at(n).kids.empty()) {
          const Routine* r = currentRoutine();
          if (!r || !r->function) return fault(n, "Exit s hodnotou patří jen do funkce");
          expr(at(n).kids[0]);
        }
        return;
      case K::Break:
      case K::Continue:
        if (loops_ == 0) fault(n, "Break a Continue patří jen do cyklu");
        return;
      case K::Nop: return;
      default: fault(n, "tady má stát příkaz"); return;
    }
  }

  // ---------------------------------------------------------------------------------------
  // Events

  int handler(std::string_view event, std::string_view owner, const std::string& routineName, size_t maxParams) {
    const int r = p_.findRoutine(routineName);
    if (r < 0) {
      s_.problem(0, "událost " + std::string(event) + " objektu " + std::string(owner) + " volá proceduru " + routineName +
                        ", kterou skript nemá");
      return -1;
    }
    const Routine& routine = p_.routines[static_cast<size_t>(r)];
    if (routine.broken) return -1;  // its syntax error is reported
    if (static_cast<size_t>(routine.params) > maxParams ||
        (routine.params > 0 && maxParams == 1 && routine.slots[0].byRef)) {
      s_.problem(routine.line, "procedura " + routine.name + " nemá parametry obsluhy události " + std::string(event));
      return -1;
    }
    return r;
  }

  void bindEvents() {
    const ReportObjects& objects = *s_.objects;
    s_.handlers.assign(objects.size(), {-1, -1, -1, -1});
    for (size_t id = 0; id < objects.size(); ++id) {
      const ReportObjects::Entry& e = objects.at(static_cast<ObjectId>(id));
      for (const Attribute& a : *e.events) {
        if (a.value.empty()) continue;
        Event event = Event::BeforePrint;
        const EventUse use = eventUse(e.kind, a.name, event);
        if (use == EventUse::Ignored) continue;
        if (use == EventUse::Unsupported) {
          s_.problem(0, "událost " + a.name + " objektu " + std::string(e.name) + " se neobsluhuje");
          continue;
        }
        s_.handlers[id][static_cast<size_t>(event)] = handler(a.name, e.name, a.value, 1);
      }
    }
    for (const Attribute& a : s_.tmpl->events) {
      if (a.value.empty()) continue;
      // Events of the report the host program handles name its own methods, not the script's.
      if (p_.findRoutine(a.value) < 0) continue;
      if (util::SameTextAscii(a.name, "OnStartReport")) s_.startReport = handler(a.name, "Report", a.value, 1);
      else if (util::SameTextAscii(a.name, "OnStopReport")) s_.stopReport = handler(a.name, "Report", a.value, 1);
      else if (util::SameTextAscii(a.name, "OnGetValue")) s_.getValue = getValueHandler(a.value);
      else if (!interactive(a.name)) s_.problem(0, "událost " + a.name + " sestavy se neobsluhuje");
    }
  }

  // procedure X(const VarName: String; var Value: Variant)
  int getValueHandler(const std::string& routineName) {
    const int r = p_.findRoutine(routineName);
    const Routine& routine = p_.routines[static_cast<size_t>(r)];
    if (routine.broken) return -1;
    if (routine.params != 2 || routine.slots[0].byRef || !routine.slots[1].byRef) {
      s_.problem(routine.line, "procedura " + routine.name + " nemá parametry obsluhy události OnGetValue");
      return -1;
    }
    return r;
  }

  Script::State& s_;
  Program& p_;
  const std::function<bool(std::string_view)>& hostVariable_;
  int routine_ = -1;
  int loops_ = 0;
};

}  // namespace

void linkProgram(Script::State& s, const std::function<bool(std::string_view)>& hostVariable) {
  Linker(s, hostVariable).run();
}

}  // namespace ventor::report::script
