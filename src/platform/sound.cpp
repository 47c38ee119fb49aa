#include "platform/sound.h"

#include <QFile>
#include <QSoundEffect>
#include <QUrl>

namespace ventor::platform {

namespace {

// Only a RIFF WAVE file goes to the sound effect: Qt 6.4's sample cache hangs when an effect
// whose file could not be decoded (missing, or not a sound) is destroyed.
bool WaveFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(12);
  return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

}  // namespace

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent) {}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::PlayAsync(const std::string& file) {
  ++requests_;
  const QString path = QString::fromStdString(file);
  if (!effects_.count(path) && !WaveFile(path)) return;
  std::unique_ptr<QSoundEffect>& effect = effects_[path];
  if (!effect) {
    effect = std::make_unique<QSoundEffect>();
    effect->setSource(QUrl::fromLocalFile(path));
  }
  // A sound that is still loading starts as soon as it is loaded; one without a device
  // stays silent.
  effect->play();
}

}  // namespace ventor::platform
