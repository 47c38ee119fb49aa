// The command line of ventorctl.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ventor::cli {

struct Options {
  // Everywhere.
  std::string home;    // --home DIR
  std::string locale;  // --locale NAME
  std::string command;
  std::vector<std::string> positional;
  bool help = false, version = false;

  // convert
  std::string output;         // -o OUT
  std::string format = "pdf"; // --format
  std::optional<std::string> ownerPassword, userPassword;
  std::string list;           // --list LISTFILE
  std::optional<std::string> outSubfolder;
  bool protectedList = false;
  int jobs = 1;               // -j N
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

// The usage text.
const char* UsageText();

}  // namespace ventor::cli
