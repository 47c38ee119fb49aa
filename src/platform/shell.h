// Opening files, documents and programs as the desktop does.
#pragma once

#include <string>

namespace ventor::platform {

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;

// Opens fileName with the default action: an executable file is started with params (split
// as a command line is: blanks separate, double quotes group) in the working folder dir
// (empty: the current one); anything else (a document, a folder, an address) is handed to the
// desktop's opener (xdg-open). No shell is involved. Nothing is reported: a program that
// cannot be started simply does not start. showCmd is the window state the caller wishes; the
// desktop decides it. Texts are UTF-8.
void ShellRun(const std::string& fileName, const std::string& params, const std::string& dir, int showCmd);

}  // namespace ventor::platform
