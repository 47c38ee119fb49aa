// The command line of ventorctl.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ventor::cli {

struct Options {
  // Everywhere.
  std::string home;           // --home DIR
  bool createHome = false;    // --create-home
  std::string locale;         // --locale NAME
  std::string packageLocale;  // --package-locale NAME
  std::string command;
  std::vector<std::string> positional;
  bool help = false, version = false;

  // convert
  std::string output;         // -o OUT
  std::string format = "pdf"; // --format
  int dpi = 0;                // --dpi N: the resolution of png and jpeg images; 0 = the filter's (96)
  std::optional<std::string> ownerPassword, userPassword;
  std::string passwordFile;   // --password-file FILE
  std::string list;           // --list LISTFILE
  std::optional<std::string> outSubfolder;
  bool protectedList = false;
  int jobs = 1;               // -j N
  bool strict = false;        // --strict: values that do not convert fail the package
  bool worker = false;        // a worker of a parallel list conversion (internal)

  // notify
  std::optional<std::string> noticeCommand, folder, file, note, flagA, flagB;
  bool minimise = false;
  bool start = false;       // start the print manager when none runs
  bool wait = false;        // wait for the job's result
  bool frameStdin = false;  // the command code and the record come on standard input
  std::optional<std::string> frameHex;  // or as hexadecimal digits (the Wine bridge)
  bool printSocket = false; // print the socket's path and end
};

// Parses argv; on an error returns nothing and sets error (Czech). The values of the password
// options are overwritten in argv once read, so that they do not stay visible in the
// process list.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

// The passwords of a single conversion that the options do not give, from the password
// file (lines "owner=PASSWORD" and "user=PASSWORD", UTF-8) and else from the environment
// ($VENTOR_OWNER_PASSWORD, $VENTOR_USER_PASSWORD). False, with a Czech text in error, when
// the file cannot be read or holds other lines.
bool ResolvePasswords(Options& options, std::string& error);

// The usage text.
const char* UsageText();

}  // namespace ventor::cli
