// ventorctl notify: announces a job to the running print manager, as a source program does,
// through the same local socket and the same record (platform/ventor_notice.h, which this
// command uses as any sender in C would).
//
// Texts come in the locale's UTF-8 and go into the record in code page 1250. A text that does
// not fit its field, or has a character code page 1250 lacks, is refused: a job must never
// reach the print manager under a name other than the one given.
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "cli/commands.h"
#include "package/folders.h"
#include "platform/job_notice.h"
#include "platform/single_instance.h"
#include "platform/ventor_notice.h"
#include "util/cp1250.h"
#include "util/text_file.h"

extern char** environ;

namespace ventor::cli {

namespace {

// Exit codes of notify beyond kExitOk, kExitFailed and kExitUsage.
constexpr int kExitNotRunning = 3;
constexpr int kExitRefused = 4;
constexpr int kExitListed = 5;

// How long the print manager may take to take a notice, and to start listening.
constexpr int kAcceptMs = 10000;
constexpr auto kStartWait = std::chrono::seconds(30);

bool ParseNumber(const std::string& text, uint64_t max, uint64_t& out) {
  uint64_t v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || v > max) return false;
  out = v;
  return true;
}

// The text in code page 1250, or nothing when it has a character that code page lacks.
std::optional<std::string> ToCp1250(const std::string& utf8) {
  std::string cp = util::Utf8ToCp1250(utf8);
  if (!util::IsValidUtf8(utf8) || util::Cp1250ToUtf8(cp) != utf8) return std::nullopt;
  return cp;
}

// Builds the record of the options; an error (Czech) when an option is missing or wrong.
std::optional<std::string> RecordOf(const Options& o, uint32_t& command, std::string& error) {
  if (!o.noticeCommand || !o.folder || !o.file) {
    error = "notify potřebuje --command, --folder a --file.";
    return std::nullopt;
  }
  uint64_t n = 0;
  if (!ParseNumber(*o.noticeCommand, 0xFFFFFFFFu, n)) {
    error = "Kód příkazu (--command) musí být celé číslo od 0 do 4294967295.";
    return std::nullopt;
  }
  command = static_cast<uint32_t>(n);
  platform::JobNotice notice;
  notice.command = command;
  // The print manager runs in a folder of its own: a relative folder is taken from here.
  std::string folder = *o.folder;
  if (!folder.empty() && folder[0] != '/') {
    const bool slash = folder.back() == '/';
    folder = (std::filesystem::current_path() / folder).lexically_normal().string();
    if (slash && folder.back() != '/') folder += '/';
    if (!slash && folder.back() == '/') folder.pop_back();
  }
  const std::pair<const std::string*, std::string*> texts[] = {
      {&folder, &notice.folder},
      {o.file ? &*o.file : nullptr, &notice.fileName},
      {o.outSubfolder ? &*o.outSubfolder : nullptr, &notice.outputSubfolder},
      {o.note ? &*o.note : nullptr, &notice.note},
  };
  const char* names[] = {"--folder", "--file", "--out-subfolder", "--note"};
  for (size_t i = 0; i < std::size(texts); ++i) {
    if (!texts[i].first) continue;
    const std::optional<std::string> cp = ToCp1250(*texts[i].first);
    if (!cp) {
      error = std::string("Text volby ") + names[i] + " obsahuje znak, který kódová stránka 1250 nezná: " +
              *texts[i].first;
      return std::nullopt;
    }
    *texts[i].second = *cp;
  }
  for (auto [text, out] : {std::pair{&o.flagA, &notice.flagA}, std::pair{&o.flagB, &notice.flagB}}) {
    if (!*text) continue;
    if (!ParseNumber(**text, 255, n)) {
      error = std::string(out == &notice.flagA ? "--flag-a" : "--flag-b") + " musí být číslo od 0 do 255.";
      return std::nullopt;
    }
    *out = static_cast<uint8_t>(n);
  }
  notice.minimise = o.minimise ? 1 : 0;
  std::string badField;
  std::optional<std::string> record = platform::EncodeNoticeRecord(notice, &badField);
  if (!record) {
    size_t capacity = 0;
    for (const platform::NoticeField& f : {platform::kFileNameField, platform::kOutputSubfolderField,
                                           platform::kFolderField, platform::kNoteField})
      if (badField == f.name) capacity = f.capacity;
    error = "Text volby " + badField + " je delší než " + std::to_string(capacity) +
            " znaků, které záznam úlohy pojme; úloha nebyla odeslána.";
  }
  return record;
}

constexpr size_t kRawFrameSize = 4 + platform::kNoticeRecordSize;

// The command code (little endian) and the record of a frame without its kind byte.
std::string SplitRawFrame(const std::string& bytes, uint32_t& command) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  command = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  return bytes.substr(4);
}

// The command code and the record from standard input, exactly 296 bytes.
std::optional<std::string> FrameFromStdin(uint32_t& command, std::string& error) {
  std::string bytes;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    if (bytes.size() > kRawFrameSize) break;
  }
  if (bytes.size() != kRawFrameSize) {
    error = "Na standardním vstupu musí být právě 296 bajtů (kód příkazu a záznam úlohy), je jich " +
            std::to_string(bytes.size()) + (bytes.size() > kRawFrameSize ? " a více." : ".");
    return std::nullopt;
  }
  return SplitRawFrame(bytes, command);
}

