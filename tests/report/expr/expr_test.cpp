#include <gtest/gtest.h>

#include <cmath>

#include "report/data/memory_dataset.h"
#include "report/expr/expr.h"
#include "report/expr/template_expressions.h"
#include "report/fr3/fr3.h"
#include "util/datetime.h"

namespace ventor::report {
namespace {

const std::string NB = "\u00A0";

Value Cur(double v) { return Currency{static_cast<int64_t>(std::llround(v * 10000))}; }
Value Day(int y, int m, int d) { return Date{util::EncodeDate(y, m, d)}; }
Value At(int y, int m, int d, int h, int n) {
  return DateTime{static_cast<int64_t>(util::EncodeDate(y, m, d)) * util::kMsPerDay + (h * 60 + n) * 60000};
}
Value Str(const char* s) { return std::string(s); }

// Data for the tests: a document header, its items, and a dataset whose name has a blank
// and non-ASCII letters.
struct Data {
  MemoryDataProvider provider;
  Data() {
    MemoryDataSet& doc = provider.add("Doklad", {{"Cislo", FieldKind::String},
                                                 {"Castka", FieldKind::Currency},
                                                 {"Datum", FieldKind::Date},
                                                 {"Pocet", FieldKind::Integer},
                                                 {"Sleva", FieldKind::Float},
                                                 {"Pozn", FieldKind::String},
                                                 {"Zaplaceno", FieldKind::Boolean}});
    doc.addRow({Str("2024001"), Cur(1500.5), Day(2024, 3, 15), int64_t{3}, 0.25, Value{}, true});
    MemoryDataSet& odd = provider.add("Položky dokladu", {{"Název zboží", FieldKind::String}, {"Cena", FieldKind::Currency}});
    odd.addRow({Str("Šroub"), Cur(2.5)});
  }
};

class Ctx : public DataEvalContext {
 public:
  explicit Ctx(DataSetProvider& p) : DataEvalContext(p, Locale::fromSettings(util::CzechFormats())) {
    setSystemVariable(SystemVariable::Page, int64_t{2});
    setSystemVariable(SystemVariable::PageMacro, int64_t{2});
    setSystemVariable(SystemVariable::TotalPages, int64_t{5});
    setSystemVariable(SystemVariable::Line, int64_t{7});
    setSystemVariable(SystemVariable::Date, Day(2024, 3, 15));
    setSystemVariable(SystemVariable::Time, Time{(10 * 60 + 30) * 60000});
  }
};

// Variables <Name1> = 1, <NameN> = <Name(N-1)> + 1.
std::string chain(const std::string& name, int length) {
  std::string items = "<item Name=\"" + name + "1\" Value=\"1\"/>";
  for (int i = 2; i <= length; ++i)
    items += "<item Name=\"" + name + std::to_string(i) + "\" Value=\"&#60;" + name + std::to_string(i - 1) + "&#62; + 1\"/>";
  return items;
}

Template WithVariables() {
  return readTemplate(R"(<TfrxReport><Datasets><item DataSetName="Doklad"/><item DataSetName="Položky dokladu"/></Datasets>
  <Variables>
    <item Name="Firma" Value="'ACME s.r.o.'"/>
    <item Name=" Výpočty"/>
    <item Name="Dvojnásobek" Value="&#60;Doklad.&#34;Castka&#34;&#62; * 2"/>
    <item Name="Čtyřnásobek" Value="&#60;Dvojnásobek&#62; * 2"/>
    <item Name="Prázdná"/>
    <item Name="Kruh1" Value="&#60;Kruh2&#62; + 1"/>
    <item Name="Kruh2" Value="&#60;Kruh1&#62; + 1"/>
)" + chain("Retez", 300) + R"(
  </Variables>
  <TfrxReportPage Name="P"><TfrxMasterData Name="MasterData1" Height="10"/><TfrxFooter Name="Footer1" Top="20" Height="10"/></TfrxReportPage>
</TfrxReport>)");
}

struct Case {
  std::string expr;
  Value expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.expr; }

class EvalTest : public ::testing::TestWithParam<Case> {};

// Evaluates with a program that knows the template's variables and datasets.
TEST_P(EvalTest, Evaluates) {
  Data data;
  Ctx ctx(data.provider);
  const Template t = WithVariables();
  ExprProgram program(t);
  const ExprId id = program.compile(GetParam().expr);
  EXPECT_TRUE(program.valid(id)) << (program.diagnostics().empty() ? "" : program.diagnostics().back().message);
  const Value v = program.evaluate(id, ctx);
  EXPECT_EQ(v, GetParam().expected) << GetParam().expr << " gave " << defaultText(v, ctx.locale()) << " (type "
                                    << v.index() << ")";
  EXPECT_TRUE(ctx.errors().empty()) << ctx.errors().front();
}

INSTANTIATE_TEST_SUITE_P(
    Operators, EvalTest,
    ::testing::Values(
        Case{"1 + 2 * 3", int64_t{7}}, Case{"(1 + 2) * 3", int64_t{9}}, Case{"7 / 2", 3.5}, Case{"6 / 3", 2.0},
        Case{"7 div 2", int64_t{3}}, Case{"-7 div 2", int64_t{-3}}, Case{"7 mod 3", int64_t{1}}, Case{"-7 mod 3", int64_t{-1}},
        Case{"2 - 3 - 4", int64_t{-5}}, Case{"-2 * -3", int64_t{6}}, Case{"- (2 + 3)", int64_t{-5}}, Case{"+5", int64_t{5}},
        Case{"1.5 + 1", 2.5}, Case{"1E3", 1000.0}, Case{"2.5e-1", 0.25}, Case{"$FF", int64_t{255}},
        Case{"9223372036854775807 + 1", 9223372036854775808.0},  // beyond 64 bits: floating point
        Case{"3 = 3", true}, Case{"3 <> 3", false}, Case{"2 < 3", true}, Case{"3 <= 3", true}, Case{"2 > 3", false},
        Case{"3 >= 4", false}, Case{"1 = 1.0", true},
        // Pascal precedence: and binds tighter than =, so conditions need parentheses.
        Case{"(1 < 2) and (2 < 3)", true}, Case{"(1 > 2) or (2 < 3)", true}, Case{"not (1 > 2)", true},
        Case{"not False and False", false}, Case{"True xor True", false}, Case{"True xor False", true},
        Case{"6 and 3", int64_t{2}}, Case{"6 or 3", int64_t{7}}, Case{"6 xor 3", int64_t{5}}, Case{"not 0", int64_t{-1}},
        Case{"1 shl 4", int64_t{16}}, Case{"256 shr 4", int64_t{16}}, Case{"1 + 2 = 3", true},
        Case{"2 * 3 + 4 * 5", int64_t{26}}, Case{"10 - 2 * 3 div 2", int64_t{7}},
        Case{"3 in [1, 2, 3]", true}, Case{"4 in [1, 2, 3]", false}, Case{"5 in [1..3, 5]", true},
        Case{"'b' in ['a'..'c']", true}, Case{"not (2 in [])", true},
        Case{"'abc' + 'def'", Str("abcdef")}, Case{"'It''s'", Str("It's")}, Case{"'a'#13#10'b'", Str("a\r\nb")},
        Case{"#65#66", Str("AB")}, Case{"#$41", Str("A")}, Case{"'abc' < 'abd'", true}, Case{"'B' < 'a'", true},
        Case{"'abc' = 'ABC'", false}, Case{"'5' + 3", int64_t{8}}, Case{"'2,5' * 2", 5.0}, Case{"'10' = 10", true},
        Case{"'abc' = 1", false}, Case{"True = True", true}, Case{"True + 1", int64_t{0}}));

INSTANTIATE_TEST_SUITE_P(
    Variants, EvalTest,
    ::testing::Values(
        Case{"Null", Value{}}, Case{"Null + 1", Value{}}, Case{"'a' + Null", Value{}}, Case{"Null = Null", true},
        Case{"Null = 0", false}, Case{"Null < 0", true}, Case{"Null <> 1", true}, Case{"not Null", Value{}},
        Case{"IIF(Null, 1, 2)", int64_t{2}}, Case{"(1 > 2) and Null", false}, Case{"(1 < 2) or Null", true},
        // Currency stays exact against integers and Currency.
        Case{"<Doklad.\"Castka\"> * 3", Cur(4501.5)}, Case{"<Doklad.\"Castka\"> + 0.5", 1501.0},
        Case{"<Doklad.\"Castka\"> + 1", Cur(1501.5)}, Case{"<Doklad.\"Castka\"> * <Doklad.\"Castka\">", Cur(2251500.25)},
        Case{"<Doklad.\"Castka\"> / 2", 750.25}, Case{"<Doklad.\"Castka\"> = 1500.5", true},
        Case{"<Doklad.\"Castka\"> > <Doklad.\"Pocet\">", true},
        // Dates are day numbers.
        Case{"<Doklad.\"Datum\"> + 30", Day(2024, 4, 14)}, Case{"<Doklad.\"Datum\"> - 15", Day(2024, 2, 29)},
        Case{"<Doklad.\"Datum\"> - EncodeDate(2024, 1, 1)", int64_t{74}}, Case{"<Doklad.\"Datum\"> + 0.5", At(2024, 3, 15, 12, 0)},
        Case{"<Date> + <Time>", At(2024, 3, 15, 10, 30)}, Case{"<Date> > EncodeDate(2024, 1, 1)", true},
        Case{"<Doklad.\"Datum\"> = <Date>", true}));

INSTANTIATE_TEST_SUITE_P(
    References, EvalTest,
    ::testing::Values(
        Case{"<Doklad.\"Cislo\">", Str("2024001")}, Case{"Doklad.\"Cislo\"", Str("2024001")},
        Case{"doklad.\"CISLO\"", Str("2024001")}, Case{"<Doklad.Cislo>", Str("2024001")},
        Case{"Doklad.Cislo", Str("2024001")},
        Case{"<Položky dokladu.\"Název zboží\">", Str("Šroub")}, Case{"Položky dokladu.\"Název zboží\"", Str("Šroub")},
        Case{"<Položky dokladu.\"Cena\"> * 2", Cur(5)},
        Case{"<Doklad.\"Pozn\">", Str("")},  // null converted by the field's kind
        Case{"<Doklad.\"Zaplaceno\">", true},
        Case{"Firma", Str("ACME s.r.o.")}, Case{"<Firma> + '!'", Str("ACME s.r.o.!")},
        Case{"<Dvojnásobek>", Cur(3001)}, Case{"<Čtyřnásobek>", Cur(6002)}, Case{"<Prázdná>", Value{}},
        Case{"<Retez17>", int64_t{17}}, Case{"<Retez256>", int64_t{256}},
        Case{"<Page#>", int64_t{2}}, Case{"Page", int64_t{2}}, Case{"<TotalPages>", int64_t{5}},
        Case{"<Line> mod 2 = 1", true}, Case{"Date", Day(2024, 3, 15)}, Case{"Date()", Day(2024, 3, 15)},
        Case{"Time ( )", Value{Time{(10 * 60 + 30) * 60000}}}, Case{"Pi > 3.14", true}, Case{"Pi() < 3.15", true}));

INSTANTIATE_TEST_SUITE_P(
    Functions, EvalTest,
    ::testing::Values(
        Case{"IIF(1 > 0, 'a', 'b')", Str("a")}, Case{"IIF(0, 'a', 'b')", Str("b")},
        Case{"IIF(<Doklad.\"Pocet\"> = 0, 0, 10 / <Doklad.\"Pocet\">)", 10.0 / 3},  // the other branch is not evaluated
        Case{"IIF(<Doklad.\"Pocet\"> = 3, 1, 1 div 0)", int64_t{1}},
        Case{"FormatFloat('#,##0.00', 1234.5)", Str(("1" + NB + "234,50").c_str())},
        Case{"FormatFloat('0.00', <Doklad.\"Castka\">)", Str("1500,50")},
        Case{"FormatCurr('#,##0.00', 2.675)", Str("2,68")},
        Case{"FormatDateTime('dd.mm.yyyy', <Doklad.\"Datum\">)", Str("15.03.2024")},
        Case{"FormatDateTime('yyyy-mm-dd hh:nn', <Date> + <Time>)", Str("2024-03-15 10:30")},
        Case{"Format('%2.2n Kč', [<Doklad.\"Castka\">])", Str(("1" + NB + "500,50 Kč").c_str())},
        Case{"Format('%s/%d', ['a', 5])", Str("a/5")}, Case{"Format('bez hodnot')", Str("bez hodnot")},
        Case{"Copy('Ventor', 2, 3)", Str("ent")}, Case{"Copy('Ventor', 0, 2)", Str("Ve")}, Case{"Copy('Ventor', 5, 99)", Str("or")},
        Case{"Copy('Ventor', 9, 2)", Str("")}, Case{"Copy('Ventor', 2, -1)", Str("")}, Case{"Copy('žluťoučký', 3, 3)", Str("uťo")},
        Case{"Copy('Ventor', 4)", Str("tor")},
        Case{"Length('žluť')", int64_t{4}}, Case{"Length('')", int64_t{0}}, Case{"Length(12345)", int64_t{5}},
        Case{"Pos('ť', 'žluťoučký')", int64_t{4}}, Case{"Pos('x', 'abc')", int64_t{0}}, Case{"Pos('', 'abc')", int64_t{0}},
        Case{"Trim('  a b  ')", Str("a b")}, Case{"TrimLeft('  a ')", Str("a ")}, Case{"TrimRight('  a ')", Str("  a")},
        Case{"Trim(#9'x'#13#10)", Str("x")},
        Case{"UpperCase('abc žluť')", Str("ABC žLUť")}, Case{"AnsiUpperCase('abc žluť')", Str("ABC ŽLUŤ")},
        Case{"LowerCase('ABC ŽLUŤ')", Str("abc ŽluŤ")}, Case{"AnsiLowerCase('ABC ŽLUŤ')", Str("abc žluť")},
        Case{"NameCase('jan NOVÁK-ŠVEC')", Str("Jan Novák-Švec")}, Case{"CompareText('abc', 'ABC')", int64_t{0}},
        Case{"CompareText('a', 'b')", int64_t{-1}}, Case{"QuotedStr('It''s')", Str("'It''s'")},
        Case{"IntToStr(42)", Str("42")}, Case{"IntToStr(2.5)", Str("2")}, Case{"IntToStr(3.5)", Str("4")},
        Case{"IntToHex(255, 4)", Str("00FF")},
        Case{"FloatToStr(2.5)", Str("2,5")}, Case{"FloatToStr(1 / 3)", Str("0,333333333333333")},
        Case{"FloatToStr(<Doklad.\"Castka\">)", Str("1500,5")}, Case{"CurrToStr(12.5)", Str("12,5")},
        Case{"BoolToStr(1 > 0)", Str("True")},
        Case{"StrToFloat('2,5')", 2.5}, Case{"StrToFloat(' 3 ')", 3.0}, Case{"StrToInt('42')", int64_t{42}},
        Case{"StrToInt('$1F')", int64_t{31}}, Case{"StrToInt('-7')", int64_t{-7}},
        Case{"StrToDate('15.3.2024')", Day(2024, 3, 15)}, Case{"StrToTime('10:30')", Value{Time{(10 * 60 + 30) * 60000}}},
        Case{"StrToDateTime('15.03.2024 10:30')", At(2024, 3, 15, 10, 30)},
        Case{"DateToStr(<Doklad.\"Datum\">)", Str("15.03.2024")}, Case{"DateToStr(<Date> + <Time>)", Str("15.03.2024")},
        Case{"TimeToStr(<Time>)", Str("10:30:00")}, Case{"DateTimeToStr(<Date> + <Time>)", Str("15.03.2024 10:30:00")},
        Case{"VarToStr(Null)", Str("")}, Case{"VarToStr(2.5)", Str("2,5")}, Case{"VarToStr(<Doklad.\"Datum\">)", Str("15.03.2024")},
        // Round to even, as the platform rounds.
        Case{"Round(2.5)", int64_t{2}}, Case{"Round(3.5)", int64_t{4}}, Case{"Round(-2.5)", int64_t{-2}},
        Case{"Round(2.6)", int64_t{3}}, Case{"Round(<Doklad.\"Castka\">)", int64_t{1500}}, Case{"Round('7,5')", int64_t{8}},
        Case{"Trunc(2.9)", int64_t{2}}, Case{"Trunc(-2.9)", int64_t{-2}}, Case{"Trunc(<Doklad.\"Castka\">)", int64_t{1500}},
        Case{"Int(-2.7)", -2.0}, Case{"Frac(2.75)", 0.75}, Case{"Frac(<Doklad.\"Castka\">)", Cur(0.5)}, Case{"Int(7)", int64_t{7}},
        Case{"Abs(-3)", int64_t{3}}, Case{"Abs(-2.5)", 2.5}, Case{"Abs(3)", int64_t{3}}, Case{"Abs(0 - <Doklad.\"Castka\">)", Cur(1500.5)},
        Case{"Min(3, 2.5)", 2.5}, Case{"Max(3, 2.5)", int64_t{3}}, Case{"Max('a', 'b')", Str("b")},
        Case{"Sqrt(16)", 4.0}, Case{"Exp(0)", 1.0}, Case{"Ln(1)", 0.0}, Case{"Sin(0)", 0.0}, Case{"Cos(0)", 1.0},
        Case{"ArcTan(0)", 0.0},
        Case{"DayOf(<Doklad.\"Datum\">)", int64_t{15}}, Case{"MonthOf(<Doklad.\"Datum\">)", int64_t{3}},
        Case{"YearOf(<Doklad.\"Datum\">)", int64_t{2024}}, Case{"DayOfWeek(<Doklad.\"Datum\">)", int64_t{6}},  // a Friday
        Case{"DayOf('1.2.2024')", int64_t{1}},
        Case{"EncodeDate(2024, 2, 29)", Day(2024, 2, 29)}, Case{"EncodeTime(10, 30, 0, 0)", Value{Time{(10 * 60 + 30) * 60000}}},
        Case{"IncMonth(EncodeDate(2024, 1, 31), 1)", Day(2024, 2, 29)}, Case{"IncMonth(EncodeDate(2024, 1, 31))", Day(2024, 2, 29)},
        Case{"IncMonth(EncodeDate(2024, 3, 31), -13)", Day(2023, 2, 28)}, Case{"IncMonth(<Date> + <Time>, 1)", At(2024, 4, 15, 10, 30)},
        Case{"DaysInMonth(2023, 2)", int64_t{28}}, Case{"IsLeapYear(2000)", true}, Case{"IsLeapYear(1900)", false},
        Case{"Chr(65)", Str("A")}, Case{"Chr(232)", Str("č")}, Case{"Chr(8364)", Str("€")},
        Case{"Ord('A')", int64_t{65}}, Case{"Ord('č')", int64_t{232}}, Case{"Ord('€')", int64_t{128}},
        Case{"ValidInt('12')", true}, Case{"ValidInt('1,2')", false}, Case{"ValidFloat('1,2')", true},
        Case{"ValidFloat('1.2')", false}, Case{"ValidFloat('abc')", false}, Case{"ValidDate('31.2.2024')", false},
        Case{"ValidDate('29.2.2024')", true}, Case{"iif(true, UPPERCASE('x'), '')", Str("X")}));

// ---------------------------------------------------------------------------------------------
// Failures at run time: a marker and one report

struct ErrorCase {
  std::string expr;
  std::string mention;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.expr; }

class EvalErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(EvalErrorTest, GivesMarkerAndReport) {
  Data data;
  Ctx ctx(data.provider);
  const Template t = WithVariables();
  ExprProgram program(t);
  const ExprId id = program.compile(GetParam().expr);
  const Value v = program.evaluate(id, ctx);
  EXPECT_EQ(v, Value{std::string("[!" + GetParam().expr + "]")});
  program.evaluate(id, ctx);  // reported once per expression
  ASSERT_EQ(ctx.errors().size(), 1u);
  EXPECT_NE(ctx.errors()[0].find(GetParam().mention), std::string::npos) << ctx.errors()[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EvalErrorTest,
    ::testing::Values(ErrorCase{"1 / 0", "nulou"}, ErrorCase{"5 div 0", "nulou"}, ErrorCase{"5 mod 0", "nulou"},
                      ErrorCase{"'abc' + 1", "abc"}, ErrorCase{"'abc' * 2", "abc"}, ErrorCase{"StrToInt('12a')", "12a"},
                      ErrorCase{"StrToFloat('1.5')", "1.5"}, ErrorCase{"StrToDate('31.02.2024')", "31.02.2024"},
                      ErrorCase{"EncodeDate(2023, 2, 29)", "neexistuje"}, ErrorCase{"Sqrt(-1)", "záporného"},
                      ErrorCase{"Ln(0)", "Logaritmus"}, ErrorCase{"FormatFloat('0.00', 'x')", "x"},
                      ErrorCase{"FormatDateTime('dd.mm.yyyy', 'x')", "není datum"},
                      ErrorCase{"Format('%d %d', [1])", "více míst"}, ErrorCase{"Kruh1", "sama na sebe"},
                      ErrorCase{"1e308 + 1e308", "mimo rozsah"}, ErrorCase{"-1e308 * 10", "mimo rozsah"},
                      ErrorCase{"1e308 / 1e-10", "mimo rozsah"}, ErrorCase{"Exp(1000)", "konečné"},
                      ErrorCase{"Retez300", "příliš hluboko"},
                      ErrorCase{"Ord('')", "Ord"}, ErrorCase{"Chr(-1)", "neexistuje"}));

TEST(Eval, ReportsNameTheCurrentBand) {
  Data data;
  Ctx ctx(data.provider);
  ctx.setCurrentBand("MasterData1");
  ExprProgram program;
  program.evaluate(program.compile("1 div 0"), ctx);
  ASSERT_EQ(ctx.errors().size(), 1u);
  EXPECT_EQ(ctx.errors()[0], "Výraz „1 div 0“ (pás MasterData1): Dělení nulou.");
}

TEST(Eval, UnknownNameGivesMarkerUnlessTheHostSetsIt) {
  Data data;
  Ctx ctx(data.provider);
  ExprProgram program;
  const ExprId id = program.compile("'Sestavil ' + <Autor>");
  EXPECT_TRUE(program.valid(id));  // a host may set it
  EXPECT_EQ(program.evaluate(id, ctx), Value{std::string("Sestavil [?Autor]")});
  EXPECT_EQ(ctx.errors().size(), 1u);
  ctx.setVariable("autor", std::string("Novák"));
  EXPECT_EQ(program.evaluate(id, ctx), Value{std::string("Sestavil Novák")});
}

TEST(Eval, HostValueOverridesTheTemplatesVariable) {
  Data data;
  Ctx ctx(data.provider);
  ExprProgram program(WithVariables());
  const ExprId id = program.compile("Firma");
  ctx.setVariable("Firma", std::string("Jiná firma"));
  EXPECT_EQ(program.evaluate(id, ctx), Value{std::string("Jiná firma")});
}

TEST(Eval, UnknownFieldGivesMarker) {
  Data data;
  Ctx ctx(data.provider);
  ExprProgram program;
  EXPECT_EQ(program.evaluate(program.compile("<Doklad.\"Nic\">"), ctx), Value{std::string("[?Doklad.Nic]")});
  EXPECT_EQ(program.evaluate(program.compile("<Jinde.\"X\">"), ctx), Value{std::string("[?Jinde.X]")});
  EXPECT_EQ(ctx.errors().size(), 2u);
}

TEST(Eval, NullsStayWithoutConvertNulls) {
  Data data;
  Ctx ctx(data.provider);
  ctx.setConvertNulls(false);
  ExprProgram program;
  EXPECT_EQ(program.evaluate(program.compile("<Doklad.\"Pozn\">"), ctx), Value{});
  EXPECT_EQ(program.evaluate(program.compile("<Doklad.\"Pozn\"> + 'x'"), ctx), Value{});
}

TEST(Eval, EmptyExpressionIsNullAndTrue) {
  Data data;
  Ctx ctx(data.provider);
  ExprProgram program;
  const ExprId id = program.compile("   ");
  EXPECT_EQ(program.evaluate(id, ctx), Value{});
  EXPECT_TRUE(program.test(id, ctx));
  EXPECT_TRUE(program.test(-1, ctx));
  EXPECT_FALSE(program.test(program.compile("0"), ctx));
  EXPECT_TRUE(program.test(program.compile("'True'"), ctx));
}

// ---------------------------------------------------------------------------------------------
// Compile-time faults

struct CompileCase {
  std::string expr;
  std::string marker;
  std::string mention;
};

void PrintTo(const CompileCase& c, std::ostream* os) { *os << c.expr; }

class CompileErrorTest : public ::testing::TestWithParam<CompileCase> {};

TEST_P(CompileErrorTest, CompilesToMarkerWithDiagnostic) {
  Data data;
  Ctx ctx(data.provider);
  ExprProgram program;
  const ExprId id = program.compile(GetParam().expr, {"MasterData1", "Memo1", ""});
  EXPECT_FALSE(program.valid(id));
  EXPECT_EQ(defaultText(program.evaluate(id, ctx), ctx.locale()), GetParam().marker);
  ASSERT_FALSE(program.diagnostics().empty());
  EXPECT_NE(program.diagnostics().back().message.find(GetParam().mention), std::string::npos)
      << program.diagnostics().back().message;
  EXPECT_NE(program.diagnostics().back().message.find("Memo1"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompileErrorTest,
    ::testing::Values(
        CompileCase{"RetornaEmpresa('DESCRICAO')", "[?RetornaEmpresa]", "RetornaEmpresa"},
        CompileCase{"'Firma: ' + RetornaEmpresa('X')", "Firma: [?RetornaEmpresa]", "skriptu"},
        CompileCase{"Memo1.Text", "[?Memo1.Text]", "skriptem"},
        CompileCase{"Picture1.LoadFromFile('a')", "[?Picture1.LoadFromFile]", "skriptem"},
        CompileCase{"1 +", "[!1 +]", "končí"}, CompileCase{"(1 + 2", "[!(1 + 2]", "chybí"},
        CompileCase{"1 2", "[!1 2]", "následuje"}, CompileCase{"'abc", "[!'abc]", "neukončený"},
        CompileCase{"<Doklad.\"Cislo\"", "[!<Doklad.\"Cislo\"]", "konec"}, CompileCase{"a = = b", "[!a = = b]", "nečekaný"},
        CompileCase{"Copy('a')", "[!Copy('a')]", "parametrů"}, CompileCase{"IIF(1, 2)", "[!IIF(1, 2)]", "parametrů"},
        CompileCase{"Length([1, 2])", "[!Length([1, 2])]", "Format"}, CompileCase{"1 + div", "[!1 + div]", "div"},
        CompileCase{"@x", "[!@x]", "@"}, CompileCase{"SUM(<a>, 'x', y)", "[!SUM(<a>, 'x', y)]", "číslo"},
        // A character code that names no character is a syntax error, not an exception.
        CompileCase{"'a'#44484844", "[!'a'#44484844]", "44484844"}, CompileCase{"#$D800", "[!#$D800]", "55296"}));

TEST(Compile, DeepNestingIsRefusedWithoutOverflow) {
  Data data;
  Ctx ctx(data.provider);
  ExprProgram program;
  for (const std::string& expr : {std::string(100000, '(') + "1" + std::string(100000, ')'),
                                  std::string(50000, '-') + "1", "not " + [] {
                                    std::string s;
                                    for (int i = 0; i < 30000; ++i) s += "not ";
                                    return s;
                                  }() + "True",
                                  [] {
                                    std::string s = "1";
                                    for (int i = 0; i < 20000; ++i) s = "IIF(1, " + s.substr(0, 60000) + ", 0)";
                                    return s;
                                  }()}) {
    const ExprId id = program.compile(expr);
    EXPECT_FALSE(program.valid(id));
    EXPECT_EQ(std::get<std::string>(program.evaluate(id, ctx)).substr(0, 2), "[!");
  }
  // Just within the limit still works.
  const ExprId ok = program.compile(std::string(30, '(') + "1" + std::string(30, ')'));
  EXPECT_EQ(program.evaluate(ok, ctx), Value{int64_t{1}});
}

TEST(Compile, HugeExpressionIsRefused) {
  ExprProgram program;
  std::string expr = "1";
  while (expr.size() <= ExprProgram::kMaxLength) expr += " + 1";
  const ExprId id = program.compile(expr);
  EXPECT_FALSE(program.valid(id));
  EXPECT_NE(program.diagnostics().back().message.find("dlouhý"), std::string::npos);
  // A sum of 200 terms is fine; one of 5000 is as deep as 5000 parentheses and refused.
  Data data;
  Ctx ctx(data.provider);
  std::string flat = "0";
  for (int i = 0; i < 200; ++i) flat += "+1";
  EXPECT_EQ(program.evaluate(program.compile(flat), ctx), Value{int64_t{200}});
  for (int i = 0; i < 4800; ++i) flat += "+1";
  const ExprId deep = program.compile(flat);
  EXPECT_FALSE(program.valid(deep));
  EXPECT_NE(program.diagnostics().back().message.find("složitý"), std::string::npos);
}

TEST(Eval, VariablesChainedBeyondTheLimitFailWithoutOverflow) {
  // Sixteen variables, each a deep expression over the previous one.
  std::string vars;
  for (int i = 0; i < 16; ++i) {
    std::string value = i == 0 ? "1" : "&#60;V" + std::to_string(i - 1) + "&#62;";
    for (int k = 0; k < 200; ++k) value += "+0";
    vars += "<item Name=\"V" + std::to_string(i) + "\" Value=\"" + value + "\"/>";
  }
  const Template t = readTemplate("<TfrxReport><Variables>" + vars + "</Variables></TfrxReport>");
  ExprProgram program(t);
  Data data;
  Ctx ctx(data.provider);
  EXPECT_EQ(program.evaluate(program.compile("V3"), ctx), Value{int64_t{1}});
  const Value v = program.evaluate(program.compile("V15"), ctx);
  EXPECT_EQ(v, Value{std::string("[!V15]")});
  ASSERT_FALSE(ctx.errors().empty());
  EXPECT_NE(ctx.errors().back().find("složitý"), std::string::npos);
}

TEST(Compile, FailedParseLeavesNoSymbols) {
  ExprProgram program;
  program.compile("<A.\"x\"> + <B.\"y\"> +");
  EXPECT_TRUE(program.fields().empty());
  program.compile("SUM(<A.\"x\">) + ");
  EXPECT_TRUE(program.aggregates().empty());
}

TEST(Compile, SymbolsAreShared) {
  ExprProgram program;
  program.compile("<Doklad.\"Castka\"> + <doklad.\"castka\">");
  program.compile("Doklad.\"Castka\"");
  EXPECT_EQ(program.fields().size(), 1u);
  program.compile("<X> + X + <x>");
  EXPECT_EQ(program.variables().size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Aggregates

TEST(Aggregates, CallSitesWithBandsAndFlags) {
  const Template t = WithVariables();
  ExprProgram program(t);
  const ExprId a = program.compile("SUM(<Doklad.\"Castka\">, MasterData1) + SUM(<Doklad.\"Castka\"> * 2, MasterData1, 3)",
                                   {"Footer1", "Memo5", "MasterData1"});
  const ExprId b = program.compile("COUNT(MasterData1) + COUNT(MasterData1, 1) + COUNT()", {"Footer1", "Memo6", "MasterData1"});
  const ExprId c = program.compile("AVG(<Doklad.\"Pocet\">) + MIN(<Doklad.\"Pocet\">, MasterData1) + MAX(<Doklad.\"Pocet\">)",
                                   {"Footer1", "Memo7", "MasterData1"});
  const ExprId d = program.compile("Min(3, <Doklad.\"Pocet\">) + Max(1, 2)");  // the two-value functions
  for (ExprId id : {a, b, c, d}) EXPECT_TRUE(program.valid(id)) << program.source(id);
  const auto& aggs = program.aggregates();
  ASSERT_EQ(aggs.size(), 8u);
  EXPECT_EQ(aggs[0].function, AggregateFunction::Sum);
  EXPECT_EQ(aggs[0].band, "MasterData1");
  EXPECT_EQ(aggs[0].flags, 0);
  EXPECT_EQ(program.source(aggs[0].argument), "<Doklad.\"Castka\">");
  EXPECT_EQ(aggs[1].flags, 3);
  EXPECT_EQ(program.source(aggs[1].argument), "<Doklad.\"Castka\"> * 2");
  EXPECT_EQ(aggs[1].siteBand, "Footer1");
  EXPECT_EQ(aggs[1].siteObject, "Memo5");
  EXPECT_EQ(aggs[2].function, AggregateFunction::Count);
  EXPECT_EQ(aggs[2].argument, -1);
  EXPECT_EQ(aggs[3].flags, 1);
  EXPECT_EQ(aggs[4].band, "MasterData1");  // no band named: the site's data band
  EXPECT_EQ(aggs[5].function, AggregateFunction::Avg);
  EXPECT_EQ(aggs[6].function, AggregateFunction::Min);
  EXPECT_EQ(aggs[7].function, AggregateFunction::Max);
  EXPECT_EQ(aggs[7].text, "MAX(<Doklad.\"Pocet\">)");

  // The values come from the context, by call site.
  Data data;
  Ctx ctx(data.provider);
  ctx.setAggregate(0, Cur(100));
  ctx.setAggregate(1, Cur(20));
  EXPECT_EQ(program.evaluate(a, ctx), Cur(120));
  EXPECT_EQ(program.evaluate(d, ctx), Value{int64_t{5}});
  // The argument is evaluated in the current record's context by the fill engine.
  EXPECT_EQ(program.evaluate(aggs[1].argument, ctx), Cur(3001));
}

TEST(Aggregates, AccumulatorIsExactAndSkipsNulls) {
  const Locale loc = Locale::fromSettings(util::CzechFormats());
  Accumulator acc;
  for (double v : {0.1, 0.2, 0.3}) acc.add(Cur(v), loc);
  acc.add(Value{}, loc);
  EXPECT_EQ(acc.result(AggregateFunction::Sum), Cur(0.6));
  EXPECT_EQ(acc.result(AggregateFunction::Count), Value{int64_t{4}});
  EXPECT_EQ(acc.result(AggregateFunction::Min), Cur(0.1));
  EXPECT_EQ(acc.result(AggregateFunction::Max), Cur(0.3));
  EXPECT_NEAR(std::get<double>(acc.result(AggregateFunction::Avg)), 0.2, 1e-12);

  Accumulator ints;
  ints.add(int64_t{2}, loc);
  ints.add(int64_t{3}, loc);
  EXPECT_EQ(ints.result(AggregateFunction::Sum), Value{int64_t{5}});
  ints.add(0.5, loc);
  EXPECT_EQ(ints.result(AggregateFunction::Sum), Value{5.5});

  Accumulator names;
  names.add(std::string("Novák"), loc);
  names.add(std::string("Adámek"), loc);
  EXPECT_EQ(names.result(AggregateFunction::Min), Value{std::string("Adámek")});
  EXPECT_THROW(names.result(AggregateFunction::Sum), EvalError);

  Accumulator empty;
  EXPECT_EQ(empty.result(AggregateFunction::Sum), Value{int64_t{0}});
  EXPECT_EQ(empty.result(AggregateFunction::Avg), Value{});
  EXPECT_EQ(empty.result(AggregateFunction::Max), Value{});
  empty.addRecord();
  EXPECT_EQ(empty.result(AggregateFunction::Count), Value{int64_t{1}});
  acc.reset();
  EXPECT_EQ(acc.result(AggregateFunction::Count), Value{int64_t{0}});
}

// ---------------------------------------------------------------------------------------------
// Texts with expressions

struct SplitCase {
  std::string text, open, close;
  std::vector<std::pair<bool, std::string>> parts;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.text; }

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, Splits) { EXPECT_EQ(splitText(GetParam().text, GetParam().open, GetParam().close), GetParam().parts); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    ::testing::Values(
        SplitCase{"Celkem: [SUM(<a>)] Kč", "[", "]", {{false, "Celkem: "}, {true, "SUM(<a>)"}, {false, " Kč"}}},
        SplitCase{"[a][b]", "[", "]", {{true, "a"}, {true, "b"}}},
        SplitCase{"bez výrazů", "[", "]", {{false, "bez výrazů"}}},
        SplitCase{"[IIF(<x> in [1, 2], 'a', 'b')]", "[", "]", {{true, "IIF(<x> in [1, 2], 'a', 'b')"}}},
        SplitCase{"[IIF(<x>, ']', '[')]!", "[", "]", {{true, "IIF(<x>, ']', '[')"}, {false, "!"}}},
        SplitCase{"a [b", "[", "]", {{false, "a [b"}}},
        SplitCase{"a ] b", "[", "]", {{false, "a ] b"}}},
        SplitCase{"prázdné [] a [ ]", "[", "]", {{false, "prázdné [] a [ ]"}}},
        SplitCase{"<%Page#%> z <%TotalPages#%>", "<%", "%>", {{true, "Page#"}, {false, " z "}, {true, "TotalPages#"}}},
        SplitCase{"[x] <%y%>", "<%", "%>", {{false, "[x] "}, {true, "y"}}},
        SplitCase{"Řádek 1\r\n[a]\r\nŘádek 3", "[", "]", {{false, "Řádek 1\r\n"}, {true, "a"}, {false, "\r\nŘádek 3"}}}));

TEST(Text, RendersWithFormats) {
  Data data;
  Ctx ctx(data.provider);
  ExprProgram program(WithVariables());
  MemoProps memo;
  memo.text = "Doklad [Doklad.\"Cislo\"] ze dne [Doklad.\"Datum\"]: [Doklad.\"Castka\"] ([Doklad.\"Castka\" #n%2.2m])";
  memo.displayFormat = {FormatKind::Numeric, "%2.2n", "", ""};
  memo.formats = {DisplayFormat{}, DisplayFormat{FormatKind::DateTime, "d.m.yyyy", "", ""}};
  const CompiledText text = program.compileMemo(memo);
  EXPECT_EQ(text.expressionCount, 4);
  Value last;
  EXPECT_EQ(program.render(text, &memo, ctx, &last),
            "Doklad 2024001 ze dne 15.3.2024: 1" + NB + "500,50 (1" + NB + "500,50 Kč)");
  EXPECT_EQ(last, Cur(1500.5));
}

TEST(Text, InlineFormatsAndHideZeros) {
  Data data;
  Ctx ctx(data.provider);
  ExprProgram program;
  MemoProps memo;
  memo.hideZeros = true;
  auto render = [&](const std::string& t) { return program.render(program.compileText(t), &memo, ctx); };
  EXPECT_EQ(render("[<Doklad.\"Castka\"> - 500.5 #n%2.2f]"), "1000,00");
  EXPECT_EQ(render("Série [7 #n#000]"), "Série 007");
  EXPECT_EQ(render("[Doklad.\"Datum\" #ddd.mm.yyyy]"), "15.03.2024");
  EXPECT_EQ(render("[Doklad.\"Zaplaceno\" #bNe,Ano]"), "Ano");
  EXPECT_EQ(render("[Doklad.\"Castka\" #n%2,2m]"), "1" + NB + "500,50 Kč");
  EXPECT_EQ(render("[0]|[0.0]|['0']|[Doklad.\"Castka\" - Doklad.\"Castka\"]"), "||0|");
  EXPECT_EQ(render("['a #n' + 'b']"), "a #nb");  // inside quotes it is text
}

TEST(Text, LiteralWhenExpressionsAreOff) {
  Data data;
  Ctx ctx(data.provider);
  ExprProgram program;
  MemoProps memo;
  memo.text = "[Page#] [1+1]";
  memo.allowExpressions = false;
  EXPECT_EQ(program.render(program.compileMemo(memo), &memo, ctx), "[Page#] [1+1]");
  memo.allowExpressions = true;
  memo.expressionDelimiters = "<%,%>";
  memo.text = "[1+1] <%1+1%>";
  EXPECT_EQ(program.render(program.compileMemo(memo), &memo, ctx), "[1+1] 2");
}

TEST(Text, PageMacrosAreFlagged) {
  ExprProgram program;
  EXPECT_TRUE(program.compileText("Strana [Page#] z [TotalPages#]").usesPageMacros);
  EXPECT_FALSE(program.compileText("Strana [Page] z [TotalPages]").usesPageMacros);
}

// ---------------------------------------------------------------------------------------------
// Whole templates

TEST(TemplateExpressions, Fixture002) {
  const Template t = readTemplateFile(std::string(VENTOR_SHARED_DIR) + "/fixtures/fr3/002.fr3");
  const TemplateExpressions te = compileTemplate(t);
  EXPECT_TRUE(te.program.diagnostics().empty());
  ASSERT_EQ(te.program.aggregates().size(), 1u);
  const AggregateSymbol& sum = te.program.aggregates()[0];
  EXPECT_EQ(sum.band, "OrderDetilBand");
  EXPECT_EQ(sum.siteBand, "Footer1");
  EXPECT_EQ(sum.siteObject, "SysMemo1");
  const ReportPage& p = t.pages[0];
  ASSERT_EQ(te.pages[0].bands.size(), p.bands.size());
  for (size_t b = 0; b < p.bands.size(); ++b) {
    ASSERT_EQ(te.pages[0].bands[b].objects.size(), p.bands[b].objects.size());
    if (p.bands[b].name == "CustomerBand") {
      EXPECT_GE(te.pages[0].bands[b].filter, 0);
    }
    if (p.bands[b].name == "PageHeader1") {
      EXPECT_TRUE(te.pages[0].bands[b].objects[0].text.usesPageMacros);
    }
  }

  // Evaluate the master's filter on data.
  MemoryDataProvider provider;
  MemoryDataSet& customers = provider.add("Customers", {{"COUNTRY", FieldKind::String}});
  customers.addRow({std::string("Canada")});
  DataEvalContext ctx(provider);
  for (size_t b = 0; b < p.bands.size(); ++b) {
    if (p.bands[b].name == "CustomerBand") {
      EXPECT_TRUE(te.program.test(te.pages[0].bands[b].filter, ctx));
    }
  }
}

TEST(TemplateExpressions, ImpliedBandsFieldMemosHighlightsAndBarcodes) {
  const Template t = readTemplate(R"(<TfrxReport><Datasets><item DataSet="ds1" DataSetName="Polozky"/></Datasets>
  <TfrxReportPage Name="P">
    <TfrxMasterData Name="MasterData1" Top="10" Height="10" DataSet="ds1" DataSetName="Polozky" Filter="&#60;Polozky.&#34;Cena&#34;&#62; &#62; 0">
      <TfrxMemoView Name="Cena" DataSet="ds1" DataField="Cena" Text="" Highlight.Condition="&#60;Line&#62; mod 2 = 0"/>
      <TfrxBarCodeView Name="Kod" DataSetName="Polozky" DataField="EAN" Text="0000"/>
      <TfrxBarCodeView Name="Pevny" Text="123[1+1]"/>
      <TfrxCheckBoxView Name="Ok" Expression="&#60;Polozky.&#34;Cena&#34;&#62; &#62; 100"/>
      <TfrxPictureView Name="Foto" DataSetName="Polozky" DataField="Foto" FileLink="[Polozky.&#34;Cesta&#34;]"/>
    </TfrxMasterData>
    <TfrxGroupHeader Name="G" Top="5" Height="10" Condition="Polozky.&#34;Skupina&#34;"/>
    <TfrxGroupFooter Name="GF" Top="30" Height="10"><TfrxMemoView Name="S" Text="[SUM(&#60;Polozky.&#34;Cena&#34;&#62;)]"/></TfrxGroupFooter>
    <TfrxPageFooter Name="PF" Top="50" Height="10"><TfrxMemoView Name="T" Text="[SUM(&#60;Polozky.&#34;Cena&#34;&#62;, MasterData1)]"/></TfrxPageFooter>
  </TfrxReportPage></TfrxReport>)");
  const TemplateExpressions te = compileTemplate(t);
  EXPECT_TRUE(te.program.diagnostics().empty());
  ASSERT_EQ(te.program.aggregates().size(), 2u);
  EXPECT_EQ(te.program.aggregates()[0].band, "MasterData1");  // implied by the group footer's data band
  EXPECT_EQ(te.program.aggregates()[1].band, "MasterData1");
  EXPECT_EQ(te.program.aggregates()[1].siteBand, "PF");

  MemoryDataProvider provider;
  MemoryDataSet& items = provider.add("Polozky", {{"Cena", FieldKind::Currency}, {"EAN", FieldKind::String},
                                                  {"Foto", FieldKind::Blob}, {"Cesta", FieldKind::String},
                                                  {"Skupina", FieldKind::Integer}});
  items.addRow({Cur(150), std::string("8594000000001"), Bytes{"\x89PNG"}, std::string("/tmp/a.png"), int64_t{4}});
  Ctx ctx(provider);
  const BandExpressions& band = te.pages[0].bands[0];
  EXPECT_TRUE(te.program.test(band.filter, ctx));
  EXPECT_EQ(te.program.render(band.objects[0].text, t.pages[0].bands[0].objects[0].memo(), ctx), "150");
  ASSERT_EQ(band.objects[0].highlights.size(), 1u);
  EXPECT_FALSE(te.program.test(band.objects[0].highlights[0], ctx));  // Line 7 is odd
  ctx.setSystemVariable(SystemVariable::Line, int64_t{8});
  EXPECT_TRUE(te.program.test(band.objects[0].highlights[0], ctx));
  EXPECT_EQ(te.program.evaluate(band.objects[1].value, ctx), Value{std::string("8594000000001")});
  EXPECT_EQ(band.objects[2].value, -1);
  EXPECT_EQ(te.program.render(band.objects[2].text, nullptr, ctx), "1232");
  EXPECT_EQ(te.program.evaluate(band.objects[3].value, ctx), Value{true});
  EXPECT_EQ(te.program.evaluate(band.objects[4].value, ctx), Value{Bytes{"\x89PNG"}});
  EXPECT_EQ(te.program.render(band.objects[4].text, nullptr, ctx), "/tmp/a.png");
  EXPECT_EQ(te.program.evaluate(te.pages[0].bands[1].condition, ctx), Value{int64_t{4}});
}

TEST(TemplateExpressions, AllFixturesCompileWithoutFaults) {
  for (const char* name : {"002.fr3", "003.fr3", "004.fr3", "007.fr3", "009.fr3", "011.fr3", "019.fr3", "026.fr3"}) {
    const Template t = readTemplateFile(std::string(VENTOR_SHARED_DIR) + "/fixtures/fr3/" + name);
    const TemplateExpressions te = compileTemplate(t);
    for (const Diagnostic& d : te.program.diagnostics()) ADD_FAILURE() << name << ": " << d.message;
  }
}

// ---------------------------------------------------------------------------------------------
// The in-memory datasets

TEST(MemoryDataSet, DetailFollowsItsMaster) {
  MemoryDataProvider p;
  MemoryDataSet& head = p.add("HLAVICKA", {{"ID", FieldKind::Integer}, {"Cislo", FieldKind::String}});
  MemoryDataSet& items = p.add("POLOZKY", {{"IDH", FieldKind::Integer}, {"Text", FieldKind::String}});
  head.addRow({int64_t{1}, std::string("A")});
  head.addRow({int64_t{2}, std::string("B")});
  head.addRow({int64_t{3}, std::string("C")});
  items.addRow({int64_t{2}, std::string("b1")});
  items.addRow({int64_t{1}, std::string("a1")});
  items.addRow({int64_t{2}, std::string("b2")});
  items.addRow({Value{}, std::string("orphan")});
  items.setMaster(&head, {"ID"}, {"IDH"});

  auto texts = [&] {
    std::string s;
    for (items.first(); !items.eof(); items.next()) s += std::get<std::string>(items.value(1)) + ",";
    return s;
  };
  head.first();
  EXPECT_EQ(texts(), "a1,");
  head.next();
  EXPECT_EQ(items.rowCount(), 2);
  EXPECT_EQ(texts(), "b1,b2,");
  items.seek(1);
  EXPECT_EQ(items.value(1), Value{std::string("b2")});
  EXPECT_EQ(items.rowNo(), 1);
  head.next();
  EXPECT_EQ(texts(), "");
  EXPECT_TRUE(items.eof());
  EXPECT_EQ(items.value(1), Value{});
  head.next();  // past the last master: no rows
  EXPECT_EQ(items.rowCount(), 0);
  EXPECT_EQ(p.find("polozky"), &items);
  EXPECT_EQ(p.find("nic"), nullptr);
  EXPECT_EQ(head.fieldIndex("cislo"), 1);
  EXPECT_THROW(items.setMaster(&head, {"ID"}, {"Nic"}), std::invalid_argument);
}

TEST(MemoryDataSet, PlainDataSetIteratesAndSeeks) {
  MemoryDataSet ds("D", {{"A", FieldKind::Integer}, {"B", FieldKind::String}});
  EXPECT_TRUE(ds.eof());
  ds.addRow({int64_t{1}});
  ds.addRow({int64_t{2}, std::string("x"), std::string("dropped")});
  ds.first();
  EXPECT_EQ(ds.rowCount(), 2);
  EXPECT_EQ(ds.value(1), Value{});
  ds.next();
  EXPECT_EQ(ds.value(1), Value{std::string("x")});
  EXPECT_EQ(ds.value(7), Value{});
  ds.next();
  EXPECT_TRUE(ds.eof());
  ds.seek(0);
  EXPECT_EQ(ds.value(0), Value{int64_t{1}});
  ds.seek(99);
  EXPECT_TRUE(ds.eof());
}

}  // namespace
}  // namespace ventor::report
