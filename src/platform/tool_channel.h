// The local sockets of the maker's Linux tools, the way the print manager reaches their windows.
//
// On Windows the print manager finds a tool's window by its class ("TFormVIru") and sends it
// WM_COPYDATA. A Linux tool that stands in for such a window listens instead on a socket named
// after the class, "<class>.sock", in the user's private runtime folder (PrivateRuntimeDir of
// single_instance.h, which only the user may enter), and takes the requests the print
// manager's own socket takes:
//
//   'F'  come to the front; answered 'A'.
//   'C'  the data of a WM_COPYDATA: dwData (4 bytes, little endian), cbData (4 bytes, little
//        endian), then cbData bytes; answered 'A' once the tool has taken the data.
//   'Q'  close the window and end, as WM_QUIT ends a Windows tool; not answered.
//
// One request per connection. A tool's window exists exactly while its socket accepts
// connections; a connection that sends nothing asks nothing.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>

namespace ventor::platform {

inline constexpr char kRequestCopyData = 'C';
inline constexpr char kRequestQuit = 'Q';
// How long a tool may take to answer a request.
inline constexpr int kToolAnswerMs = 10000;

// The socket of the tool whose window has the class windowClass, in runtimeDir.
std::string ToolSocketPath(const std::string& runtimeDir, const std::string& windowClass);

// Whether a tool listens on the socket: its window exists.
bool ToolListening(const QString& socketPath);

// Hands the tool the data of a WM_COPYDATA; true when it answered 'A' within timeoutMs.
bool SendToolCopyData(const QString& socketPath, uint32_t dwData, const QByteArray& data,
                      int timeoutMs = kToolAnswerMs);

// The frame of such a request.
QByteArray CopyDataFrame(uint32_t dwData, const QByteArray& data);

// Asks the tool whose window has the class className, in the user's private runtime folder,
// to close it ('Q'), without waiting for it to end; nothing when no tool listens.
void CloseWindowByClass(const std::string& className);

}  // namespace ventor::platform
