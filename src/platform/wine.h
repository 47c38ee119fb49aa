// Windows programs on a Linux desk: Wine, its prefixes and its paths.
//
// The maker's tools and the source programs are Windows programs; on a Linux desk they run
// under Wine in a prefix, a folder holding a Windows installation of their own. A prefix
// named by the caller is passed as WINEPREFIX; an empty one leaves Wine its own choice
// ($WINEPREFIX, else ~/.wine). Programs are started directly, never through a shell, so that
// no path or parameter is ever read as shell syntax.
#pragma once

#include <QProcessEnvironment>
#include <QStringList>

#include <string>

namespace ventor::platform {

// The path of "wine" on the search path; empty when Wine is not installed.
std::string WineProgram();

// True when the file is a Windows program: it begins with the "MZ" of an executable image.
bool IsWindowsProgram(const std::string& path);

// True for a Windows path that names a drive ("C:\Program Files\DUNO", "z:/home").
bool IsWindowsPath(const std::string& path);

// The environment of a Windows program: this one, with WINEPREFIX set to prefix when it is not
// empty and Wine's diagnostics off unless the user asked for them (WINEDEBUG).
QProcessEnvironment WineEnvironment(const std::string& prefix);

// How long a Wine helper (winepath, a bridge run) may take: a prefix whose Wine server is not
// running yet starts one first.
inline constexpr int kWineHelperMs = 30000;

// The Windows path of a Unix path in the prefix, as "winepath -w" gives it ("Z:\home\eva\a b.pdf").
// When winepath gives nothing, the path through drive Z:, which a prefix maps to "/" unless
// its owner has removed it.
std::string WindowsPath(const std::string& prefix, const std::string& unixPath);

// The Unix path of a Windows path in the prefix ("winepath -u"); empty when it has none.
std::string UnixPath(const std::string& prefix, const std::string& windowsPath);

// Starts a Windows program under Wine without waiting for it, with its arguments as they are;
// false when wine cannot be started. pid (when given) receives the process id.
bool StartUnderWine(const std::string& prefix, const std::string& program, const QStringList& arguments,
                    qint64* pid = nullptr);

}  // namespace ventor::platform
