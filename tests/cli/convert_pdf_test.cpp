// ventorctl convert end to end: the PDFs (and other outputs) read back with poppler's tools.
#include <filesystem>

#include "cli_support.h"

namespace {

std::string NoSpaces(std::string s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\n' && c != '\f') out += c;
  return out;
}

}  // namespace

class ConvertPdfTest : public CliTest {};

TEST_F(ConvertPdfTest, WorkedExampleUnderCzechFormats) {
  CopyFixture("worked_example.brex", "faktura.brex");
  const RunResult r = Run({"convert", "faktura.brex"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string pdf = home_ / "brex/faktura.pdf";
  EXPECT_EQ(PdfPages(pdf), 1);
  const std::string text = PdfText(pdf);
  for (const char* part : {"Faktura", "Doklad č. 2024/0012", "Datum vystavení: 15.03.2024", "Konzultace", "(2 hodiny)",
                           "Cestovné", "1 500,00 Kč", "350,50 Kč", "Celkem: 1 850,50 Kč", "Strana 1 z 1"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  // The load's tables and template were its own: nothing of them stays in the temporary
  // package folder.
  EXPECT_TRUE(std::filesystem::is_empty(home_ / "brex_tmp"));
}

TEST_F(ConvertPdfTest, AnAmericanDeskReadsCzechPackages) {
  // The desk's locale decides how the report shows values, never how the package is read.
  CopyFixture("worked_example.brex", "faktura.brex");
  environment_ = "LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8";
  const RunResult r = Run({"convert", "faktura.brex"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string text = PdfText(home_ / "brex/faktura.pdf");
  EXPECT_NE(text.find("Datum vystavení: 3/15/2024"), std::string::npos) << text;
  EXPECT_NE(text.find("1,850"), std::string::npos) << text;
}

TEST_F(ConvertPdfTest, ValuesThatDoNotConvertAreToldAndStrictRefusesThePackage) {
  CopyFixture("worked_example.brex", "faktura.brex");
  const RunResult r = Run({"--package-locale", "en_US", "convert", "faktura.brex"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("faktura.brex: chyby při načítání dat balíčku (3; čísla a data se čtou ve "
                       "formátech en_US, např. 1234.56 a 3/15/2024):\n"
                       "  Table: \"HLAVICKA\"  proměnná: \"Datum\"  ...neexistuje\n"),
            std::string::npos)
      << r.err;

  // --strict: the package counts as not converted, and no PDF replaces the old one; in a
  // list the others still convert.
  home_.Write("brex/faktura.pdf", "older PDF");
  const RunResult strict = Run({"--package-locale", "en_US", "convert", "--strict", "faktura.brex"});
  EXPECT_EQ(strict.status, 1);
  EXPECT_NE(strict.err.find("nepřevedeno kvůli chybám při načítání dat balíčku"), std::string::npos)
      << strict.err;
  EXPECT_EQ(ventor::test::TempDir::Read(home_ / "brex/faktura.pdf"), "older PDF");
  WritePackage("dobry.brex", "[TableName]A\n[FR3]\n<?xml version=\"1.0\"?>\n<TfrxReport/>\n[end_fr3]\n"
                             "[STRUCTURETABLE]A\nFIELD=X,FFTINT32,10,0,F,x\n[DATAAREA]\n");
  const std::string list = WriteList("seznam.txt", {"faktura", "dobry"});
  for (const char* jobs : {"1", "2"}) {
    const RunResult listed =
        Run({"--package-locale", "en_US", "convert", "--strict", "--list", list, "--out-subfolder", "pdf", "-j", jobs});
    EXPECT_EQ(listed.status, 1) << jobs;
    EXPECT_NE(listed.err.find("faktura.brex: chyby při načítání dat balíčku"), std::string::npos) << listed.err;
    EXPECT_FALSE(ventor::util::FileExists(home_ / "pdf/faktura.pdf")) << jobs;
    EXPECT_SOUND_PDF(home_ / "pdf/dobry.pdf") << jobs;
  }
  EXPECT_EQ(Run({"--package-locale", "xx_YY", "convert", "faktura.brex"}).status, 2);
}

TEST_F(ConvertPdfTest, FileReferencesReadOnlyAllowedFiles) {
  // A note loaded from a file of the package folder prints; files elsewhere never reach the
  // document, and the conversion says which column asked for which path.
  home_.Write("brex/poznamka.txt", ventor::util::Utf8ToCp1250("Děkujeme za objednávku"));
  WritePackage("p.brex",
               "[TableName]T\n[FR3]\n<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<TfrxReport Version=\"4.7.71\"><TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">\n"
               "<TfrxMasterData Name=\"D\" Height=\"20\" Top=\"10\" Width=\"718\" DataSetName=\"T\">\n"
               "<TfrxMemoView Name=\"M\" Width=\"700\" Height=\"19\" StretchMode=\"smMaxHeight\" "
               "Text=\"[T.&#34;N&#34;]: [T.&#34;Pozn&#34;]\"/>\n"
               "</TfrxMasterData></TfrxReportPage></TfrxReport>\n[end_fr3]\n"
               "[STRUCTURETABLE]T\nFIELD=N,FFTINT32,10,0,F,x\nFIELD=Pozn,FFTBLOBMEMO,0,0,F,x\n[DATAAREA]\n"
               "[TABLE]<T>\n<N>1\n{Pozn}poznamka.txt\n"
               "[TABLE]<T>\n<N>2\n{Pozn}/etc/passwd\n"
               "[TABLE]<T>\n<N>3\n{Pozn}..\\..\\..\\..\\..\\..\\etc\\passwd\n"
               "[TABLE]<T>\n<N>4\n{Pozn}/proc/self/environ\n");
  environment_ = "HOME=" + ShellQuote(out_ / "domov");
  const RunResult r = Run({"convert", "p.brex"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = PdfText(home_ / "brex/p.pdf");
  EXPECT_NE(text.find("1: Děkujeme za objednávku"), std::string::npos) << text;
  EXPECT_EQ(text.find("root:"), std::string::npos) << text;
  EXPECT_EQ(text.find("PATH="), std::string::npos) << text;
  for (const char* refused : {"proměnná: \"Pozn\"  ...soubor „/etc/passwd“ leží mimo složky",
                              "proměnná: \"Pozn\"  ...soubor „..\\..\\..\\..\\..\\..\\etc\\passwd“ leží mimo složky",
                              "proměnná: \"Pozn\"  ...soubor „/proc/self/environ“ leží mimo složky"})
    EXPECT_NE(r.err.find(refused), std::string::npos) << refused << "\n" << r.err;
}

TEST_F(ConvertPdfTest, ALinkOfATableToItselfLeavesTheReportWhole) {
  std::string text = ventor::test::PackageText(
      ventor::test::TempDir::Read(std::string(VENTOR_SOURCE_DIR) + "/tests/fixtures/packages/worked_example.brex"));
  ventor::util::ReplaceAll(text, "[Master]HLAVICKA‡POLOZKY‡IDH‡ID",
                           "[Master]HLAVICKA‡HLAVICKA‡ID‡ID,HLAVICKA‡POLOZKY‡IDH‡ID");
  WritePackage("f.brex", text);
  const RunResult r = Run({"convert", "f.brex"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Vazba \"HLAVICKA‡HLAVICKA‡ID‡ID\"  ...tabulka by byla podřízená sama sobě"), std::string::npos)
      << r.err;
  const std::string pdf = PdfText(home_ / "brex/f.pdf");
  for (const char* part : {"Doklad č. 2024/0012", "Konzultace", "Celkem: 1 850,50 Kč"})
    EXPECT_NE(pdf.find(part), std::string::npos) << part << "\n" << pdf;
  EXPECT_EQ(Run({"--strict", "convert", "f.brex"}).status, 1);
}

TEST_F(ConvertPdfTest, OtherFormatsThroughTheSameLoad) {
  CopyFixture("worked_example.brex", "f.brex");
  for (const char* format : {"txt", "csv", "html", "png", "jpeg"}) {
    const std::string out = home_ / (std::string("vystup.") + format);
    const RunResult r = Run({"convert", "f.brex", "--format", format, "-o", out});
    ASSERT_EQ(r.status, 0) << format << r.err;
    const std::string bytes = ventor::test::TempDir::Read(out);
    ASSERT_FALSE(bytes.empty()) << format;
    const std::string f = format;
    if (f == "png") {
      EXPECT_EQ(bytes.substr(1, 3), "PNG");
    } else if (f == "jpeg") {
      EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
    } else if (f == "html") {
      EXPECT_NE(bytes.find("Cestovné"), std::string::npos);
    } else {
      EXPECT_NE(ventor::util::Cp1250ToUtf8(bytes).find("Cestovné"), std::string::npos) << format;
    }
  }
}

TEST_F(ConvertPdfTest, PackageFailuresWriteNoPdfAndKeepAnOldOne) {
  WritePackage("p.brex", "[TableName]A\n[STRUCTURETABLE]A\nFIELD=X,FFTINT32,10,0,F,x\n");
  home_.Write("brex/p.pdf", "older PDF");
  const RunResult r = Run({"convert", "p.brex"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Chybí šablona"), std::string::npos) << r.err;
  EXPECT_EQ(ventor::test::TempDir::Read(home_ / "brex/p.pdf"), "older PDF");
}

TEST_F(ConvertPdfTest, ElevenTablesAndTablesWhoseNamesDifferOnlyInCase) {
  // Firma and firma take the slots 1 and 2, T1 to T8 the rest; T9, the eleventh table, is
  // created and filled but the report does not see it.
  std::string text = "[TableName]Firma,firma,";
  for (int i = 1; i <= 9; ++i) text += "T" + std::to_string(i) + ",";
  text += "\n[FR3]\n"
          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
          "<TfrxReport Version=\"4.7.71\"><TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">\n"
          "<TfrxReportTitle Name=\"T\" Height=\"60\" Top=\"10\" Width=\"718\">\n"
          "<TfrxMemoView Name=\"M1\" Width=\"700\" Height=\"19\" Text=\"Prvni=[T1.&#34;A&#34;] Osma=[T8.&#34;A&#34;]\"/>\n"
          "<TfrxMemoView Name=\"M2\" Top=\"20\" Width=\"700\" Height=\"19\" "
          "Text=\"Nazev=[Firma.&#34;NAZEV&#34;] Mesto=[firma.&#34;MESTO&#34;]\"/>\n"
          "<TfrxMemoView Name=\"M3\" Top=\"40\" Width=\"700\" Height=\"19\" Text=\"Devata=[T9.&#34;A&#34;]\"/>\n"
          "</TfrxReportTitle></TfrxReportPage></TfrxReport>\n[end_fr3]\n"
          "[STRUCTURETABLE]Firma\nFIELD=NAZEV,FFTSHORTSTRING,20,0,F,x\n"
          "[STRUCTURETABLE]firma\nFIELD=MESTO,FFTSHORTSTRING,20,0,F,x\n";
  for (int i = 1; i <= 9; ++i) text += "[STRUCTURETABLE]T" + std::to_string(i) + "\nFIELD=A,FFTINT32,10,0,F,x\n";
  text += "[DATAAREA]\n[TABLE]<Firma>\n<NAZEV>Alfa\n[TABLE]<firma>\n<MESTO>Brno\n";
  for (int i = 1; i <= 9; ++i) text += "[TABLE]<T" + std::to_string(i) + ">\n<A>" + std::to_string(i * 100) + "\n";
  WritePackage("p.brex", text);
  const RunResult r = Run({"convert", "p.brex"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string pdfText = PdfText(home_ / "brex/p.pdf");
  EXPECT_NE(pdfText.find("Prvni=100 Osma=800"), std::string::npos) << pdfText;
  EXPECT_NE(pdfText.find("Nazev=Alfa Mesto=Brno"), std::string::npos) << pdfText;
  EXPECT_EQ(pdfText.find("900"), std::string::npos) << pdfText;
}

TEST_F(ConvertPdfTest, ListCasesOfTheConversionCommands) {
  CopyFixture("worked_example.brex", "faktura7.brex");
  CopyFixture("worked_example.brex", "faktura8.brex");
  CopyFixture("worked_example.brex", "a.brex");
  const std::string list = WriteList("seznam.txt", {"a", "faktura8"});
  for (const char* sub : {"pdf", "pdf/"}) {
    std::filesystem::remove_all(home_ / "pdf");
    const RunResult r = Run({"convert", "--list", list, "--out-subfolder", sub});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(PdfPages(home_ / "pdf/a.pdf"), 1);
    EXPECT_EQ(PdfPages(home_ / "pdf/faktura8.pdf"), 1);
  }

  const std::string protectedList =
      WriteList("hesla.txt", {"faktura7«vlastník»‡čtenář†", "{poznámka}faktura8"});
  const RunResult r = Run({"convert", "--list", protectedList, "--out-subfolder", "chranene", "--protected"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string p7 = home_ / "chranene/faktura7.pdf", p8 = home_ / "chranene/faktura8.pdf";
  // faktura7 opens only with one of its passwords; faktura8 has none.
  EXPECT_NE(Tool("pdfinfo " + ShellQuote(p7)).status, 0);
  EXPECT_NE(Tool("pdfinfo -upw spatne " + ShellQuote(p7)).status, 0);
  EXPECT_EQ(Tool("pdfinfo -upw čtenář " + ShellQuote(p7)).status, 0);
  EXPECT_EQ(Tool("pdfinfo -opw vlastník " + ShellQuote(p7)).status, 0);
  EXPECT_NE(PdfText(p7, "čtenář").find("Konzultace"), std::string::npos);
  EXPECT_EQ(Tool("qpdf --requires-password " + ShellQuote(p7)).status, 0);
  EXPECT_EQ(Tool("pdfinfo " + ShellQuote(p8)).status, 0);
  EXPECT_SOUND_PDF(p8);
  EXPECT_EQ(Tool("qpdf --requires-password " + ShellQuote(p8)).status, 2);  // 2: not encrypted
  // The passwords appear nowhere in what the conversion printed.
  EXPECT_EQ(r.err.find("vlastn"), std::string::npos);
}

TEST_F(ConvertPdfTest, ProtectedSinglePackage) {
  CopyFixture("worked_example.brex", "f.brex");
  const RunResult r = Run({"convert", "f.brex", "--user-password", "uzivatel", "--owner-password", "majitel"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Tool("pdfinfo " + ShellQuote(home_ / "brex/f.pdf")).status, 0);
  EXPECT_EQ(Tool("pdfinfo -upw uzivatel " + ShellQuote(home_ / "brex/f.pdf")).status, 0);
  EXPECT_SOUND_PDF(home_ / "brex/f.pdf", "uzivatel");
}

TEST_F(ConvertPdfTest, PasswordsFollowTheRulesOfAes256AndAlwaysOpenTheirPdf) {
  CopyFixture("worked_example.brex", "f.brex");
  auto opens = [&](const std::string& pdf, const std::string& password) {
    return ventor::test::QpdfCheck(pdf, password).empty();
  };
  std::string ascii127(127, 'a'), czech63, czech64;
  for (int i = 0; i < 63; ++i) czech63 += "č";
  czech64 = czech63 + "č";
  for (const std::string& password : {ascii127, czech63}) {
    const RunResult r = Run({"convert", "f.brex", "-o", home_ / "ok.pdf", "--user-password", password});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(opens(home_ / "ok.pdf", password)) << password.size();
    EXPECT_FALSE(opens(home_ / "ok.pdf", "jine"));
  }
  // Too long for AES-256: refused, instead of a PDF that no password opens.
  for (const std::string& password : {std::string(128, 'a'), czech64}) {
    const RunResult r = Run({"convert", "f.brex", "-o", home_ / "dlouhe.pdf", "--owner-password", password});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Heslo PDF má 128 bajtů; šifrování AES-256 dovoluje nejvýše 127 bajtů"), std::string::npos)
        << r.err;
    EXPECT_FALSE(ventor::util::FileExists(home_ / "dlouhe.pdf"));
  }
  // In a protected list the others still convert.
  CopyFixture("worked_example.brex", "g.brex");
  const std::string list = WriteList("hesla.txt", {"f«" + czech64 + "»", "g‡" + czech63 + "†"});
  const RunResult r = Run({"convert", "--list", list, "--out-subfolder", "pdf", "--protected"});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(ventor::util::FileExists(home_ / "pdf/f.pdf"));
  EXPECT_TRUE(opens(home_ / "pdf/g.pdf", czech63));
}

TEST_F(ConvertPdfTest, OutputNamesAsLongAsTheFileSystemAllows) {
  CopyFixture("worked_example.brex", "f.brex");
  for (size_t length : {240u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".pdf";
    const RunResult r = Run({"convert", "f.brex", "-o", home_ / name, "--user-password", "heslo"});
    ASSERT_EQ(r.status, 0) << length << r.err;
    EXPECT_EQ(Tool("qpdf --password=heslo --check " + ShellQuote(home_ / name)).status, 0) << length;
  }
  const std::string base(250, 'd');  // the package's name has 255 bytes
  CopyFixture("worked_example.brex", base + ".brex");
  const RunResult r = Run({"convert", "--list", WriteList("seznam.txt", {base}), "--out-subfolder", "pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(PdfPages(home_ / ("pdf/" + base + ".pdf")), 1);
}

TEST_F(ConvertPdfTest, PasswordsFromAFileOrTheEnvironment) {
  CopyFixture("worked_example.brex", "f.brex");
  auto opens = [&](const std::string& pdf, const std::string& password) {
    return Tool("qpdf --password=" + ShellQuote(password) + " --check " + ShellQuote(pdf)).status == 0;
  };
  const std::string file = out_.Write("hesla", "\xEF\xBB\xBFowner=majitel=1\r\nuser=čtenář\r\n");
  RunResult r = Run({"convert", "f.brex", "-o", home_ / "a.pdf", "--password-file", file});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(opens(home_ / "a.pdf", "čtenář"));
  EXPECT_EQ(Tool("pdfinfo -opw majitel=1 " + ShellQuote(home_ / "a.pdf")).status, 0);

  environment_ = "VENTOR_USER_PASSWORD=zprostredi";
  r = Run({"convert", "f.brex", "-o", home_ / "b.pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(opens(home_ / "b.pdf", "zprostredi"));
  EXPECT_FALSE(opens(home_ / "b.pdf", ""));
  // An option is stronger than the environment.
  r = Run({"convert", "f.brex", "-o", home_ / "c.pdf", "--user-password", "zvoleb"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(opens(home_ / "c.pdf", "zvoleb"));
  environment_.clear();

  // A file that holds anything else is refused without quoting it.
  const std::string wrong = out_.Write("spatne", "tajneheslo\n");
  r = Run({"convert", "f.brex", "-o", home_ / "d.pdf", "--password-file", wrong});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.find("tajneheslo"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("owner=HESLO a user=HESLO"), std::string::npos) << r.err;
  EXPECT_EQ(Run({"convert", "f.brex", "--password-file", out_ / "chybi"}).status, 2);

  const RunResult help = Run({"--help"});
  EXPECT_NE(help.out.find("--password-file"), std::string::npos);
  EXPECT_NE(help.out.find("VENTOR_OWNER_PASSWORD a VENTOR_USER_PASSWORD"), std::string::npos);
  EXPECT_NE(help.out.find("vidí krátce po spuštění v seznamu procesů"), std::string::npos);
}

TEST_F(ConvertPdfTest, ParallelListGivesTheSamePdfsAsASerialRun) {
  std::vector<std::string> names;
  for (const char* f : {"worked_example.brex"}) {
    for (int k = 0; k < 5; ++k) {
      const std::string name = "p" + std::to_string(k);
      CopyFixture(f, name + ".brex");
      names.push_back(name);
    }
  }
  const std::string shared = std::string(VENTOR_SHARED_DIR) + "/fixtures/fr3/";
  for (const char* f : {"002", "009", "026"}) {
    home_.Write(std::string("brex/") + f + ".brex", ventor::test::TempDir::Read(shared + f + ".brex"));
    names.push_back(f);
  }
  names.push_back("chybi");
  const std::string list = WriteList("seznam.txt", names);
  const RunResult serial = Run({"convert", "--list", list, "--out-subfolder", "serial"});
  const RunResult parallel = Run({"convert", "--list", list, "--out-subfolder", "parallel", "-j", "2"});
  EXPECT_EQ(serial.status, 1);  // "chybi" is missing
  EXPECT_EQ(parallel.status, 1);
  EXPECT_NE(parallel.err.find("chybi.brex"), std::string::npos);
  for (const std::string& n : names) {
    if (n == "chybi") continue;
    const std::string a = home_ / ("serial/" + n + ".pdf"), b = home_ / ("parallel/" + n + ".pdf");
    EXPECT_GE(PdfPages(a), 1) << n;
    EXPECT_EQ(PdfPages(a), PdfPages(b)) << n;
    EXPECT_EQ(PdfText(a), PdfText(b)) << n;
  }
  // The workers' temporary folders are gone.
  for (const auto& e : std::filesystem::directory_iterator(home_ / "brex_tmp"))
    EXPECT_FALSE(e.is_directory()) << e.path();
}

TEST_F(ConvertPdfTest, EveryFixtureTemplateConverts) {
  const std::string shared = std::string(VENTOR_SHARED_DIR) + "/fixtures/fr3/";
  for (const auto& e : std::filesystem::directory_iterator(shared)) {
    if (e.path().extension() != ".brex") continue;
    const std::string name = e.path().filename().string();
    home_.Write("brex/" + name, ventor::test::TempDir::Read(e.path().string()));
    const RunResult r = Run({"convert", name, "-o", home_ / (name + ".pdf")});
    EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
    EXPECT_GE(PdfPages(home_ / (name + ".pdf")), 1) << name;
  }
}

TEST_F(ConvertPdfTest, TablesWhoseNamesDifferOnlyInCaseInTheFixture) {
  const std::string shared = std::string(VENTOR_SHARED_DIR) + "/fixtures/fr3/";
  home_.Write("brex/007.brex", ventor::test::TempDir::Read(shared + "007.brex"));
  const RunResult r = Run({"convert", "007.brex"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = NoSpaces(PdfText(home_ / "brex/007.pdf"));
  // The header shows columns of both tables: FANTASIA of frxDBDS_Empresa, BAIRRO of frxDBDS_empresa.
  EXPECT_NE(text.find("FANTASIA1"), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(text.find("BAIRRO1"), std::string::npos) << text.substr(0, 400);
}
