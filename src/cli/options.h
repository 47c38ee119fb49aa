// The command line of ventorctl.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ventor::cli {

struct Options {
  // Everywhere.
  std::string home;           // --home DIR
  std::string locale;         // --locale NAME
  std::string packageLocale;  // --package-locale NAME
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
  bool strict = false;        // --strict: values that do not convert fail the package
  bool worker = false;        // a worker of a parallel list conversion (internal)
};

// Parses argv; on an error returns nothing and sets error (Czech). The values of the password
// options are overwritten in argv once read, so that they do not stay visible in the
// process list.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

// The usage text.
const char* UsageText();

}  // namespace ventor::cli
