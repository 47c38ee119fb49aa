#include "util/U_SysInfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace ventor::util;

TEST(SystemName, PrettyNameFirstThenNameAndVersion) {
  EXPECT_EQ(SystemNameFromOsRelease("NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\n"
                                    "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
            "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(SystemNameFromOsRelease("NAME='Fedora Linux'\r\nVERSION=39\r\n"), "Fedora Linux 39");
  EXPECT_EQ(SystemNameFromOsRelease("NAME=Alpine\n"), "Alpine");
  EXPECT_EQ(SystemNameFromOsRelease("PRETTY_NAME=\"Say \\\"hi\\\"\"\n"), "Say \"hi\"");
  // A system that names itself nowhere is unknown, not invented.
  EXPECT_EQ(SystemNameFromOsRelease(""), "?");
  EXPECT_EQ(SystemNameFromOsRelease("garbage\n=\n#PRETTY_NAME=x\n"), "?");
}

TEST(SystemName, RunningSystemHasAName) { EXPECT_FALSE(GetWindowsName().empty()); }

TEST(Processor, ModelOfX86AndArm) {
  EXPECT_EQ(ProcessorModelFromCpuInfo("processor\t: 0\nvendor_id\t: GenuineIntel\n"
                                      "model name\t: Intel(R) Core(TM) i5 CPU\nprocessor\t: 1\n"
                                      "model name\t: Intel(R) Core(TM) i5 CPU\n"),
            "Intel(R) Core(TM) i5 CPU");
  EXPECT_EQ(ProcessorModelFromCpuInfo("processor : 0\nBogoMIPS : 108.00\nModel : Raspberry Pi 4 Model B\n"),
            "Raspberry Pi 4 Model B");
  EXPECT_EQ(ProcessorModelFromCpuInfo("processor : 0\n"), "");
}

TEST(Memory, LoadAndFiguresFromMemInfo) {
  MemoryStatus s;
  ASSERT_TRUE(MemoryStatusFromMemInfo("MemTotal:        1000 kB\nMemFree:          100 kB\n"
                                      "MemAvailable:     250 kB\nSwapTotal:        512 kB\nSwapFree: 500 kB\n",
                                      s));
  EXPECT_EQ(s.totalPhys, 1024000u);
  EXPECT_EQ(s.availPhys, 256000u);
  EXPECT_EQ(s.memoryLoad, 75u);
  EXPECT_EQ(s.totalPageFile, 512u * 1024);
  EXPECT_EQ(s.availPageFile, 500u * 1024);
}

TEST(Memory, IncompleteMemInfoLeavesTheRecord) {
  MemoryStatus s;
  s.totalPhys = 7;
  // An old kernel without MemAvailable, a damaged file, a total of 0.
  for (const char* text : {"MemTotal: 1000 kB\nMemFree: 10 kB\n", "MemTotal: x kB\nMemAvailable: 5 kB\n",
                           "MemTotal: 0 kB\nMemAvailable: 0 kB\n", ""}) {
    EXPECT_FALSE(MemoryStatusFromMemInfo(text, s)) << text;
    EXPECT_EQ(s.totalPhys, 7u);
  }
}

TEST(Memory, RunningSystemGivesFreeMemory) {
  const auto free = FreePhysicalMemory();
  ASSERT_TRUE(free.has_value());
  EXPECT_GT(*free, 0u);
  EXPECT_LE(GetMemoryLoad(), 100u);
}

TEST(Administrator, RootAndTheSudoGroups) {
  for (const char* g : {"sudo", "wheel", "admin"}) EXPECT_TRUE(IsAdministratorGroup(g)) << g;
  for (const char* g : {"users", "adm", "sudoers", ""}) EXPECT_FALSE(IsAdministratorGroup(g)) << g;
  if (::geteuid() == 0) {
    EXPECT_TRUE(IsAdministrator());
  }
}

TEST(Disk, SpaceAndMountOfAFolder) {
  const auto space = GetDiskSpace("/");
  ASSERT_TRUE(space.has_value());
  EXPECT_GT(space->size, 0u);
  EXPECT_LE(space->free, space->size);
  EXPECT_FALSE(GetDiskSpace("/no/such/folder").has_value());
  EXPECT_FALSE(MountOf("/").mountPoint.empty());
}

TEST(Disk, LongestMountPointHoldsTheFolder) {
  const std::string info =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "30 22 0:40 / /home rw shared:2 - ext4 /dev/sda2 rw\n"
      "31 22 0:41 / /mnt/office\\040share rw - cifs //server/office rw\n"
      "32 22 0:42 / /homework rw - tmpfs tmpfs rw\n"
      "damaged line\n";
  EXPECT_EQ(MountFromMountInfo(info, "/home/anna/ventor").source, "/dev/sda2");
  EXPECT_EQ(MountFromMountInfo(info, "/home").mountPoint, "/home");
  EXPECT_EQ(MountFromMountInfo(info, "/opt/ventor").source, "/dev/sda1");
  const MountInfo share = MountFromMountInfo(info, "/mnt/office share/ventor");
  EXPECT_EQ(share.source, "//server/office");
  EXPECT_EQ(share.mountPoint, "/mnt/office share");
  EXPECT_EQ(MountFromMountInfo("", "/x").source, "");
}

TEST(FontSize, CzechDescriptionOfTheResolution) {
  EXPECT_EQ(GetFontSizeText(96), "normální velikost (96 dpi)");
  EXPECT_EQ(GetFontSizeText(120), "125% normální velikosti (120 dpi)");
  EXPECT_EQ(GetFontSizeText(144), "vlastní velikost (144 dpi)");
}
