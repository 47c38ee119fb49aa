// The script interpreter on its own: statements, expressions, scopes, the object model
// through a recording host, and the failures with their lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "report/data/memory_dataset.h"
#include "report/expr/template_expressions.h"
#include "report/script/script.h"

namespace ventor::report::script {
namespace {

// A template with a page, a band and two memos, and the given script.
Template scripted(const std::string& text, const std::string& language = "PascalScript") {
  Template t;
  t.scriptLanguage = language;
  t.scriptText = text;
  Variable v;
  v.name = "Firma";
  v.value = "'ACME'";
  t.variables.push_back(v);
  ReportPage p;
  p.name = "Page1";
  Band b;
  b.type = BandType::MasterData;
  b.name = "MasterData1";
  for (const char* name : {"Memo1", "Memo2"}) {
    View m;
    m.name = name;
    m.props = MemoProps{};
    b.objects.push_back(m);
  }
  p.bands.push_back(b);
  t.pages.push_back(p);
  DataSetRef d;
  d.dataSetName = "Doklad";
  t.datasets.push_back(d);
  return t;
}

class Context : public DataEvalContext {
 public:
  explicit Context(DataSetProvider& p) : DataEvalContext(p) {
    setSystemVariable(SystemVariable::Page, int64_t{2});
    setSystemVariable(SystemVariable::Line, int64_t{7});
  }
  Script* script = nullptr;
  std::optional<Value> variable(int id, const VariableSymbol& symbol) override {
    if (script)
      if (auto v = script->variable(symbol.name, symbol.declared)) return v;
    return DataEvalContext::variable(id, symbol);
  }
  std::optional<Value> callFunction(int, const FunctionSymbol& symbol, std::span<const Value> args) override {
    if (!script) return std::nullopt;
    return script->callFunction(symbol.name, args);
  }
};

// Records what the script does to the report.
class RecordingHost : public Host {
 public:
  explicit RecordingHost(Context& ctx, const ReportObjects& objects) : ctx_(ctx), objects_(objects) {}
  EvalContext& context() override { return ctx_; }
  Value get(ObjectId object, Prop prop) override {
    if (prop == Prop::Name) return std::string(objects_.at(object).name);
    if (auto it = props.find({object, prop}); it != props.end()) return it->second;
    if (prop == Prop::Visible) return true;
    if (prop == Prop::FontStyle) return int64_t{0};
    if (prop == Prop::Text) return std::string("[Doklad.\"Cislo\"]");
    throw ScriptFault("objekt " + std::string(objects_.at(object).name) + " nemá vlastnost " + std::string(nameOf(prop)));
  }
  void set(ObjectId object, Prop prop, const Value& value) override {
    props[{object, prop}] = value;
    ++sets;
  }
  void call(ObjectId object, Method method, std::span<const Value> args) override {
    calls.push_back(std::string(objects_.at(object).name) + ":" + std::to_string(static_cast<int>(method)) + ":" +
                    (args.empty() ? std::string() : defaultText(args[0], ctx_.locale())));
  }
  Value engine(EngineValue what) override { return what == EngineValue::PageNo ? Value(int64_t{3}) : Value(int64_t{0}); }
  void showBand(ObjectId band) override { shown.push_back(std::string(objects_.at(band).name)); }
  void newPage() override { ++pages; }
  Value senderValue() override { return sender; }
  void scriptStopped() override { stopped = true; }

  std::map<std::pair<ObjectId, Prop>, Value> props;
  std::vector<std::string> calls, shown;
  int sets = 0, pages = 0;
  bool stopped = false;
  Value sender;

