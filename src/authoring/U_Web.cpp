#include "authoring/U_Web.h"

#include <signal.h>
#include <unistd.h>

#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <exception>

#include "package/globals.h"
#include "package/loader.h"
#include "platform/single_instance.h"
#include "platform/tool_channel.h"
#include "platform/wine.h"
#include "resources/E_Message.h"
#include "resources/presenter.h"
#include "util/U_Registry.h"
#include "util/cp1250.h"
#include "util/temporaries.h"
#include "util/text_file.h"

namespace ventor::authoring {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

int ShowBox(const std::string& caption, const std::string& text, unsigned flags = resources::MB_ICONWARNING) {
  return resources::CurrentMessagePresenter().ShowBox(caption, text, flags);
}

bool Executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

// The configured mail command's words with its program found; empty when there is none.
std::vector<std::string> ConfiguredMailWords(const std::string& configured) {
  std::vector<std::string> words;
  for (const QString& word : QProcess::splitCommand(Q(configured))) words.push_back(word.toStdString());
  if (words.empty()) return {};
  if (words[0].find('/') == std::string::npos) {
    words[0] = QStandardPaths::findExecutable(Q(words[0])).toStdString();
  } else if (!util::FileExists(words[0]) || !Executable(words[0])) {
    words[0].clear();
  }
  return words[0].empty() ? std::vector<std::string>() : words;
}

std::string XdgEmail() { return QStandardPaths::findExecutable(QStringLiteral("xdg-email")).toStdString(); }

std::string ConfiguredMailCommand() {
  try {
    return util::Cp1250ToUtf8(util::SettingSectionString("Program", kMailCommandSetting, "", 0));
  } catch (const std::exception&) {
    return {};  // an unreadable settings file names no command
  }
}

bool HasMailProgram(const std::string& configured) {
  return !ConfiguredMailWords(configured).empty() || !XdgEmail().empty();
}

// The word with every %f and %F replaced by file and every %% by a percent sign.
std::string ExpandWord(const std::string& word, const std::string& file) {
  std::string out;
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '%' && i + 1 < word.size() && (word[i + 1] == 'f' || word[i + 1] == 'F' || word[i + 1] == '%')) {
      out += word[i + 1] == '%' ? std::string("%") : file;
      ++i;
    } else {
      out += word[i];
    }
  }
  return out;
}

