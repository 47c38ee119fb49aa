// `qpdf --check` through qpdf's own library, for every PDF a test writes: the file opens,
// its cross-reference table, objects and streams are sound, every page's content streams
// parse, and qpdf has nothing to warn about (it repairs damaged files silently otherwise).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace ventor::test {

// qpdf's report when the check fails; empty when the file passes.
std::string QpdfCheck(const std::string& path, const std::string& password = {});

inline ::testing::AssertionResult IsSoundPdf(const std::string& path, const std::string& password = {}) {
  const std::string report = QpdfCheck(path, password);
  if (report.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << " fails qpdf --check:\n" << report;
}

}  // namespace ventor::test

#define EXPECT_SOUND_PDF(...) EXPECT_TRUE(::ventor::test::IsSoundPdf(__VA_ARGS__))
#define ASSERT_SOUND_PDF(...) ASSERT_TRUE(::ventor::test::IsSoundPdf(__VA_ARGS__))
