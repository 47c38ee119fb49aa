#include "cli/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cli/options.h"

using ventor::cli::JsonQuote;
using ventor::cli::JsonWriter;

TEST(JsonWriter, NestedValuesIndented) {
  JsonWriter j;
  j.beginObject();
  j.key("a");
  j.integer(-5);
  j.key("b");
  j.beginArray();
  j.number(0.1);
  j.number(std::numeric_limits<double>::infinity());
  j.numberText("12.5");
  j.endArray();
  j.key("c");
  j.beginObject();
  j.endObject();
  j.key("d");
  j.beginArray();
  j.endArray();
  j.endObject();
  EXPECT_EQ(j.str(), "{\n  \"a\": -5,\n  \"b\": [\n    0.1,\n    null,\n    12.5\n  ],\n  \"c\": {},\n  \"d\": []\n}\n");
}

TEST(JsonWriter, StringsAreEscapedAndAlwaysValidUtf8) {
  EXPECT_EQ(JsonQuote("a\"b\\c\r\n\t\x01\x7f"), "\"a\\\"b\\\\c\\r\\n\\t\\u0001\\u007f\"");
  EXPECT_EQ(JsonQuote("Řádek"), "\"Řádek\"");
  // Stray bytes, overlong forms and surrogates become U+FFFD.
  EXPECT_EQ(JsonQuote("\xff\xc0\xaf\xed\xa0\x80x\xe2\x82"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                                                          "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"
                                                          "\xEF\xBF\xBD\xEF\xBF\xBD\"");
  EXPECT_EQ(JsonQuote("\xf0\x9f\x98\x80"), "\"\xf0\x9f\x98\x80\"");
}

TEST(Options, PasswordsAreHiddenInTheArgumentsOnceRead) {
  char a0[] = "ventorctl", a1[] = "convert", a2[] = "x.brex", a3[] = "--owner-password", a4[] = "tajne",
       a5[] = "--user-password=heslo", a6[] = "-j3";
  char* argv[] = {a0, a1, a2, a3, a4, a5, a6, nullptr};
  std::string error;
  const auto o = ventor::cli::ParseOptions(7, argv, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->ownerPassword, "tajne");
  EXPECT_EQ(o->userPassword, "heslo");
  EXPECT_EQ(o->jobs, 3);
  EXPECT_EQ(o->positional, std::vector<std::string>{"x.brex"});
  EXPECT_STREQ(a4, "xxxxx");
  EXPECT_STREQ(a5, "--user-password=xxxxx");
}

TEST(Options, Errors) {
  std::string error;
  char a0[] = "ventorctl", a1[] = "convert", a2[] = "-j", a3[] = "0";
  char* argv[] = {a0, a1, a2, a3, nullptr};
  EXPECT_FALSE(ventor::cli::ParseOptions(4, argv, error));
  EXPECT_FALSE(error.empty());
  char b2[] = "--bogus";
  char* argv2[] = {a0, a1, b2, nullptr};
  EXPECT_FALSE(ventor::cli::ParseOptions(3, argv2, error));
  char c2[] = "--list";
  char* argv3[] = {a0, a1, c2, nullptr};
  EXPECT_FALSE(ventor::cli::ParseOptions(3, argv3, error));
}
