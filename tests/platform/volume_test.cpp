#include "platform/volume.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace ventor::platform;

namespace {

TEST(Volume, SerialTextShape) {
  const struct {
    uint32_t serial;
    std::string label;
    bool withLabel;
    std::string text;
  } cases[] = {
      {0x1ABC2DEF, "", false, "1ABC2DEF"},       {0x0ABC2DEF, "", false, "ABC2DEF"},
      {0x00000000, "", false, "0000000"},        {0xFFFF0001, "", false, "FFFF0001"},
      {0x1ABC2DEF, "SYSTEM", true, "1ABC2DEF - SYSTEM"}, {0x1ABC2DEF, "SYSTEM", false, "1ABC2DEF"},
      {0x1ABC2DEF, "", true, "1ABC2DEF"},
  };
  for (const auto& c : cases) EXPECT_EQ(VolumeIdText(c.serial, c.label, c.withLabel), c.text);
}

TEST(Volume, SerialFromTheMachineId) {
  EXPECT_EQ(SerialFromMachineId("00000001000000020000000400000008\n"), 0x0000000Fu);
  EXPECT_EQ(SerialFromMachineId("3d1219c7c4c5404aaa1f6d2a48adfda4"),
            0x3d1219c7u ^ 0xc4c5404au ^ 0xaa1f6d2au ^ 0x48adfda4u);
  EXPECT_EQ(SerialFromMachineId("3D1219C7C4C5404AAA1F6D2A48ADFDA4"), SerialFromMachineId("3d1219c7c4c5404aaa1f6d2a48adfda4"));
  for (const char* bad : {"", "\n", "uninitialized", "3d1219c7c4c5404aaa1f6d2a48adfda", "3d1219c7c4c5404aaa1f6d2a48adfdaz",
                          "3d1219c7c4c5404aaa1f6d2a48adfda44"})
    EXPECT_FALSE(SerialFromMachineId(bad)) << bad;
}

TEST(Volume, DriveCOfThisComputer) {
  std::string machineId;
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(path);
    machineId.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (SerialFromMachineId(machineId)) break;
  }
  const auto serial = SerialFromMachineId(machineId);
  if (!serial) GTEST_SKIP() << "this computer has no machine id";
  EXPECT_EQ(GetVolumeId('C', false), VolumeIdText(*serial, "", false));
  EXPECT_EQ(GetVolumeId('c', false), GetVolumeId('C', false));
  EXPECT_EQ(GetVolumeId('C', true).rfind(GetVolumeId('C', false), 0), 0u);
  EXPECT_EQ(GetVolumeId('D', false), "");
}

}  // namespace
