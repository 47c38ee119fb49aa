// Removing old packages from the package folder, and the tables and templates of loaded
// packages from the temporary package folder, without a window.
//
// Nothing is removed outside those two folders: a name is taken only as a plain name inside
// the folder (no '/', not "." or ".."), folders and other special entries stay, and a link
// is removed (the link alone) only when it points into the folder. A package whose file the
// user may not write is kept, as a read-only file is kept by a plain delete; the temporary
// files go all the same.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ventor::app {

// The values of the deletion menu ("DeleteFile" of menu.src) that act.
enum DeleteChoice : int {
  kDeleteNothing = 0,
  kDeleteUpToYesterday = 1,  // every package of yesterday or earlier
  kDeleteUpTo2DaysAgo = 2,   // of the day before yesterday or earlier
  kDeleteUpTo6DaysAgo = 3,   // of six days ago or earlier
  kDeleteSelected = 98,      // the package selected in the list
  kDeleteAll = 99,           // every package
  kDeleteTemporary = 100,    // every "*.fr3" and "*.FF2" of the temporary package folder
};

enum class DeleteResult { Deleted, Missing, ReadOnly, Refused, Failed };
// Deletes folder + name as described above; force removes a read-only file too.
DeleteResult DeleteInFolder(const std::string& folder, const std::string& name, bool force);

// The newest date (yyyymmdd) that the values 1, 2, 3 and 99 remove; nothing for the others.
std::optional<int> DeleteBound(int choice, int32_t today);

struct DeleteCount {
  int deleted = 0;
  int kept = 0;  // matching entries that stay (read-only, refused, failed)
};
// Deletes every package of the folder (*.brex, a link's date being its target's) dated bound
// or earlier.
DeleteCount DeletePackagesUpTo(const std::string& packageDir, int bound);
// Deletes every "*.fr3" and then every "*.FF2" of the temporary package folder, read-only ones
// included.
DeleteCount DeleteTemporaryFiles(const std::string& tempDir);

// The words for the chosen item of the deletion menu in the question "DeleteFileDateAsk":
// the item's return text (the words the menu file gives for the question) up to the first
// "‡", else the button's caption. Code page 1250.
std::string DeleteChoiceWords(const std::string& menuItems, int button, const std::string& returnText);

}  // namespace ventor::app