// The same written as 592 hexadecimal digits.
std::optional<std::string> FrameFromHex(const std::string& hex, uint32_t& command, std::string& error) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size() && bytes.size() <= kRawFrameSize; i += 2) {
    unsigned v = 0;
    const auto r = std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
    if (r.ec != std::errc() || r.ptr != hex.data() + i + 2) break;
    bytes += static_cast<char>(v);
  }
  if (hex.size() != 2 * kRawFrameSize || bytes.size() != kRawFrameSize) {
    error = "--frame-hex potřebuje právě 592 šestnáctkových číslic (kód příkazu a záznam úlohy).";
    return std::nullopt;
  }
  return SplitRawFrame(bytes, command);
}

// The print manager's program: $VENTOR_PROGRAM, the one beside this program, the one of this
// build tree, or "ventor" on the search path.
std::string VentorProgram() {
  if (const char* given = std::getenv("VENTOR_PROGRAM"); given && *given) return given;
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path beside = self.parent_path() / "ventor";
    if (::access(beside.c_str(), X_OK) == 0) return beside.string();
    const std::string build = VENTOR_BUILD_DIR;
    if (self.string().rfind(build + "/", 0) == 0 && ::access(VENTOR_BUILD_PROGRAM, X_OK) == 0)
      return VENTOR_BUILD_PROGRAM;
  }
  return "ventor";
}

// True when a print manager listens on the socket.
bool Listens(const std::string& socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// Starts the print manager for the program folder, away from this process (its own session,
// no terminal), and waits until it listens.
bool StartVentor(const std::string& home, const std::string& socketPath) {
  const std::string program = VentorProgram();
  std::vector<std::string> args = {program, "--home", home};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int rc = program.find('/') == std::string::npos
                     ? ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                     : ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "ventorctl: tiskový manažer %s nelze spustit: %s\n", program.c_str(), util::SystemErrorText(rc).c_str());
    return false;
  }
  // The program is not waited for: it runs on after this one has ended.
  const auto deadline = std::chrono::steady_clock::now() + kStartWait;
  while (std::chrono::steady_clock::now() < deadline) {
    if (Listens(socketPath)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::fprintf(stderr, "ventorctl: spuštěný tiskový manažer do %lld sekund nezačal přijímat úlohy.\n",
               static_cast<long long>(kStartWait.count()));
  return false;
}

std::optional<std::string> SocketPath(const Options& o) {
  const std::optional<std::string> runtime = platform::PrivateRuntimeDir();
  if (!runtime) return std::nullopt;
  return platform::InstanceSocketPath(*runtime, package::ResolveProgramDir(o.home));
}

}  // namespace

int RunNotify(const Options& o) {
  const std::optional<std::string> socketPath = SocketPath(o);
  if (!socketPath) {
    std::fprintf(stderr, "ventorctl: není soukromá složka pro soket tiskového manažera ($XDG_RUNTIME_DIR).\n");
    return kExitNotRunning;
  }
  if (o.printSocket) {
    std::printf("%s\n", socketPath->c_str());
    return kExitOk;
  }
  std::string error;
  uint32_t command = 0;
  const std::optional<std::string> record = o.frameHex     ? FrameFromHex(*o.frameHex, command, error)
                                            : o.frameStdin ? FrameFromStdin(command, error)
                                                           : RecordOf(o, command, error);
  if (!record) {
    std::fprintf(stderr, "ventorctl: %s\n", error.c_str());
    return kExitUsage;
  }
  ventor_notice_record r;
  std::memcpy(&r, record->data(), sizeof r);
  int answer = ventor_notice_send(socketPath->c_str(), command, &r, o.wait, kAcceptMs);
  if (answer == VENTOR_ERROR_NOT_RUNNING && o.start) {
    if (!StartVentor(package::ResolveProgramDir(o.home), *socketPath)) return kExitNotRunning;
    answer = ventor_notice_send(socketPath->c_str(), command, &r, o.wait, kAcceptMs);
  }
  switch (answer) {
    case VENTOR_ANSWER_ACCEPTED:
    case VENTOR_RESULT_OPENED:
    case VENTOR_RESULT_CONVERTED: return kExitOk;
    case VENTOR_RESULT_FAILED:
      std::fprintf(stderr, "ventorctl: úlohu se nepodařilo načíst nebo převést (důvod ukázal tiskový manažer).\n");
      return kExitFailed;
    case VENTOR_ANSWER_REFUSED:
      std::fprintf(stderr, "ventorctl: tiskový manažer záznam úlohy odmítl jako chybný.\n");
      return kExitRefused;
    case VENTOR_RESULT_DROPPED:
      std::fprintf(stderr, "ventorctl: úloha nic neudělala: jméno nebo složka je prázdná, nebo soubor neexistuje.\n");
      return kExitRefused;
    case VENTOR_RESULT_LISTED:
      std::fprintf(stderr, "ventorctl: autor má otevřený návrhář; úloha čeká v seznamu aktuálních sestav.\n");
      return kExitListed;
    case VENTOR_ERROR_NOT_RUNNING:
      std::fprintf(stderr, "ventorctl: tiskový manažer pro složku %s neběží (spusťte ho, nebo použijte --start).\n",
                   package::ResolveProgramDir(o.home).c_str());
      return kExitNotRunning;
    default:
      std::fprintf(stderr, "ventorctl: tiskový manažer neodpověděl, nebo skončil dřív, než úlohu vyřídil.\n");
      return kExitNotRunning;
  }
}

}  // namespace ventor::cli