 private:
  Context& ctx_;
  const ReportObjects& objects_;
};

// A template, its script linked and started over a small dataset.
struct Scripted {
  using Edit = std::function<void(Template&)>;
  explicit Scripted(const std::string& text, const Edit& edit = {}, int64_t budget = 0,
               const std::string& language = "PascalScript")
      : tmpl(edited(scripted(text, language), edit)),
        script(tmpl),
        program(tmpl, script.functionNames()),
        ctx(data),
        host(ctx, script.objects()) {
    MemoryDataSet& d = data.add("Doklad", {{"Cislo", FieldKind::String}, {"Castka", FieldKind::Currency}});
    d.addRow({std::string("2024/7"), Currency{1505000}});
    d.first();
    ctx.script = &script;
    script.link(program, [](std::string_view) { return false; });
    if (budget > 0) script.setStepBudget(budget);
    script.setHost(&host);
    script.start();
  }
  // A global variable's value as text.
  std::string global(const std::string& name) {
    auto v = script.variable(name, false);
    return v ? defaultText(*v, ctx.locale()) : "<none>";
  }
  static Template edited(Template t, const Edit& edit) {
    if (edit) edit(t);
    return t;
  }
  ObjectId id(const std::string& name) const { return script.objects().find(name); }
  std::string warnings() {
    std::string all;
    for (const std::string& w : script.takeWarnings()) all += w + "\n";
    return all;
  }
  std::string problems() const {
    std::string all;
    for (const std::string& p : script.problems()) all += p + "\n";
    return all;
  }

