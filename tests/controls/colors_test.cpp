#include "controls/colors.h"

#include <gtest/gtest.h>

using namespace ventor::controls;

namespace {

TEST(VclColor, PlainAndSystemColours) {
  QPalette p;
  p.setColor(QPalette::Button, QColor(1, 2, 3));
  p.setColor(QPalette::Base, QColor(4, 5, 6));
  EXPECT_EQ(VclColor(0x99FFFF, p), QColor(255, 255, 153));
  EXPECT_EQ(VclColor(0x99CCFF, p), QColor(255, 204, 153));
  EXPECT_EQ(VclColor(vcl::clNavy, p), QColor(0, 0, 128));
  EXPECT_EQ(VclColor(vcl::clBtnFace, p), QColor(1, 2, 3));
  EXPECT_EQ(VclColor(vcl::clWindow, p), QColor(4, 5, 6));
}

TEST(VclColor, FromText) {
  const struct {
    const char* text;
    std::optional<TColor> color;
  } cases[] = {
      {"clRed", vcl::clRed},
      {"CLRED", vcl::clRed},
      {"clBtnFace", vcl::clBtnFace},
      {"255", 255},
      {"$0000FF", 255},
      {"0x00FF00", vcl::clLime},
      {"13434879", 13434879},
      {"-16777201", vcl::clBtnFace},
      {"", std::nullopt},
      {"red", std::nullopt},
      {"12a", std::nullopt},
      {"$", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(VclColorFromText(c.text), c.color) << c.text;
}

}  // namespace
