// U_Web: the hand-overs to the maker's two tools installed beside the print manager, the
// e-mail tool dAvov and the web tool vIru. The print manager sends no e-mail and talks to no
// web server itself: MailPackage prepares a file (a PDF of the package, or the package with
// its picture) and starts dAvov with its path; RunWebTool starts vIru when needed and hands
// it one 654-byte request. Neither waits for the tool or reads a result.
//
// Each tool is found through "InstallPath" under the maker's registry key (Software\DUNO\davov,
// Software\DUNO\vIru). On a Linux desk the tool in that folder is either a Linux program or the
// maker's Windows program, which runs under Wine (FindToolProgram decides). The web tool's
// window is reached over the local socket of our own tools (platform/tool_channel.h) for a
// Linux program, and through the Wine bridge (ventor-wine-bridge.exe) for a Windows one.
//
// Where dAvov is not installed, the user may send the same file with their own mail program:
// the command of the setting "MailCommand" (section Program), else xdg-email.
//
// Nothing is started through a shell: file names reach the programs as arguments of their own,
// whatever letters they hold. Texts shown to the user are UTF-8; paths are native.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ventor::package {
struct LoaderContext;
}

namespace ventor::authoring {

// The registry subkeys of the tools below the maker's key, and their program names.
inline constexpr const char* kMailToolKey = "\\davov";
inline constexpr const char* kWebToolKey = "\\vIru";
inline constexpr const char* kMailToolName = "davov";
inline constexpr const char* kWebToolName = "vIru";
// The class of the web tool's window.
inline constexpr const char* kWebToolWindowClass = "TFormVIru";
// The setting (section Program) naming the user's own mail program: words as on a command
// line, %f the file, %F every file (a package and its picture) as words of their own, %% a
// percent sign; without %f and %F the files follow the words.
inline constexpr const char* kMailCommandSetting = "MailCommand";

// Where a Windows tool runs and how our tools' sockets are found; the window knows.
struct ToolSetup {
  std::string winePrefix;     // the Wine prefix of the maker's Windows tools; empty: Wine's own
  std::string bridgeProgram;  // ventor-wine-bridge.exe; empty when there is none
  std::string runtimeDir;     // the folder of our tools' sockets; empty when there is none
};

// The folder a tool is installed in: "InstallPath" at Software\DUNO + subKey, of the current
// registry root first, then of the other; empty when neither holds a text.
std::string ToolInstallPath(const std::string& subKey);

// A tool's program as this desk can start it.
struct ToolProgram {
  enum class Kind { None, Linux, Windows };
  Kind kind = Kind::None;
  std::string path;     // the program file
  std::string problem;  // Kind::None with an install folder: why it gives no program (Czech)
};

// The program name of the install folder (a Windows path is first turned into the Unix path
// Wine maps it to): the file name itself or name + ".exe". A file beginning with "MZ" is a
// Windows program, started through Wine when Wine is installed; any other file is a Linux
// program when it may be executed.
ToolProgram FindToolProgram(const std::string& installPath, const std::string& name, const std::string& winePrefix);

// ---- The e-mail tool ----

// The kinds of MailPackage.
inline constexpr int kMailPdf = 2;
inline constexpr int kMailPackage = 4;

// What MailPackage is asked to send.
struct MailRequest {
  int kind = kMailPdf;
  // The list of the user page: how many entries it shows, and the selected package's folder
  // (ending with '/') and file name (empty when no entry is selected).
  int listCount = 0;
  std::string folder, fileName;
  package::LoaderContext* loader = nullptr;  // converts the package to PDF
  std::string mailDir;                       // the mail folder, ending with '/'
  std::string webAddress;                    // where dAvov can be had, shown when it is missing
  ToolSetup setup;
};

enum class MailOutcome {
  Nothing,      // the author mode, an empty list, no selected entry or no such kind
  NoPackage,    // the package has gone from its folder (the user was told)
  NoTool,       // dAvov is missing and the user's mail program was not used
  NoFolder,     // the mail folder could not be created
  NoPdf,        // the conversion failed (the loader told the user)
  ToolStarted,  // dAvov was started
  MailProgramStarted,
  StartFailed,  // the program could not be started (the user was told)
};

// The hand-over to the e-mail tool (or the user's mail program); the boxes go to the
// installed MessagePresenter.
MailOutcome MailPackage(const MailRequest& request);

// The picture the source program leaves beside a package: the package's name with the
// extension ".jpg" in any letter case; empty when there is none.
std::string PackagePicture(const std::string& packagePath);

// The PDF's name for a package file name: its last extension replaced by ".pdf".
std::string MailPdfName(const std::string& fileName);

// dAvov's one parameter: the paths joined by CR LF, every space turned into "?".
std::string MailToolParameter(const std::vector<std::string>& paths);

// The user's mail program for the files, program first: the configured command (see
// kMailCommandSetting) when its program is found, else xdg-email --attach for each file;
// empty when neither is there.
std::vector<std::string> MailProgramCommand(const std::string& configured, const std::vector<std::string>& files);

// The fixed texts of the box shown when dAvov is missing.
inline constexpr const char* kMailToolMissingCaption = "Nemohu najít dAvov";
std::string MailToolMissingText(const std::string& webAddress);

// ---- The web tool ----

// The web tool's request, byte for byte as the tool reads it: texts are short strings (a
// length byte, then at most the capacity in code page 1250; bytes beyond the length are
// undefined and sent as zeros), integers 4 bytes little endian.
struct WebToolRecord {
  uint8_t receiverWindow[4];   // 0: the web tool's window
  uint8_t senderWindow[4];     // 4: the print manager's main window
  uint8_t left[4];             // 8: left edge for the tool's window
  uint8_t top[4];              // 12: top edge for the tool's window
  uint8_t command;             // 16: 0 = program update
  uint8_t commandAgain;        // 17: the command again
  uint8_t host[31];            // 18: the maker's web host, capacity 30
  uint8_t product[31];         // 49: "Ventor", capacity 30
  uint8_t version[21];         // 80: the program's file version, capacity 20
  uint8_t programKey[21];      // 101: the program's registry subkey "\Ventor", capacity 20
  uint8_t downloadFolder[81];  // 122: capacity 80
  uint8_t reserved[4];         // 203: integer, always 0
  uint8_t unused[447];         // 207: zeros
};
inline constexpr size_t kWebToolRecordSize = 654;
static_assert(sizeof(WebToolRecord) == kWebToolRecordSize, "the record is packed byte for byte");

// The values RunWebTool hands over (texts UTF-8, cut to their field's capacity).
struct WebToolValues {
  int32_t left = 0, top = 0;
  uint8_t command = 0;
  std::string host, product, version, programKey, downloadFolder;
  int32_t reserved = 0;
  uint32_t senderWindow = 0;
};

WebToolRecord MakeWebToolRecord(const WebToolValues& values, uint32_t receiverWindow);
std::string RecordBytes(const WebToolRecord& record);

// The web tool's window, however this desk reaches it.
class WebToolWindow {
 public:
  virtual ~WebToolWindow() = default;
  // Whether the window exists (FindWindow by its class).
  virtual bool Exists() = 0;
  virtual void BringToFront() = 0;
  // The request as WM_COPYDATA with dwData 0; false when no window took it.
  virtual bool Send(const WebToolRecord& record) = 0;
};

// What RunWebTool needs of the desk besides the registry store and the files.
class WebToolDesk {
 public:
  virtual ~WebToolDesk() = default;
  // The web tool's program in its install folder (FindToolProgram).
  virtual ToolProgram FindProgram(const std::string& installPath) = 0;
  // The window for the program: the bridge's road for a Windows program, our tools' socket
  // otherwise.
  virtual WebToolWindow& Window(const ToolProgram& program) = 0;
  // A folder in the form the program reads (a Windows path for a Windows program).
  virtual std::string ToolPath(const ToolProgram& program, const std::string& path) = 0;
  // Starts the program (WinExec); false when it cannot be started.
  virtual bool Start(const ToolProgram& program) = 0;
  // Whether the program started last still runs.
  virtual bool Running() = 0;
  // Waits, the window repainting but taking no input.
  virtual void Wait(int ms) = 0;
};

// The desk of a running program: sockets, Wine and the bridge as setup names them.
class SystemWebToolDesk : public WebToolDesk {
 public:
  explicit SystemWebToolDesk(ToolSetup setup);
  ~SystemWebToolDesk() override;
  ToolProgram FindProgram(const std::string& installPath) override;
  WebToolWindow& Window(const ToolProgram& program) override;
  std::string ToolPath(const ToolProgram& program, const std::string& path) override;
  bool Start(const ToolProgram& program) override;
  bool Running() override;
  void Wait(int ms) override;

