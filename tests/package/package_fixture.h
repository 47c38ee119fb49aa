// A database module restarted on a fresh temporary package folder, and packages written in
// UTF-8 for readability and handed over in code page 1250.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_dir.h"
#include "package/dm_FF.h"
#include "package/dm_FF_database.h"
#include "package/globals.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/formats.h"
#include "util/text_file.h"

using ventor::test::TempDir;

class PackageTest : public ::testing::Test {
 protected:
  PackageTest() : savedFormats_(ventor::util::Formats()), savedPackageFormats_(ventor::util::PackageFormats()) {
    auto& g = ventor::package::Globals();
    g = ventor::package::ProgramState();
    g.tempPackageDir = dir_.path();
    ventor::util::Formats() = ventor::util::CzechFormats();
    ventor::util::PackageFormats() = ventor::util::CzechFormats();
    database_.RestartDatabase();
  }
  ~PackageTest() override {
    ventor::package::Globals().selTables.clear();
    ventor::util::Formats() = savedFormats_;
    ventor::util::PackageFormats() = savedPackageFormats_;
  }

  static std::vector<std::string> Cp(std::initializer_list<const char*> utf8Lines) {
    std::vector<std::string> out;
    for (const char* l : utf8Lines) out.push_back(ventor::util::Utf8ToCp1250(l));
    return out;
  }

  // The loader's steps for the parts that concern tables: structure blocks, links, data.
  void Load(const std::string& utf8Package) {
    std::vector<std::string> lines = ventor::util::SplitLines(ventor::util::Utf8ToCp1250(utf8Package));
    std::vector<std::string> block;
    std::string blockName, links;
    ventor::package::Globals().selTables.clear();
    pool_.ResetDatasets();
    auto flush = [&] {
      if (!block.empty()) pool_.AddPackageTable(block, blockName);
      block.clear();
    };
    bool inStructure = false;
    for (const std::string& line : lines) {
      std::string rest = line;
      std::string marker = ventor::util::UpperCaseAscii(ventor::util::ExtractBetween(rest, '[', ']', 0, 1));
      if (marker == "[DATAAREA]") break;
      if (!marker.empty()) inStructure = false;
      if (marker == "[MASTER]") links = rest;
      if (inStructure && !line.empty()) block.push_back(line);
      if (marker == "[STRUCTURETABLE]") {
        flush();
        inStructure = true;
        blockName = rest;
      }
    }
    flush();
    while (!links.empty()) {
      std::string link = ventor::util::CutToken(links, ",");
      std::string m = ventor::util::CutToken(link, "\x87"), d = ventor::util::CutToken(link, "\x87");
      std::string ix = ventor::util::CutToken(link, "\x87"), mf = ventor::util::CutToken(link, "\x87");
      pool_.LinkMasterDetail(m, d, ix, mf);
    }
    pool_.LoadDataArea(ventor::util::Views(lines), dir_.path());
    pool_.OpenDatasets(true);
  }

  // The load errors in UTF-8.
  static std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const auto& e : ventor::package::Globals().LoadErrors) out.push_back(ventor::util::Cp1250ToUtf8(e));
    return out;
  }

  TempDir dir_;
  ventor::util::FormatSettings savedFormats_, savedPackageFormats_;
  ventor::package::TdmFFdatabase database_;
  ventor::package::TdmFF pool_{database_};
};
