// Sounds the program plays from files of its resource folder ("wait.wav", "glass.wav"),
// without waiting for them to end. Where the computer has no sound (no device, no sound
// server, a file that is not a sound) nothing is heard and nothing is reported: a sound only
// accompanies what the window already shows.
#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <string>

class QSoundEffect;

namespace ventor::platform {

class SoundPlayer : public QObject {
  Q_OBJECT

 public:
  explicit SoundPlayer(QObject* parent = nullptr);
  ~SoundPlayer() override;

  // Starts the sound of the file (a path, UTF-8) and returns at once. A file played again is
  // loaded once; a sound still playing starts over.
  void PlayAsync(const std::string& file);
  // How many sounds were asked for; the tests look at it.
  int requests() const { return requests_; }

 private:
  std::map<QString, std::unique_ptr<QSoundEffect>> effects_;
  int requests_ = 0;
};

}  // namespace ventor::platform
