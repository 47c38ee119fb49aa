#include "designer/standalone_data.h"

#include <QDir>
#include <QFileInfo>

#include "package/CreateFF.h"
#include "package/globals.h"
#include "package/loader.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/text_file.h"

namespace ventor::designer {

StandaloneData::StandaloneData() : temp_(QDir::tempPath() + QStringLiteral("/ventor-designer-data-XXXXXX")) {}

StandaloneData::~StandaloneData() { close(); }

void StandaloneData::close() {
  pool_.OpenDatasets(false);
  pool_.ResetDatasets();
  names_.clear();
}

bool StandaloneData::open(const std::string& path, std::string& error) {
  close();
  package::Globals().LoadErrors.clear();
  const QFileInfo info(QString::fromStdString(path));
  try {
    if (info.isDir()) return openFolder(info.absoluteFilePath().toStdString() + "/", error);
    if (info.isFile()) return openPackage(info.absoluteFilePath().toStdString(), error);
  } catch (const std::exception& e) {
    close();
    error = "Testovací data " + path + " nelze načíst: " + e.what();
    return false;
  }
  error = "Testovací data " + path + " neexistují.";
  return false;
}

bool StandaloneData::openPackage(const std::string& file, std::string& error) {
  if (!temp_.isValid()) {
    error = "Dočasnou složku pro tabulky balíčku nelze vytvořit.";
    return false;
  }
  package::ProgramState& g = package::Globals();
  g.tempPackageDir = temp_.path().toStdString() + "/";
  g.selTables.clear();
  database_.RestartDatabase();
  const util::TextLines text = util::TextLines::Read(file);
  const package::PackageScan scan = package::ScanPackage(text.lines());
  if (scan.blocks.empty()) {
    error = "Balíček " + file + " nepopisuje žádnou tabulku.";
    return false;
  }
  for (const package::StructureBlock& block : scan.blocks) pool_.AddPackageTable(block.lines, block.name);
  for (const package::PackageLink& l : package::ParseLinks(scan.linkList))
    if (const std::string why = pool_.LinkMasterDetail(l.master, l.detail, l.indexFieldNames, l.masterFields); !why.empty())
      g.LoadErrors.push_back(package::LinkErrorLine(l, why));
  pool_.LoadDataArea(text.lines(), QFileInfo(QString::fromStdString(file)).absolutePath().toStdString() + "/");
  pool_.OpenDatasets(true);
  for (const package::StructureBlock& block : scan.blocks) names_.push_back(util::Cp1250ToUtf8(block.name));
  return true;
}

bool StandaloneData::openFolder(const std::string& folder, std::string& error) {
  // The table files of the folder; the engine's own files are no tables.
  const QStringList files = QDir(QString::fromStdString(folder)).entryList({QStringLiteral("*.ff2"), QStringLiteral("*.FF2")}, QDir::Files, QDir::Name);
  std::vector<std::string> tables;
  for (const QString& f : files) {
    const std::string name = QFileInfo(f).completeBaseName().toUpper().toStdString();
    if (name == "FFSALIAS" || name == "FFSINFO") continue;
    if (std::find(tables.begin(), tables.end(), name) == tables.end()) tables.push_back(name);
  }
  if (tables.empty()) {
    error = "Složka " + folder + " neobsahuje žádné tabulky.";
    return false;
  }
  if (tables.size() > package::TdmFF::kPoolSize) {
    error = "Složka " + folder + " obsahuje " + std::to_string(tables.size()) + " tabulek; návrhář jich otevře nejvýše " +
            std::to_string(package::TdmFF::kPoolSize) + ".";
    return false;
  }
  package::Globals().tempPackageDir = folder;
  database_.RestartDatabase();
  for (const std::string& t : tables) {
    pool_.AssignDataset(util::Utf8ToCp1250(t));
    names_.push_back(t);
  }
  pool_.OpenDatasets(true);
  return true;
}

std::vector<std::string> StandaloneData::loadErrors() const {
  std::vector<std::string> out;
  for (const std::string& e : package::Globals().LoadErrors) out.push_back(util::Cp1250ToUtf8(e));
  return out;
}

}  // namespace ventor::designer
