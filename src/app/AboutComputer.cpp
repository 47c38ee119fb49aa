#include "app/AboutComputer.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

#include "package/folders.h"
#include "package/globals.h"
#include "platform/locale.h"
#include "report/expr/format.h"
#include "util/U_Registry.h"
#include "util/U_SysInfo.h"
#include "util/XFiles.h"
#include "util/cp1250.h"
#include "util/formats.h"

namespace ventor::app {

namespace {

constexpr const char* kNotKept = "Linux tento údaj nevede";
constexpr const char* kNotSet = "není stanoveno";

std::string Pattern(const char* pattern, double value) {
  try {
    return report::formatFloat(pattern, report::Value(value), report::Locale::fromSettings(util::Formats()));
  } catch (const std::exception&) {
    return "?";
  }
}

std::string RegistryText() {
  if (util::SettingsInFiles) return util::SettingsDir;
  return util::RegistryRootName(util::RegRoot);
}

std::string RegistryStoreText() {
  if (auto* files = dynamic_cast<util::FileRegistryStore*>(&util::CurrentRegistryStore()))
    return files->FileOf(util::HKEY_CURRENT_USER);
  return "?";
}

std::string LanguageText() {
  const std::string language = util::Cp1250ToUtf8(util::GetLanguageName());
  const std::string locale = platform::ResolveLocale().name().toStdString();
  return language.empty() ? locale : language + " (" + locale + ")";
}

std::string ScreenText() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return "?";
  const QRect area = screen->availableGeometry();
  return std::to_string(area.right() + 1) + " x " + std::to_string(area.bottom() + 1) + " pixelů";
}

std::string FontSizeText() {
  std::string text = util::GetFontSizeText(GetScreenDpi());
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen && screen->devicePixelRatio() != 1.0)
    text += ", měřítko " + std::to_string(static_cast<int>(std::lround(screen->devicePixelRatio() * 100))) + " %";
  return text;
}

}  // namespace

int GetScreenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 96;
}

std::string KiloBytesText(uint64_t bytes) { return Pattern("#,###\" kB\"", static_cast<double>(bytes / 1024)); }

std::string DiskSizeText(uint64_t bytes) {
  return Pattern("#,###\" bytů,  \"", static_cast<double>(bytes)) +
         Pattern("#,###\" MB\"", static_cast<double>(bytes / 1024 / 1024));
}

ComputerFacts CollectComputerFacts(const std::string& programDir, const std::string& temporaryFolder) {
  util::MemoryStatus memory;
  const bool memoryKnown = util::GetMemoryStatus(memory);
  const std::string computer = util::Cp1250ToUtf8(util::GetComputerNameText());
  const std::string dataFolder = package::Globals().tempPackageDir;
  ComputerFacts f = {
      {"UserWindows", "Operační systém:", util::GetWindowsName()},
      {"LabelKernel", "Jádro systému:", util::GetKernelText()},
      {"LabelProcessor", "Procesor:", util::GetProcessorText()},
      {"LabelLanguage", "Jazyková verze OS:", LanguageText()},
      {"UserNameString", "Uživatel licence:", kNotKept},
      {"UserNameFirma", "Firma:", kNotKept},
      {"ComputerName", "Název počítače:", computer},
      {"PhysMem", "Pamět RAM:", memoryKnown ? KiloBytesText(memory.totalPhys) : " kB"},
      {"FreeMem", "Volná paměť RAM:", memoryKnown ? KiloBytesText(memory.availPhys) : " kB"},
      {"FreeRes", "Z toho použito:", Pattern("###\" %\"", memoryKnown ? memory.memoryLoad : 0)},
      {"LabelVelikost", "Zobrazení (velikost písma):", FontSizeText()},
      {"LabelReg", "Administrátorská práva:", util::IsAdministrator() ? "ano" : "ne"},
      {"LabelAdobeReader", "Adobe Reader verze:",
       util::GetAcrobatFirstDigit() < 1 ? "nenalezena" : util::Cp1250ToUtf8(util::GetAcrobatVersion())},
      {"", "", ""},
  };
  const util::MountInfo mount = util::MountOf(programDir);
  std::string disk = mount.source.empty() ? "?" : mount.source;
  if (!mount.mountPoint.empty()) disk += " (" + mount.mountPoint + ")";
  if (package::IsNetworkFolder(programDir)) disk += ", síťová složka";
  f.push_back({"LabelDisk", "Disk:", disk});
  if (const auto space = util::GetDiskSpace(programDir)) {
    f.push_back({"LabelKapacita", "Kapacita disku:", DiskSizeText(space->size)});
    f.push_back({"LabelVyuziti", "Využité místo:", DiskSizeText(space->size - space->free)});
    f.push_back({"LabelVolne", "Volné místo:", DiskSizeText(space->free)});
  } else {
    for (auto [name, caption] : {std::pair{"LabelKapacita", "Kapacita disku:"}, std::pair{"LabelVyuziti", "Využité místo:"},
                                 std::pair{"LabelVolne", "Volné místo:"}})
      f.push_back({name, caption, "? MB"});
  }
  f.push_back({"LabelRegistr", "Registr:", RegistryText()});
  f.push_back({"LabelRegistryStore", "Úložiště registru:", RegistryStoreText()});
  f.push_back({"LabelMonitor", "Rozlišení monitoru:", ScreenText()});
  f.push_back({"", "", ""});
  f.push_back({"PathProgram", "Program je spuštěn z adresáře:", programDir});
  f.push_back({"", "", ""});
  f.push_back({"PathData", "Uložení datových souborů:", dataFolder.empty() ? kNotSet : dataFolder});
  f.push_back({"", "", ""});
  f.push_back({"LabelPathNextData", "Uložení ostatních datových souborů:", kNotSet});
  f.push_back({"", "", ""});
  f.push_back({"TmpWin", "Dočasné uložení souborů (temporary):", temporaryFolder.empty() ? kNotSet : temporaryFolder});
  f.push_back({"LabelTest", "", computer});
  return f;
}

std::string FactValue(const ComputerFacts& facts, const std::string& name) {
  for (const FactRow& row : facts)
    if (row.name == name) return row.value;
  return {};
}

namespace {

class TFormAboutComputer : public QDialog {
 public:
  TFormAboutComputer(const ComputerFacts& facts, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormAboutComputer"));
    setWindowTitle(QStringLiteral("O tvém počítači"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(11);
    grid->setVerticalSpacing(2);
    outer->addLayout(grid);
    int row = 0;
    for (const FactRow& fact : facts) {
      if (fact.name.empty()) {
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        grid->addWidget(line, row++, 0, 1, 2);
        continue;
      }
      auto* value = new QLabel(QString::fromStdString(fact.value));
      value->setObjectName(QString::fromStdString(fact.name));
      value->setTextInteractionFlags(Qt::TextSelectableByMouse);
      value->setWordWrap(fact.caption.empty() || fact.value.size() > 48);
      if (fact.caption.empty()) {
        grid->addWidget(value, row++, 0, 1, 2);
        continue;
      }
      auto* caption = new QLabel(QString::fromStdString(fact.caption));
      grid->addWidget(caption, row, 0, Qt::AlignRight | Qt::AlignTop);
      grid->addWidget(value, row++, 1);
      if (fact.name == "TmpWin") caption->setToolTip(value->text());
    }
    grid->setColumnStretch(1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Zavřít"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    setMinimumWidth(420);
  }
};

}  // namespace

void ShowComputerWindow(const ComputerFacts& facts, QWidget* parent) {
  TFormAboutComputer window(facts, parent);
  window.exec();  // Esc closes a dialog
}

}  // namespace ventor::app