  Template tmpl;
  Script script;
  ExprProgram program;
  MemoryDataProvider data;
  Context ctx;
  RecordingHost host;
};

// ---------------------------------------------------------------------------------------------
// Statements and expressions

struct Case {
  const char* name;
  const char* script;  // declares a global r
  const char* result;  // r as text (Czech formats)
};

class Evaluates : public ::testing::TestWithParam<Case> {};

TEST_P(Evaluates, ToItsResult) {
  Scripted run(GetParam().script);
  EXPECT_EQ(run.problems(), "");
  EXPECT_EQ(run.warnings(), "");
  EXPECT_EQ(run.global("r"), GetParam().result) << GetParam().script;
}

INSTANTIATE_TEST_SUITE_P(
    Script, Evaluates,
    ::testing::Values(
        Case{"Precedence", "var r: Integer; begin r := 1 + 2 * 3 - -4; end.", "11"},
        Case{"Division", "var r; begin r := 7 div 2 * 10 + 7 mod 2 + 7 / 2; end.", "34,5"},
        Case{"Comparisons", "var r; begin r := (1 < 2) and not (2 >= 3) and ('a' <> 'b') xor False; end.", "True"},
        Case{"ShortCircuit", "var r; x: Integer; begin x := 0; r := (x <> 0) and (10 div x > 1); end.", "False"},
        Case{"Strings", "var r: String; begin r := 'O''Brien' + #32 + 'a'#13#10'b'; r := Copy(r, 1, 9); end.", "O'Brien a"},
        Case{"Comments",
             "var r; // line\n{ block\n r := 5; }\nbegin (* other\n block *) r := 1; { r := 2 } end.", "1"},
        Case{"IfElseChain",
             "var r: String; x: Integer;\nbegin x := 15;\n if x < 10 then r := 'a' else if x < 20 then r := 'b' else r := 'c'; end.",
             "b"},
        Case{"Case", "var r: String; i: Integer;\nbegin for i := 1 to 7 do case i of 1, 2: r := r + 'x'; 3..5: r := r + 'y'; else r := r + 'z'; end; end.",
             "xxyyyzz"},
        Case{"CaseOfText", "var r; begin case 'b' of 'a': r := 1; 'b', 'c': r := 2; end; end.", "2"},
        Case{"ForDownto", "var r: String; i: Integer; begin for i := 3 downto 1 do r := r + IntToStr(i); end.", "321"},
        Case{"ForEmpty", "var r, i: Integer; begin r := 5; for i := 3 to 1 do r := 0; end.", "5"},
        Case{"BreakContinue",
             "var r, i: Integer; begin for i := 1 to 10 do begin if i mod 2 = 0 then continue; if i > 7 then break; r := r + i; end; end.",
             "16"},
        Case{"While", "var r: Integer; begin r := 1; while r < 100 do r := r * 3; end.", "243"},
        Case{"Repeat", "var r: Integer; begin repeat r := r + 2 until r >= 7; end.", "8"},
        Case{"Function", "var r;\nfunction Twice(x: Integer): Integer; begin Result := x * 2; end;\nbegin r := Twice(Twice(3)); end.", "12"},
        Case{"FunctionNameAsResult", "var r;\nfunction Five: Integer; begin Five := 5; end;\nbegin r := Five + Five(); end.", "10"},
        Case{"Recursion",
             "var r;\nfunction Fact(n: Integer): Integer;\nbegin if n <= 1 then Result := 1 else Result := n * Fact(n - 1); end;\nbegin r := Fact(10); end.",
             "3628800"},
        Case{"VarParameters",
             "var r: String; a, b: String;\nprocedure Swap(var x, y: String); var t: String; begin t := x; x := y; y := t; end;\nbegin a := 'A'; b := 'B'; Swap(a, b); r := a + b; end.",
             "BA"},
        Case{"ExitWithValue",
             "var r;\nfunction F(x: Integer): String; begin Result := 'big'; if x < 5 then Exit('small'); Result := 'never'; end;\nbegin r := F(1) + F(9); end.",
             "smallnever"},
        Case{"LocalsShadowGlobals",
             "var r, x: Integer;\nprocedure P; var x: Integer; begin x := 99; r := r + x; end;\nbegin x := 1; P; r := r + x; end.",
             "100"},
        Case{"ForwardDeclaration",
             "var r;\nfunction B(x: Integer): Integer; forward;\nfunction A(x: Integer): Integer; begin Result := B(x) + 1; end;\nfunction B(x: Integer): Integer; begin Result := x * 10; end;\nbegin r := A(4); end.",
             "41"},
        Case{"Constants", "const Base = 10; Name: String = 'x';\nvar r; begin r := Name + IntToStr(Base * 2); end.", "x20"},
        Case{"InitialisedVariables", "var r: Integer = 4;\nbegin r := r + 1; end.", "5"},
        Case{"Builtins",
             "var r; begin r := UpperCase(Trim('  ab ')) + IntToStr(Pos('c', 'abc')) + FormatFloat('0.00', 1.5) + IIF(1 > 2, 'y', 'n'); end.",
             "AB31,50n"},
        Case{"FormatWithArray", "var r; begin r := Format('%d-%s', [42, 'x']); end.", "42-x"},
        Case{"IncDec", "var r: Integer; begin Inc(r); Inc(r, 10); Dec(r, 3); end.", "8"},
        Case{"DeleteInsert",
             "var r: String; begin r := 'Příliš žluťoučký'; Delete(r, 1, 7); Insert('velmi ', r, 1); end.", "velmi žluťoučký"},
        Case{"CharIndex", "var r: String; s: String; begin s := 'kůň'; r := s[2]; s[3] := 'n'; r := r + s; end.", "ůkůn"},
        Case{"SetMembership",
             "var r: String; i: Integer; begin for i := 1 to 6 do if i in [1, 3..4] then r := r + IntToStr(i); if 'b' in ['a'..'c'] then r := r + 'b'; end.",
             "134b"},
        Case{"TryExcept", "var r: Integer; begin try r := StrToInt('x'); r := 5; except r := -1; end; end.", "-1"},
        Case{"TryFinally", "var r: String; begin try r := 'a'; finally r := r + 'b'; end; end.", "ab"},
        Case{"TypedAssignment", "var r: String; i: Integer; begin i := '12'; r := i + 1; end.", "13"},
        Case{"FieldReference", "var r; begin r := <Doklad.\"Cislo\"> + ' / ' + FloatToStr(<Doklad.\"Castka\"> * 2); end.",
             "2024/7 / 301"},
        Case{"BracketReference", "var r; begin r := [<Page> + 1] * 10; end.", "30"},
        Case{"SystemVariables", "var r; begin r := IntToStr(Line) + '/' + IntToStr(<Line>); end.", "7/7"},
        Case{"ReportVariables", "var r; begin r := Firma + '-' + <Firma>; end.", "ACME-ACME"},
        Case{"SetAndGet",
             "var r; begin Set('Total', 0); Set('Total', Get('Total') + 5); Report.Variables['Name'] := '''Novák'''; r := IntToStr(Get('Total')) + Report.Variables['Name']; end.",
             "5Novák"},
        Case{"UnquotedTextVariable", "var r; begin Set('x', 'Novák s.r.o.'); r := Get('x'); end.", "Novák s.r.o."},
        Case{"EnginePage", "var r; begin r := Engine.PageNo; end.", "3"},
        Case{"ColourConstants", "var r; begin r := IntToStr(clRed) + ' ' + IntToStr(clNone); end.", "255 536870911"},
        Case{"CaseInsensitive", "VAR R: INTEGER; BEGIN r := LENGTH('abc'); END.", "3"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// ---------------------------------------------------------------------------------------------
// The object model

TEST(ScriptObjects, HandlersSetPropertiesOfObjectsAndTheirSender) {
  Scripted run(
      "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\n"
      "begin\n"
      "  Memo1.Visible := <Doklad.\"Cislo\"> = '2024/7';\n"
      "  Memo2.Font.Style := [fsBold, fsItalic];\n"
      "  Memo2.Font.Style := Memo2.Font.Style + [fsUnderline] - [fsItalic];\n"
      "  Memo2.Color := clRed;\n"
      "  TfrxMemoView(Report.FindObject('Memo2')).Memo.Text := 'v ' + TfrxBand(Sender).Name;\n"
      "  Memo1.Memo.Add('řádek');\n"
      "  Engine.ShowBand(MasterData1);\n"
      "end;\n"
      "begin end.",
      [](Template& t) { t.pages[0].bands[0].events.push_back({"OnBeforePrint", "MasterData1OnBeforePrint"}); });
  ASSERT_EQ(run.problems(), "");
  const ObjectId band = run.id("MasterData1"), memo1 = run.id("Memo1"), memo2 = run.id("Memo2");
  ASSERT_TRUE(run.script.hasHandler(band, Event::BeforePrint));
  EXPECT_FALSE(run.script.hasHandler(memo1, Event::BeforePrint));
  run.script.fire(band, Event::BeforePrint);
  EXPECT_EQ(run.warnings(), "");
  EXPECT_EQ((run.host.props[{memo1, Prop::Visible}]), Value(true));
  EXPECT_EQ((run.host.props[{memo2, Prop::FontStyle}]), Value(int64_t{kBold | kUnderline}));
  EXPECT_EQ((run.host.props[{memo2, Prop::Color}]), Value(int64_t{0x0000FF}));
  EXPECT_EQ((run.host.props[{memo2, Prop::Text}]), Value(std::string("v MasterData1")));
  EXPECT_EQ(run.host.calls, std::vector<std::string>{"Memo1:0:řádek"});
  EXPECT_EQ(run.host.shown, std::vector<std::string>{"MasterData1"});
}

TEST(ScriptObjects, ValueIsTheSendersValueInOnAfterData) {
  Scripted run(
      "procedure Memo1OnAfterData(Sender: TfrxComponent);\n"
      "begin if Value > 3000 then Memo1.Color := clRed else Memo1.Color := clNone; end;\n"
      "begin end.",
      [](Template& t) { t.pages[0].bands[0].objects[0].events.push_back({"OnAfterData", "Memo1OnAfterData"}); });
  const ObjectId memo1 = run.id("Memo1");
  run.host.sender = int64_t{5000};
  run.script.fire(memo1, Event::AfterData);
  EXPECT_EQ((run.host.props[{memo1, Prop::Color}]), Value(int64_t{0xFF}));
  run.host.sender = int64_t{10};
  run.script.fire(memo1, Event::AfterData);
  EXPECT_EQ((run.host.props[{memo1, Prop::Color}]), Value(int64_t{0x1FFFFFFF}));
}

TEST(ScriptObjects, EventsNamingMissingProceduresAndUnhandledEventsAreReported) {
  Scripted run("begin end.", [](Template& t) {
    t.pages[0].bands[0].events.push_back({"OnBeforePrint", "Chybi"});
    t.pages[0].events.push_back({"OnManualBuild", "Chybi"});
    t.pages[0].bands[0].objects[0].events.push_back({"OnPreviewClick", "Chybi"});
    t.events.push_back({"OnReportPrint", "frxReportOnReportPrint"});  // the host program's own handler
  });
  const std::string p = run.problems();
  EXPECT_NE(p.find("událost OnBeforePrint objektu MasterData1 volá proceduru Chybi, kterou skript nemá"), std::string::npos) << p;
  EXPECT_NE(p.find("událost OnManualBuild objektu Page1 se neobsluhuje"), std::string::npos) << p;
  EXPECT_EQ(p.find("OnPreviewClick"), std::string::npos) << p;
  EXPECT_EQ(p.find("OnReportPrint"), std::string::npos) << p;
}

TEST(ScriptObjects, ExpressionsOfTheReportCallScriptFunctionsAndReadItsVariables) {
  Scripted run("var Counter: Integer;\nfunction Twice(x: Integer): Integer; begin Result := x * 2; Inc(Counter); end;\nbegin Counter := 40; end.");
  const ExprId call = run.program.compile("Twice(21) + Counter");
  EXPECT_EQ(defaultText(run.program.evaluate(call, run.ctx), run.ctx.locale()), "82");
  EXPECT_EQ(run.global("Counter"), "41");
}

// ---------------------------------------------------------------------------------------------
// Failures

TEST(ScriptFailures, SyntaxErrorsNameTheirLineAndOtherRoutinesStillRun) {
  Scripted run(
      "var r: Integer;\n"
      "procedure Broken(Sender: TfrxComponent);\n"
      "begin\n"
      "  r := ;\n"
      "end;\n"
      "function Good: Integer; begin Result := 7; end;\n"
      "begin r := Good; end.");
  EXPECT_NE(run.problems().find("řádek 4"), std::string::npos) << run.problems();
  EXPECT_NE(run.problems().find("jen zčásti"), std::string::npos) << run.problems();
  EXPECT_EQ(run.global("r"), "7");
}

TEST(ScriptFailures, UnknownNamesAreReportedOnceWithTheirFirstLine) {
  Scripted run(
      "var r: Integer;\n"
      "procedure P(Sender: TfrxComponent);\n"
      "begin\n"
      "  r := Nezname + 1;\n"
      "  r := Nezname + 2;\n"
      "  Memo1.Neexistuje := 1;\n"
      "end;\n"
      "begin r := 1; end.");
  const std::string p = run.problems();
  EXPECT_NE(p.find("řádek 4: neznámý název „Nezname“"), std::string::npos) << p;
  EXPECT_EQ(p.find("řádek 5"), std::string::npos) << p;
  EXPECT_NE(p.find("řádek 6: vlastnost Memo1.Neexistuje se nepodporuje"), std::string::npos) << p;
  EXPECT_EQ(run.global("r"), "1");
}

TEST(ScriptFailures, AFailingHandlerIsNamedWithItsLineAndNotRunAgain) {
  Scripted run(
      "var Count: Integer;\n"
      "procedure Memo1OnBeforePrint(Sender: TfrxComponent);\n"
      "begin\n"
      "  Inc(Count);\n"
      "  Memo1.Text := IntToStr(StrToInt('x'));\n"
      "end;\n"
      "begin end.",
      [](Template& t) { t.pages[0].bands[0].objects[0].events.push_back({"OnBeforePrint", "Memo1OnBeforePrint"}); });
  const ObjectId memo1 = run.id("Memo1");
  run.script.fire(memo1, Event::BeforePrint);
  run.script.fire(memo1, Event::BeforePrint);
  const std::string w = run.warnings();
  EXPECT_NE(w.find("v proceduře Memo1OnBeforePrint na řádku 5"), std::string::npos) << w;
  EXPECT_NE(w.find("dál nespouští"), std::string::npos) << w;
  EXPECT_EQ(std::count(w.begin(), w.end(), '\n'), 1) << w;
  EXPECT_EQ(run.global("Count"), "1");
  EXPECT_FALSE(run.script.hasHandler(memo1, Event::BeforePrint));
  EXPECT_TRUE(run.script.running());
}

TEST(ScriptFailures, AGlobalsInitialValueOfAnotherKindIsAFaultOfItsLine) {
  // A warning naming the line, as for a statement, never a failed report; the main block
  // does not run.
  Scripted run(
      "var Total: Currency;\n"
      "  Rows: Integer = ('záporné');\n"
      "begin Total := 5; end.");
  const std::string w = run.warnings();
  EXPECT_NE(w.find("na řádku 2: Text „záporné“ není číslo"), std::string::npos) << w;
  EXPECT_EQ(run.global("Total"), "0");
}

TEST(ScriptFailures, AnEndlessLoopSpendsTheBudgetAndStopsTheScript) {
  Scripted run(
      "var r: Integer;\n"
      "procedure Spin;\n"
      "begin\n"
      "  while True do\n"
      "    r := r + 1;\n"
      "end;\n"
      "begin Spin; end.",
      {}, 10000);
  const std::string w = run.warnings();
  EXPECT_NE(w.find("povolený počet kroků"), std::string::npos) << w;
  EXPECT_NE(w.find("hlavním bloku"), std::string::npos) << w;
  EXPECT_FALSE(run.script.running());
  EXPECT_TRUE(run.host.stopped);
  // Stopped for good: nothing runs any more.
  EXPECT_THROW(run.script.callFunction("Spin", {}), EvalError);
}

TEST(ScriptFailures, RecursionIsBounded) {
  Scripted run("var r: Integer;\nfunction F(n: Integer): Integer; begin Result := F(n + 1); end;\nbegin r := F(1); end.");
  const std::string w = run.warnings();
  EXPECT_NE(w.find("příliš hluboko"), std::string::npos) << w;
  EXPECT_TRUE(run.script.running());
}

TEST(ScriptFailures, DeepNestingIsRefusedWhileReading) {
  std::string deep = "var r; begin r := " + std::string(5000, '(') + "1" + std::string(5000, ')') + "; end.";
  Scripted run(deep);
  EXPECT_NE(run.problems().find("příliš hluboko"), std::string::npos);
  EXPECT_EQ(run.global("r"), "");
}

TEST(ScriptFailures, UnsupportedConstructsAndForeignLanguages) {
  Scripted with("var r;\nprocedure P; begin with Memo1 do Visible := False; end;\nbegin r := 2; end.");
  EXPECT_NE(with.problems().find("řádek 2: chyba: příkaz „with“ se nepodporuje"), std::string::npos) << with.problems();
  EXPECT_EQ(with.global("r"), "2");
  Scripted uses("uses 'x.pas';\nbegin end.");
  EXPECT_NE(uses.problems().find("uses"), std::string::npos) << uses.problems();
  Scripted cpp("{ r = 1; }", {}, 0, "C++Script");
  EXPECT_NE(cpp.problems().find("v jazyce C++Script, který se nespouští"), std::string::npos) << cpp.problems();
  EXPECT_FALSE(cpp.script.running());
}

TEST(ScriptFailures, ShowMessageBecomesAWarning) {
  Scripted run("begin ShowMessage('Pozor: ' + IntToStr(5)); end.");
  EXPECT_EQ(run.warnings(), "Zpráva skriptu šablony: Pozor: 5\n");
}

}  // namespace
}  // namespace ventor::report::script
