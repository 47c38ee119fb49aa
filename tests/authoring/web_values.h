// The values the window hands the web tool, as the tests of the web tool use them.
#pragma once

#include <string>

#include "authoring/U_Web.h"

namespace ventor::test {

inline authoring::WebToolValues SampleWebToolValues(const std::string& downloadFolder) {
  authoring::WebToolValues v;
  v.left = 30;
  v.top = 60;
  v.command = 0;
  v.host = "www.duno.cz";
  v.product = "Ventor";
  v.version = "1.2.3.4";
  v.programKey = "\\Ventor";
  v.downloadFolder = downloadFolder;
  v.reserved = 0;
  v.senderWindow = 4242;
  return v;
}

}  // namespace ventor::test
