// The templates' scripts: a small interpreter of the PascalScript that real templates carry.
//
// A template's ScriptText holds global variables and constants, procedures and functions,
// and a main block run before the report; its pages, bands and objects name procedures as
// the handlers of their events (OnBeforePrint="MasterData1OnBeforePrint"). The fill runs
// the main block and the handlers at their moments and reads what they changed through a
// Host it implements: the objects' properties, Engine.ShowBand, the page and line counters.
//
// The language is the subset real templates use: declarations, assignments, if, case, for,
// while, repeat, try, exit/break/continue, the operators of the expression language with
// the same value semantics (report/expr/operations.h), its built-in functions, the
// references <DS."Field"> and [expression] compiled by the template's ExprProgram, and the
// procedures Inc, Dec, Delete, Insert, ShowMessage, Set and Get.
//
// Nothing a script does reaches files, processes or the network: the only file it can name
// is a picture, which the host reads as it reads picture links (inside the picture folder).
// A run has a budget of steps: a script that exceeds it stops for the rest of the report
// and the host goes back to the objects' stored properties; calls nest at most
// kMaxCallDepth deep. A handler that fails stops (the message names it and the line) and is
// not run again. What the reader cannot read or link (syntax errors, unknown names,
// constructs it does not run) is reported once, with its line, before the report runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "report/expr/expr.h"
#include "report/model/template.h"

namespace ventor::report::script {

// A report object, band or page by its number in ReportObjects; the report itself and the
// absence of an object have their own numbers.
using ObjectId = int32_t;
inline constexpr ObjectId kNoObject = -1;
inline constexpr ObjectId kReportObject = -2;

// The properties scripts read and set. Colours are TColor numbers (0x00BBGGRR, clNone),
// font styles and frame sides sets (their bits as the template stores them), sizes in px.
enum class Prop : uint8_t {
  Name, Visible, Printable, Left, Top, Width, Height, Text, LineCount, Color, FontColor, FontStyle, FontSize,
  FontName, FrameTyp, FrameColor, FrameWidth, HAlign, VAlign, FileLink,
};
enum class Method : uint8_t { LinesAdd, LinesClear, LoadFromFile };
// The name a script writes for the property ("Font.Style"), for messages.
std::string_view nameOf(Prop prop);
enum class EngineValue : uint8_t {
  PageNo, TotalPages, CurLine, CurLineThrough, CurColumn, CurX, CurY, FreeSpace, PageWidth, PageHeight, FinalPass,
  DoublePass, StartDate, StartTime, SecondScriptCall,
};

enum class Event : uint8_t { BeforePrint, AfterPrint, AfterData, AfterCalcHeight };
inline constexpr int kEventCount = 4;

// What a host refuses (a property the object does not have, a band that cannot be shown
// now): the handler stops with the message.
class ScriptFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The report's pages, bands and objects, numbered in the template's order: pages, then for
// each page its bands and their objects, then the objects placed on it.
class ReportObjects {
 public:
  enum class Kind : uint8_t { Page, Band, View };
  struct Entry {
    Kind kind;
    int page = -1, band = -1, index = -1;  // index: of the object in its band (or page)
    const Attributes* events = nullptr;
    std::string_view name;
  };

  explicit ReportObjects(const Template& tmpl);
  ObjectId find(std::string_view name) const;  // ASCII case-insensitive; kNoObject if none
  const Entry& at(ObjectId id) const { return entries_[static_cast<size_t>(id)]; }
  size_t size() const { return entries_.size(); }
  ObjectId pageId(int page) const { return pages_[static_cast<size_t>(page)]; }
  ObjectId bandId(int page, int band) const;
  ObjectId viewId(int page, int band, int index) const;  // band -1: placed on the page

 private:
  std::vector<Entry> entries_;
  std::vector<ObjectId> pages_;               // per page
  std::vector<std::vector<ObjectId>> bands_;  // per page and band: its number; its objects follow it
  std::vector<ObjectId> placed_;              // per page: the first object placed on it
};

// What the fill offers a running script.
class Host {
 public:
  virtual ~Host() = default;
  virtual EvalContext& context() = 0;
  // Throw ScriptFault for what the object does not have.
  virtual Value get(ObjectId object, Prop prop) = 0;
  virtual void set(ObjectId object, Prop prop, const Value& value) = 0;
  virtual void call(ObjectId object, Method method, std::span<const Value> args) = 0;
  virtual Value engine(EngineValue what) = 0;
  virtual void showBand(ObjectId band) = 0;
  virtual void newPage() = 0;
  // `Value`: the value of the object whose OnAfterData runs.
  virtual Value senderValue() = 0;
  // The script has stopped for good (its budget spent): what it changed goes back to the
  // stored properties.
  virtual void scriptStopped() = 0;
};

class Script {
 public:
  static constexpr int kMaxCallDepth = 64;
  static constexpr int64_t kDefaultStepBudget = 50'000'000;

  // Reads the template's script. A template without code has an empty script.
  explicit Script(const Template& tmpl);
  ~Script();
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  // True when there is nothing to run: no code, and no handler worth hooking.
  bool empty() const;
  const ReportObjects& objects() const;
  // The script's functions, which the template's expressions may call.
  std::vector<std::string> functionNames() const;

  // Resolves the names of the script against the report's objects, variables and
  // functions; references are compiled into `program`. `hostVariable` tells the names of
  // the host's variables (FillOptions::variables). Before the first run.
  void link(ExprProgram& program, const std::function<bool(std::string_view)>& hostVariable);

  // What keeps the script from running whole (Czech, one text each, with their lines) and
  // the summary for the result's warnings; empty when it runs whole.
  const std::vector<std::string>& problems() const;
  // The report's expressions the script uses (its references, compiled by link()), and
  // whether it asks Engine.TotalPages: a report whose script needs the page count is
  // filled twice.
  const std::vector<ExprId>& expressions() const;
  bool asksTotalPages() const;

  // Running. The state (variables, what the script changed) lasts across the passes of a
  // report; the host changes between passes.
  void setHost(Host* host) { host_ = host; }
  void setStepBudget(int64_t steps);
  // The main block and OnStartReport, once; OnStopReport.
  void start();
  void stop();
  bool hasHandler(ObjectId object, Event event) const;
  // Runs the handler of the object's event with the object as Sender.
  void fire(ObjectId object, Event event);
  // False once the script has stopped for good (its budget spent): the host then prints
  // from the stored properties.
  bool running() const;

  // For the template's expressions: a variable the script set (Report.Variables, Set) or
  // a global variable or function without parameters of the script. `declared`: the
  // template declares the name (its value applies unless the script set one).
  std::optional<Value> variable(std::string_view name, bool declared);
  // A script function called by an expression. Throws EvalError when it fails.
  Value callFunction(std::string_view name, std::span<const Value> args);

  // Warnings of the run so far (failed handlers, the spent budget, ShowMessage), Czech,
  // each once; taken out.
  std::vector<std::string> takeWarnings();

  struct State;

 private:
  std::unique_ptr<State> s_;
  Host* host_ = nullptr;
};

}  // namespace ventor::report::script
