#include "app/web_links.h"

#include "util/U_Registry.h"
#include "util/cp1250.h"
#include "util/text_file.h"

namespace ventor::app {

namespace {

std::string Address(const char* name, const char* fallback) {
  try {
    return util::Cp1250ToUtf8(util::SettingSectionString("Program", name, fallback, 0));
  } catch (const util::FileError&) {
    return fallback;
  }
}

}  // namespace

WebAddresses ReadWebAddresses() {
  return {Address("WebHome", kDefaultHomePage), Address("WebMail", kDefaultSupportMail),
          Address("WebVideo", kDefaultVideoPage), Address("WebHost", kDefaultWebHost)};
}

}  // namespace ventor::app
