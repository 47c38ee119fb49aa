#include "platform/sound.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "temp_dir.h"

using ventor::platform::SoundPlayer;

namespace {

// A short silent PCM sound: 8 kHz, 8 bits, mono, 800 samples.
std::string SilentWav() {
  auto le = [](uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
  };
  const uint32_t samples = 800;
  return "RIFF" + le(36 + samples, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) + le(8000, 4) +
         le(1, 2) + le(8, 2) + "data" + le(samples, 4) + std::string(samples, '\x80');
}

// Whatever the computer's sound: playing returns at once and reports nothing, also for a
// file that is no sound or is missing.
TEST(SoundPlayer, PlaysWithoutWaitingAndWithoutASoundDevice) {
  static int argc = 1;
  static char name[] = "platform_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  ventor::test::TempDir dir;
  const std::string wav = dir.Write("wait.wav", SilentWav());
  const std::string bad = dir.Write("bad.wav", "not a sound");
  SoundPlayer player;
  player.PlayAsync(wav);
  player.PlayAsync(wav);
  player.PlayAsync(bad);
  player.PlayAsync(dir / "missing.wav");
  QTest::qWait(50);
  EXPECT_EQ(player.requests(), 4);
}

}  // namespace
