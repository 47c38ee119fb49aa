// The two lists of the user page without a window: the package list (the stored packages of
// the package folder, filtered by type and age, sorted in one of four orders) and the list of
// current jobs (the jobs announced during this run); their captions, the items they show, the
// item they select; and the details of a report definition that the author's page shows.
//
// Of a package the list needs its date and the first line of its file, which names the
// program that sent it ("[EXTPROGRAM]DAVoda"). Only the first line is read, at most
// kFirstLineLimit bytes, once per package, so that a folder of thousands of packages of
// several megabytes lists at once. Texts the window shows are UTF-8; texts of the menu files
// and of packages are code page 1250; file names are the bytes the folder gives.
#pragma once

#include <QLocale>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/jobs.h"
#include "package/globals.h"

namespace ventor::app {

// What the list of the user page shows.
enum class ListMode { Nothing = 0, Jobs = 1, Packages = 2 };

// The sort orders of the package list, as the radio group of the preview-settings dialog
// numbers them.
enum SortOrder : int { kSortName = 0, kSortDateName = 1, kSortSourceName = 2, kSortSourceDateName = 3 };

// The extension of packages; "*.brex" also finds X.BREX.
inline constexpr const char* kPackageExtension = "brex";
// How much of a package's first line is read.
inline constexpr size_t kFirstLineLimit = 4096;
// The source of a package whose first line names none; sorts after the real ones.
inline constexpr const char* kNoSource = "ZZZ";

// The start of a package file: its modification date and its first line.
struct PackageHead {
  int date = 0;           // local date as yyyymmdd
  bool hasLine = false;   // the file is not empty
  std::string firstLine;  // code page 1250, without its line end, at most kFirstLineLimit bytes
};
// Reads the head of path (a link is followed); nothing when it is no regular file (a folder,
// a pipe, a device, a dangling link) or cannot be opened or read. Never blocks on what is not
// a file.
std::optional<PackageHead> ReadPackageHead(const std::string& path);
// A file time (seconds since 1970) as the local date yyyymmdd.
int LocalCompactDate(int64_t unixSeconds);

// The program named by a package's first line ("[EXTPROGRAM]DAVoda" gives DAVoda: the line
// without its first bracketed piece, when that piece is the EXTPROGRAM marker in any letter
// case); kNoSource otherwise. Code page 1250.
std::string PackageSource(const std::string& firstLine, bool hasLine);

// The date bounds of the date filter, yyyymmdd: today back to today, yesterday (2), two days
// ago (3), six days ago (7) or thirteen days ago (14); nothing for 0 (every date passes).
struct DateBounds {
  int low = 0, high = 0;
};
std::optional<DateBounds> DateFilterBounds(int viewSeznamDate, int32_t today);
// A day number (util::Today()) as yyyymmdd.
int CompactDate(int32_t days);

// What the package list is asked for.
struct ListRequest {
  std::string folder;  // the package folder, ending with '/'
  int viewSeznam = 0;  // type filter: 0 all, 1 to 9 the type with that number, others none
  int viewSeznamDate = 0;
  std::string match;  // the type's match text (code page 1250); empty matches nothing
  int sortOrder = kSortDateName;
  int32_t today = 0;  // util::Today()
  QLocale locale;     // whose collation sorts the list, without regard to letter case
};

// One listed package.
struct PackageEntry {
  std::string fileName;  // as the folder gives it
  std::string name;      // the name as shown (UTF-8)
  std::string source;    // UTF-8
  std::string date;      // yyyy.mm.dd
  std::string text;      // the item as shown: name + " {" + source + "}" + TAB + date
};

// Progress of a listing running in another thread: the number of entries found (-1 until the
// folder is read) and of those looked at; cancel stops the listing early.
struct ListProgress {
  std::atomic<int> total{-1};
  std::atomic<int> done{0};
  std::atomic<bool> cancel{false};
};

// The package list: every entry of the folder matching *.brex that is a readable file and
// passes the filters, in the sorted order. Entries that are no file or cannot be read are
// passed over; a folder that cannot be read gives an empty list.
std::vector<PackageEntry> ListPackages(const ListRequest& request, ListProgress* progress = nullptr);

// The item text a sort order sorts by: the shown item with the order's key in front.
std::string SortText(const PackageEntry& entry, int sortOrder);

// The package file name of an item text: the text before the first TAB, and of that the text
// before the first " {".
std::string ItemFileName(const std::string& text);

// The row to select in a refilled package list: the previous row (the last one when the list
// became shorter, 0 when there was none); after a job was shown, the package of the last
// announced job: the item of that very file name, else the first item containing it. -1 for
// an empty list.
int PackageSelection(const std::vector<PackageEntry>& entries, int previous, const JobState& jobs);

// One row of the list of current jobs: the entry of ExternalFiles it shows and its text,
// FileName with "  {" + Note + "}" when the note is not empty.
struct JobRow {
  size_t entry = 0;
  std::string text;
};
std::vector<JobRow> JobRows(const std::vector<TExternalFile>& files);
// The row to select in the list of current jobs: the last announced job's row (the row of
// the last entry of that file name, else the first row containing it), else 0.
int JobSelection(const std::vector<JobRow>& rows, const JobState& jobs);

// The caption of the package list, "Seznam: všechny soubory, bez rozlišení data"; typeName
// is the type's name from the menu file (code page 1250). UTF-8.
std::string ListCaption(int viewSeznam, int viewSeznamDate, const std::string& typeName);

// The texts of the type filters 1 to 9 (code page 1250, empty when missing): the caption of
// the menu item (menu.src, "AllCaption"), the type's name in the list caption ("Caption"),
// and the text its packages carry in their first line ("provateCaption" of the author's menu
// file, or of menu_create.src while the author has chosen none).
std::string TypeItemCaption(const std::string& resourceDir, int type);
std::string TypeName(const std::string& resourceDir, int type);
std::string TypeMatch(const std::string& resourceDir, const std::string& menuFileName, int type);

// The details of a report definition as the author's page shows them (UTF-8).
struct DefinitionLabels {
  std::string table;      // table names, "," and "*" shown as ", "; cut to 70 characters + " ...>"
  std::string tableHint;  // the whole table text when it was cut, else empty
  std::string master;     // master links, "," shown as " -- " and "‡" as ", "
  std::string save;
  std::string note;
  std::string fileSize;  // "12 345 Byte" with the user's thousands separator; "?" for 0
};
inline constexpr size_t kTableLabelLimit = 70;
// With prepare, the table names and links are shown in lower case, as they are prepared.
DefinitionLabels DefinitionDisplay(const package::TSelArray& definition, bool prepare, int64_t templateSize);

}  // namespace ventor::app