template <size_t N>
void PutLittleEndian(uint8_t (&field)[N], uint32_t value) {
  static_assert(N == 4);
  for (size_t i = 0; i < N; ++i) field[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A short string: the length byte, then the text cut to the field's capacity.
template <size_t N>
void PutShortString(uint8_t (&field)[N], const std::string& utf8) {
  const std::string text = util::Utf8ToCp1250(utf8);
  const size_t length = std::min(text.size(), N - 1);
  field[0] = static_cast<uint8_t>(length);
  std::memcpy(field + 1, text.data(), length);
}

// The caption of the boxes of a start that failed.
constexpr const char* kMailCaption = "Poslat tiskovou sestavu (e-mail)";

MailOutcome StartMailTool(const ToolProgram& tool, std::vector<std::string> files, const MailRequest& r) {
  const ToolSetup& setup = r.setup;
  if (tool.kind == ToolProgram::Kind::Windows) {
    // Wine may have to start first to name the paths.
    if (r.loader) r.loader->host.SetHourglass(true);
    for (std::string& file : files) file = platform::WindowsPath(setup.winePrefix, file);
    if (r.loader) r.loader->host.SetHourglass(false);
  }
  const QStringList arguments{Q(MailToolParameter(files))};
  const bool started = tool.kind == ToolProgram::Kind::Windows
                           ? platform::StartUnderWine(setup.winePrefix, tool.path, arguments)
                           : QProcess::startDetached(Q(tool.path), arguments);
  if (started) return MailOutcome::ToolStarted;
  ShowBox(kMailCaption, "Program dAvov (" + tool.path + ") nelze spustit.");
  return MailOutcome::StartFailed;
}

MailOutcome StartMailProgram(const std::vector<std::string>& command) {
  QStringList arguments;
  for (size_t i = 1; i < command.size(); ++i) arguments.append(Q(command[i]));
  if (!command.empty() && QProcess::startDetached(Q(command[0]), arguments)) return MailOutcome::MailProgramStarted;
  ShowBox(kMailCaption, "Poštovní program " + (command.empty() ? std::string() : command[0]) + " nelze spustit.");
  return MailOutcome::StartFailed;
}

// The PDF of the package in the mail folder; empty when it was not made.
std::string MakeMailPdf(const MailRequest& r) {
  if (!r.loader) return {};
  // Half-written PDFs of conversions that were killed go before a new one is written.
  util::RemoveStaleTemporaries(r.mailDir);
  package::ExportTarget& t = package::Globals().pdfTarget;
  t.outputDir = r.mailDir;
  t.fileName = MailPdfName(r.fileName);
  t.ownerPassword.clear();
  t.userPassword.clear();
  t.format = package::ExportFormat::Pdf;
  t.refuseDataErrors = false;
  if (!package::LoadPackage(*r.loader, r.folder, r.fileName, package::kLoadPdf)) return {};
  return t.outputDir + t.fileName;
}

}  // namespace

// ---- The tools ----

std::string ToolInstallPath(const std::string& subKey) {
  try {
    return util::Cp1250ToUtf8(util::RegReadBothRoots(subKey, "", "InstallPath"));
  } catch (const std::exception&) {
    return {};  // a value that is no text names no folder
  }
}

ToolProgram FindToolProgram(const std::string& installPath, const std::string& name, const std::string& winePrefix) {
  ToolProgram tool;
  if (installPath.empty()) return tool;
  const bool haveWine = !platform::WineProgram().empty();
  std::string folder = installPath;
  if (platform::IsWindowsPath(installPath)) {
    folder = haveWine ? platform::UnixPath(winePrefix, installPath) : std::string();
    if (folder.empty()) {
      tool.problem =
          "Složku " + installPath +
          (haveWine ? " nelze najít v prostředí Wine." : " lze otevřít jen ve Wine, který není nainstalovaný.");
      return tool;
    }
  }
  folder = WithoutTrailingSlashes(folder) + "/";
  for (const std::string& candidate : {folder + name, folder + name + ".exe"}) {
    if (!util::FileExists(candidate)) continue;
    if (platform::IsWindowsProgram(candidate)) {
      if (haveWine) return {ToolProgram::Kind::Windows, candidate, {}};
      if (tool.problem.empty())
        tool.problem =
            "Program " + candidate + " je programem pro Windows a Wine, ve kterém by běžel, není nainstalovaný.";
    } else if (Executable(candidate)) {
      return {ToolProgram::Kind::Linux, candidate, {}};
    } else if (tool.problem.empty()) {
      tool.problem = "Program " + candidate + " nelze spustit: chybí mu právo spuštění.";
    }
  }
  if (tool.problem.empty()) tool.problem = "Ve složce " + folder + " není program " + name + ".";
  return tool;
}

// ---- The e-mail tool ----

std::string MailToolMissingText(const std::string& webAddress) {
  return "Pravděpodobně není nainstalovaná poslední verze programu\npro zasílání e-mailů. Jde o program dAvov, který\n"
         "naleznete na internetové adrese: " +
         webAddress;
}

std::string PackagePicture(const std::string& packagePath) {
  const size_t slash = packagePath.rfind('/');
  const size_t dot = packagePath.rfind('.');
  const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                               ? packagePath.substr(0, dot)
                               : packagePath;
  // The source programs write ".jpg"; a picture copied from Windows may carry any letter case.
  for (const char* extension : {".jpg", ".JPG", ".Jpg", ".jPG", ".JPg", ".jPg", ".JpG", ".jpG"}) {
    const std::string picture = base + extension;
    if (picture != packagePath && util::FileExists(picture)) return picture;
  }
  return {};
}

std::string MailPdfName(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  return (dot == std::string::npos ? fileName : fileName.substr(0, dot)) + ".pdf";
}

std::string MailToolParameter(const std::vector<std::string>& paths) {
  std::string parameter;
  for (const std::string& path : paths) parameter += (parameter.empty() ? "" : "\r\n") + path;
  std::replace(parameter.begin(), parameter.end(), ' ', '?');
  return parameter;
}

std::vector<std::string> MailProgramCommand(const std::string& configured, const std::vector<std::string>& files) {
  std::vector<std::string> command = ConfiguredMailWords(configured);
  if (!command.empty()) {
    std::vector<std::string> out{command[0]};
    bool placed = false;
    for (size_t i = 1; i < command.size(); ++i) {
      const std::string& word = command[i];
      if (word.find("%F") != std::string::npos) {
        for (const std::string& file : files) out.push_back(ExpandWord(word, file));
        placed = true;
      } else if (word.find("%f") != std::string::npos) {
        out.push_back(ExpandWord(word, files.empty() ? std::string() : files[0]));
        placed = true;
      } else {
        out.push_back(ExpandWord(word, {}));
      }
    }
    if (!placed) out.insert(out.end(), files.begin(), files.end());
    return out;
  }
  const std::string xdgEmail = XdgEmail();
  if (xdgEmail.empty()) return {};
  command = {xdgEmail};
  for (const std::string& file : files) {
    command.push_back("--attach");
    command.push_back(file);
  }
  return command;
}

MailOutcome MailPackage(const MailRequest& r) {
  if (package::Globals().PrivateMode || r.listCount <= 0 || r.fileName.empty() ||
      (r.kind != kMailPdf && r.kind != kMailPackage))
    return MailOutcome::Nothing;
  const ToolProgram tool = FindToolProgram(ToolInstallPath(kMailToolKey), kMailToolName, r.setup.winePrefix);
  std::string configured;
  if (tool.kind == ToolProgram::Kind::None) {
    // Without dAvov the same file can go with the user's own mail program.
    configured = ConfiguredMailCommand();
    std::string text = MailToolMissingText(r.webAddress);
    if (!tool.problem.empty()) text = tool.problem + "\n\n" + text;
    if (!HasMailProgram(configured)) {
      ShowBox(kMailToolMissingCaption, text);
      return MailOutcome::NoTool;
    }
    text +=
        "\n\nTiskovou sestavu můžete poslat také svým poštovním programem.\n"
        "Mám ji v něm připojit k nové zprávě?";
    if (ShowBox(kMailToolMissingCaption, text, resources::MB_ICONWARNING | resources::MB_OKCANCEL) != resources::IDOK)
      return MailOutcome::NoTool;
  }

  std::vector<std::string> files;
  if (r.kind == kMailPdf) {
    if (!util::DirectoryExists(r.mailDir) && !util::ForceDirectories(r.mailDir)) {
      resources::ShowMessageKey("NoCreateDir", {util::Utf8ToCp1250(r.mailDir)}, resources::MB_ICONWARNING);
      return MailOutcome::NoFolder;
    }
    const std::string pdf = MakeMailPdf(r);
    if (pdf.empty()) return MailOutcome::NoPdf;
    files.push_back(pdf);
  } else {
    const std::string package = r.folder + r.fileName;
    if (!util::FileExists(package)) {
      resources::ShowMessageKey("NoFile", {util::Utf8ToCp1250(package)}, resources::MB_ICONWARNING);
      return MailOutcome::NoPackage;
    }
    files.push_back(package);
    if (const std::string picture = PackagePicture(package); !picture.empty()) files.push_back(picture);
  }

  if (tool.kind != ToolProgram::Kind::None) return StartMailTool(tool, files, r);
  return StartMailProgram(MailProgramCommand(configured, files));
}

// ---- The web tool ----

std::string NoFolderText(const std::string& folder) {
  return "Cesta pro uložení dat: \"" + folder + "\" nelze vytvořit.";
}

WebToolRecord MakeWebToolRecord(const WebToolValues& v, uint32_t receiverWindow) {
  WebToolRecord r;
  std::memset(&r, 0, sizeof r);
  PutLittleEndian(r.receiverWindow, receiverWindow);
  PutLittleEndian(r.senderWindow, v.senderWindow);
  PutLittleEndian(r.left, static_cast<uint32_t>(v.left));
  PutLittleEndian(r.top, static_cast<uint32_t>(v.top));
  r.command = v.command;
  r.commandAgain = v.command;
  PutShortString(r.host, v.host);
  PutShortString(r.product, v.product);
  PutShortString(r.version, v.version);
  PutShortString(r.programKey, v.programKey);
  PutShortString(r.downloadFolder, v.downloadFolder);
  PutLittleEndian(r.reserved, static_cast<uint32_t>(v.reserved));
  return r;
}

std::string RecordBytes(const WebToolRecord& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

WebToolOutcome RunWebTool(const WebToolValues& values, WebToolDesk& desk) {
  // (The question for Windows 95, whose network the web tool could not use, has no place here.)
  const ToolProgram none;
  if (desk.Window(none).Exists()) {
    ShowBox(kWebToolBusyCaption, kWebToolBusyText);
    return WebToolOutcome::Busy;
  }
  const ToolProgram tool = desk.FindProgram(ToolInstallPath(kWebToolKey));
  if (tool.kind == ToolProgram::Kind::None) {
    ShowBox(kWebToolMissingCaption, kWebToolMissingText);
    return WebToolOutcome::NotInstalled;
  }
  WebToolWindow& window = desk.Window(tool);
  // A Windows tool's window lives in Wine, where only the bridge sees it.
  if (tool.kind == ToolProgram::Kind::Windows && window.Exists()) {
    ShowBox(kWebToolBusyCaption, kWebToolBusyText);
    return WebToolOutcome::Busy;
  }
  if (!util::DirectoryExists(values.downloadFolder) && !util::ForceDirectories(values.downloadFolder)) {
    ShowBox(kNoFolderCaption, NoFolderText(values.downloadFolder));
    return WebToolOutcome::NoFolder;
  }
  bool found = window.Exists();
  if (found) {
    window.BringToFront();
  } else {
    const bool started = desk.Start(tool);
    if (!started) ShowBox(kWebToolMissingCaption, kWebToolMissingText);
    desk.Wait(kWebToolFirstWaitMs);
    found = window.Exists();
    // A tool still starting is given time; one that ended, or never started, is not.
    for (int waited = kWebToolFirstWaitMs; !found && started && waited < kWebToolStartLimitMs && desk.Running();
         waited += kWebToolLookMs) {
      desk.Wait(kWebToolLookMs);
      found = window.Exists();
    }
    // A failed start has been told already.
    if (!found && started) ShowBox(kWebToolMissingCaption, kWebToolMissingText);
  }
  // Without a window the request would go nowhere.
  if (!found) return WebToolOutcome::NoWindow;
  WebToolValues sent = values;
  sent.downloadFolder = desk.ToolPath(tool, values.downloadFolder);
  window.Send(MakeWebToolRecord(sent, 0));
  return WebToolOutcome::Delivered;
}

// ---- The desk of a running program ----

// A Linux tool's window: its socket among our tools' sockets.
class SystemWebToolDesk::SocketWindow : public WebToolWindow {
 public:
  explicit SocketWindow(const std::string& runtimeDir)
      : path_(runtimeDir.empty() ? QString() : Q(platform::ToolSocketPath(runtimeDir, kWebToolWindowClass))) {}
  bool Exists() override { return platform::ToolListening(path_); }
  void BringToFront() override { platform::AskToComeToFront(path_, platform::kToolAnswerMs); }
  bool Send(const WebToolRecord& record) override {
    const std::string bytes = RecordBytes(record);
    return platform::SendToolCopyData(path_, 0, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  }

 private:
  QString path_;
};

// A Windows tool's window in the Wine prefix, reached by a run of the bridge: it finds the
// window by its class, and for a request puts the window's handle and the handle of the
// print manager's window in the prefix (the bridge's own, when it runs) into the record.
class SystemWebToolDesk::BridgeWindow : public WebToolWindow {
 public:
  explicit BridgeWindow(const ToolSetup& setup) : setup_(setup) {}
  bool Exists() override { return Run({QStringLiteral("--find")}) == 0; }
  void BringToFront() override { Run({QStringLiteral("--front")}); }
  bool Send(const WebToolRecord& record) override {
    const std::string bytes = RecordBytes(record);
    return Run({QStringLiteral("--copydata"),
                QString::fromLatin1(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex()),
                QStringLiteral("--handles")}) == 0;
  }

 private:
  // The bridge's exit status: 0 done, 1 no such window; -1 when it could not run.
  int Run(const QStringList& action) {
    const std::string wine = platform::WineProgram();
    if (wine.empty() || setup_.bridgeProgram.empty()) return -1;
    QProcess process;
    process.setProcessEnvironment(platform::WineEnvironment(setup_.winePrefix));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(Q(wine),
                  QStringList{Q(setup_.bridgeProgram), QStringLiteral("--window"), Q(kWebToolWindowClass)} + action);
    if (!process.waitForFinished(platform::kWineHelperMs)) {
      process.kill();
      process.waitForFinished(1000);
      return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  ToolSetup setup_;
};

SystemWebToolDesk::SystemWebToolDesk(ToolSetup setup)
    : setup_(std::move(setup)),
      socket_(std::make_unique<SocketWindow>(setup_.runtimeDir)),
      bridge_(std::make_unique<BridgeWindow>(setup_)) {}

SystemWebToolDesk::~SystemWebToolDesk() = default;

ToolProgram SystemWebToolDesk::FindProgram(const std::string& installPath) {
  return FindToolProgram(installPath, kWebToolName, setup_.winePrefix);
}

WebToolWindow& SystemWebToolDesk::Window(const ToolProgram& program) {
  if (program.kind == ToolProgram::Kind::Windows) return *bridge_;
  return *socket_;
}

std::string SystemWebToolDesk::ToolPath(const ToolProgram& program, const std::string& path) {
  return program.kind == ToolProgram::Kind::Windows ? platform::WindowsPath(setup_.winePrefix, path) : path;
}

bool SystemWebToolDesk::Start(const ToolProgram& program) {
  qint64 pid = 0;
  const bool started =
      program.kind == ToolProgram::Kind::Windows
          ? platform::StartUnderWine(setup_.winePrefix, program.path, {}, &pid)
          : program.kind == ToolProgram::Kind::Linux && QProcess::startDetached(Q(program.path), {}, {}, &pid);
  pid_ = started ? pid : 0;
  return started;
}

bool SystemWebToolDesk::Running() { return pid_ > 0 && ::kill(static_cast<pid_t>(pid_), 0) == 0; }

void SystemWebToolDesk::Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

}  // namespace ventor::authoring
