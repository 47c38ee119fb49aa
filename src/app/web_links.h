// The maker's addresses that the web commands and the About box open, and the host the web
// tool talks to. They are settings of the section "Program", so that a reseller can point them
// elsewhere; the defaults are the maker's.
#pragma once

#include <string>

namespace ventor::app {

struct WebAddresses {
  std::string homePage;     // "WebHome"
  std::string supportMail;  // "WebMail", without "mailto:"
  std::string videoPage;    // "WebVideo"
  std::string webHost;      // "WebHost": the host the web tool talks to
};

inline constexpr const char* kDefaultHomePage = "https://www.duno.cz/";
inline constexpr const char* kDefaultSupportMail = "podpora@duno.cz";
inline constexpr const char* kDefaultVideoPage = "https://www.duno.cz/ventor/video/";
inline constexpr const char* kDefaultWebHost = "www.duno.cz";

// The addresses from the settings, the defaults where none is stored or the file cannot be read.
WebAddresses ReadWebAddresses();

}  // namespace ventor::app
