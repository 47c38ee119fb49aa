// The parsed script (internal to the script stage): one pool of nodes for statements and
// expressions, the routines with their slots, the global variables and constants.
//
// The parser writes names as it reads them (Name, Member, Call, Index); linking resolves
// every name in place into the forms the interpreter runs (Local, Global, GetProp,
// CallBuiltin ...). A node the linker cannot resolve becomes Fault: reaching it stops the
// handler with the fault's message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/data/dataset.h"
#include "report/expr/functions.h"

namespace ventor::report::script {

enum class K : uint8_t {
  // Expressions as read.
  Const,     // value
  Name,      // name
  Member,    // kids[0].name
  Call,      // kids[0] the callee (Name or Member), kids[1..] the arguments
  Index,     // kids[0][kids[1]]
  Ref,       // <...> or [...]: name = the expression text; a = its ExprId once linked
  SetOf,     // [a, b, c..d]: kids (Range for c..d)
  ArrayOf,   // [a, b] as an argument (Format)
  Range,     // kids[0]..kids[1]
  Unary,     // op, kids[0]
  Binary,    // op, kids[0], kids[1]
  // Expressions as linked.
  Slot,           // a local (a = slot, b = 0) or global (a = slot, b = 1) variable
  ObjectConst,    // a = the report object
  SenderValue,    // `Value`: the sending object's value (OnAfterData)
  CallBuiltin,    // a = builtin::Fn, kids = arguments
  CallUser,       // a = routine, kids = arguments
  CallIntrinsic,  // a = Intrinsic, kids = arguments
  GetProp,        // kids[0] the object, a = Prop
  CallMethod,     // kids[0] the object, a = Method, kids[1..] arguments
  EngineGet,      // a = EngineValue
  ReportVar,      // Report.Variables[kids[0]]
  CharAt,         // kids[0][kids[1]]: a character of a text
  Cast,           // TfrxMemoView(kids[0]): the object itself
  Fault,          // name = why it cannot run
  // Statements.
  Block,       // kids
  Assign,      // kids[0] := kids[1]
  CallStmt,    // kids[0] (a call)
  If,          // kids[0] condition, kids[1] then, kids[2] else (-1 when none)
  Case,        // kids[0] selector, then CaseArm..., a = else block (-1 when none)
  CaseArm,     // kids[0] SetOf of the labels, kids[1] statement
  For,         // kids[0] counter (a Name/Slot), kids[1] from, kids[2] to, kids[3] body; a = 1 downto
  While,       // kids[0] condition, kids[1] body
  Repeat,      // kids[0] body block, kids[1] condition
  TryExcept,   // kids[0] block, kids[1] handler block
  TryFinally,  // kids[0] block, kids[1] final block
  Exit,        // kids[0] result (optional)
  Break,
  Continue,
  Nop,
};

enum class Op : uint8_t {
  Neg, Not, Add, Sub, Mul, Div, IntDiv, Mod, And, Or, Xor, Shl, Shr, Eq, Ne, Lt, Le, Gt, Ge, In,
};

// The procedures the interpreter itself provides (those that take variables, or reach the
// report).
enum class Intrinsic : uint8_t {
  Inc, Dec, Delete, Insert, ShowMessage, Set, Get, FindObject, ShowBand, NewPage, IIF,
};

// What a variable holds: conversions on assignment follow its declared type.
enum class Type : uint8_t { Variant, String, Integer, Float, Boolean, Object };

struct Node {
  K kind = K::Nop;
  Op op = Op::Add;
  bool object = false;  // an expression giving a report object (its number)
  bool set = false;     // an expression giving a set (font styles, frame sides): + - * work on its bits
  int line = 0;
  int a = -1, b = -1;
  std::string name;
  Value value;
  std::vector<int> kids;
};

struct SlotInfo {
  std::string name;
  Type type = Type::Variant;
  bool byRef = false;  // a var parameter
  int init = -1;       // the node of the value of a constant or an initialised variable
  bool constant = false;
};

struct Routine {
  std::string name;
  int line = 0;
  bool function = false;   // has a result
  int params = 0;          // the first slots
  int result = -1;         // the slot of Result
  std::vector<SlotInfo> slots;  // parameters, Result, locals
  int body = -1;           // a Block; -1 for a forward declaration not completed
  bool broken = false;     // its text could not be read: never run
};

struct Program {
  std::vector<Node> nodes;
  std::vector<Routine> routines;
  std::vector<SlotInfo> globals;
  int main = -1;  // the main block
  bool mainBroken = false;
  // What the reader found: syntax errors and constructs it does not run, with their lines.
  struct Problem {
    int line = 0;
    std::string message;
  };
  std::vector<Problem> problems;

  int add(Node n) {
    nodes.push_back(std::move(n));
    return static_cast<int>(nodes.size()) - 1;
  }
  int findRoutine(std::string_view name) const;
};

// Reads the script text (PascalScript). Never throws: what cannot be read is a problem.
Program parseProgram(std::string_view text);

}  // namespace ventor::report::script
