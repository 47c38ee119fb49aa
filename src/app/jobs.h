// The jobs the source programs announced during this run, shared by the job notices (which
// append them and open them) and the lists of the user page (which show and reopen them).
//
// Everything here lives on the user-interface thread for the whole run; nothing locks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ventor::app {

// One announced job. The texts are UTF-8 (a notice's code page 1250 converted on receipt), so
// Folder + FileName is the path the loader opens.
struct TExternalFile {
  std::string FileName;
  std::string Folder;  // ends with '/'
  std::string Note;    // shown in braces behind the name in the list of current jobs
  // Flags[0] 0 when made; Flags[1] and Flags[2] the notice's two flag bytes, kept but not
  // acted on; Flags[3] (Listed) 1 when made: only listed entries show in the list.
  std::array<uint8_t, 4> Flags{0, 0, 0, 1};
  bool Listed() const { return Flags[3] != 0; }
};

struct JobState {
  // Appended by the notices, never shortened or changed during a run; an entry's position is
  // its position in the list of current jobs.
  std::vector<TExternalFile> ExternalFiles;
  // FileName of the last notice that added an entry; the lists select its item.
  std::string LastAnnounced;
  // The row of LastAnnounced in the list of current jobs once that list has found it; -1
  // until then. While it is -1 the package list keeps its own selection.
  int LastJobIndex = -1;
  // A deferred opening has been posted and has not run yet.
  bool JobPending = false;
  // The author's report designer is open: jobs are only listed.
  bool DesignerOpen = false;
};

// The one instance of the run; reset at the window's first activation.
JobState& Jobs();

}  // namespace ventor::app