 private:
  class SocketWindow;
  class BridgeWindow;
  ToolSetup setup_;
  std::unique_ptr<SocketWindow> socket_;
  std::unique_ptr<BridgeWindow> bridge_;
  long long pid_ = 0;
};

// The wait after starting the tool before its window is looked for again, and how long
// further looks go on while the started tool still runs (a Windows program whose prefix has
// to start Wine first takes seconds).
inline constexpr int kWebToolFirstWaitMs = 500;
inline constexpr int kWebToolLookMs = 250;
inline constexpr int kWebToolStartLimitMs = 15000;

enum class WebToolOutcome {
  Busy,          // the tool's window was there already
  NotInstalled,  // no install folder, or no program in it
  NoFolder,      // the download folder could not be created
  Delivered,     // the request was handed to the tool's window
  NoWindow,      // the tool's window did not appear; the request went nowhere
};

// The hand-over to the web tool; the boxes go to the installed MessagePresenter.
WebToolOutcome RunWebTool(const WebToolValues& values, WebToolDesk& desk);

// The texts of the web tool's boxes.
inline constexpr const char* kWebToolBusyCaption = "Program pro komunikaci s webem nelze použít";
inline constexpr const char* kWebToolBusyText =
    "Program pro komunikaci s internetem (vIru) využívá program \r\n"
    "a proto v této chvíli tento program nemůže komunikovat s internetem.";
inline constexpr const char* kWebToolMissingCaption = "Spojení s internetem?";
inline constexpr const char* kWebToolMissingText =
    "Program \"vIru\" nelze spustit.\r\n\r\n"
    "Program pro komunikaci s vIru pravděpodobně není nainstalovaný.\r\n"
    "Proveďte opětovnou instalaci programu vIru.";
inline constexpr const char* kNoFolderCaption = "Nelze založit adresář";
std::string NoFolderText(const std::string& folder);

}  // namespace ventor::authoring
