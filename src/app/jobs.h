// The jobs announced by the source programs in this run, and the window state that the job
// notices, the list of current jobs and the author's commands share. Everything runs on the
// user-interface thread; the first activation resets it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ventor::app {

// One announced job. The texts are code page 1250, as the notice carries them.
struct TExternalFile {
  std::string FileName;
  std::string Folder;
  std::string Note;
  // [0] false when made, [1] and [2] the notice's two flag bytes, [3] Listed: true when made;
  // only listed entries appear in the list of current jobs.
  std::array<uint8_t, 4> Flags{};
  bool Listed() const { return Flags[3] != 0; }
};

// Appended by the notices and never shortened during a run; an entry's position is its
// position in the list of current jobs.
inline std::vector<TExternalFile> ExternalFiles;
// FileName of the last notice that added an entry.
inline std::string LastAnnounced;
// The position of LastAnnounced in the list of current jobs once that list has found it.
inline int LastJobIndex = -1;
// An opening of an announced job waits or runs; the author's preview and design wait for it.
inline bool JobPending = false;
// The report designer is open: notices only list their jobs.
inline bool DesignerOpen = false;

inline void ResetJobState() {
  ExternalFiles.clear();
  LastAnnounced.clear();
  LastJobIndex = -1;
  JobPending = false;
  DesignerOpen = false;
}

}  // namespace ventor::app
