#include "app/package_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCollator>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <numeric>

#include "app/startup.h"
#include "resources/menu_file.h"
#include "util/U_Dir.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/datetime.h"
#include "util/formats.h"

namespace ventor::app {

namespace {

// Closes a file descriptor on every path.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A text of the folder or of a package as the list shows it: UTF-8 as it stands, anything
// else read as code page 1250; control characters (a TAB in a name would open a column of its
// own) shown as blanks.
std::string Shown(const std::string& bytes, bool cp1250) {
  std::string text = !cp1250 && util::IsValidUtf8(bytes) ? bytes : util::Cp1250ToUtf8(bytes);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = ' ';
  return text;
}

int CompactOf(const util::CivilDate& d) { return d.year * 10000 + d.month * 100 + d.day; }

std::string Dotted(int compact) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", compact / 10000, compact / 100 % 100, compact % 100);
  return buf;
}

}  // namespace

int CompactDate(int32_t days) { return CompactOf(util::DecodeDate(days)); }

std::optional<PackageHead> ReadPackageHead(const std::string& path) {
  // Not blocking: a pipe named *.brex must not stop the list.
  const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  PackageHead head;
  head.date = LocalCompactDate(st.st_mtime);
  char buf[kFirstLineLimit];
  size_t got = 0;
  size_t end = std::string::npos;
  while (got < sizeof buf && end == std::string::npos) {
    const ssize_t n = ::read(fd.get(), buf + got, sizeof buf - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    for (size_t i = got; i < got + static_cast<size_t>(n) && end == std::string::npos; ++i)
      if (buf[i] == '\r' || buf[i] == '\n') end = i;
    got += static_cast<size_t>(n);
  }
  head.hasLine = got > 0;
  head.firstLine.assign(buf, end == std::string::npos ? got : end);
  return head;
}

int LocalCompactDate(int64_t unixSeconds) {
  const time_t t = static_cast<time_t>(unixSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

std::string PackageSource(const std::string& firstLine, bool hasLine) {
  if (!hasLine) return kNoSource;
  std::string rest = firstLine;
  const std::string marker = util::ExtractBetween(rest, '[', ']', 0, 1);
  return util::UpperCaseCp1250(marker).find("[EXTPROGRAM]") != std::string::npos ? rest : std::string(kNoSource);
}

std::optional<DateBounds> DateFilterBounds(int viewSeznamDate, int32_t today) {
  if (viewSeznamDate == 0) return std::nullopt;
  int back = 0;
  switch (viewSeznamDate) {
    case 2: back = 1; break;
    case 3: back = 2; break;
    case 7: back = 6; break;
    case 14: back = 13; break;
    default: break;
  }
  return DateBounds{CompactDate(today - back), CompactDate(today)};
}

std::string SortText(const PackageEntry& e, int sortOrder) {
  const std::string named = e.name + " {" + e.source + "}";
  switch (sortOrder) {
    case kSortDateName: return e.date + "\t" + named;
    case kSortSourceName: return e.source + "\t" + named + "\t" + e.date;
    case kSortSourceDateName: return e.source + "\t" + e.date + "\t" + named;
    default: return named + "\t" + e.date;
  }
}

std::vector<PackageEntry> ListPackages(const ListRequest& r, ListProgress* progress) {
  std::vector<std::string> names;
  util::TSearchRec rec;
  for (int found = util::FindFirst(r.folder + "*." + kPackageExtension, util::faAnyFile, rec); found == 0;
       found = util::FindNext(rec))
    names.push_back(rec.Name);
  util::FindClose(rec);
  if (progress) progress->total = static_cast<int>(names.size());

  const std::optional<DateBounds> bounds = DateFilterBounds(r.viewSeznamDate, r.today);
  const bool typed = r.viewSeznam != 0;
  const bool anyType = r.viewSeznam >= 0 && r.viewSeznam <= 9;
  std::vector<PackageEntry> entries;
  for (const std::string& name : names) {
    if (progress) {
      if (progress->cancel) return {};
      ++progress->done;
    }
    if (!anyType) continue;
    const std::optional<PackageHead> head = ReadPackageHead(r.folder + name);
    if (!head) continue;  // no file, or one that cannot be read: passed over, the rest is listed
    if (bounds && (head->date < bounds->low || head->date > bounds->high)) continue;
    if (typed && (!head->hasLine || r.match.empty() || head->firstLine.find(r.match) == std::string::npos)) continue;
    PackageEntry e;
    e.fileName = name;
    e.name = Shown(name, false);
    e.source = Shown(PackageSource(head->firstLine, head->hasLine), true);
    e.date = Dotted(head->date);
    e.text = e.name + " {" + e.source + "}\t" + e.date;
    entries.push_back(std::move(e));
  }

  // Sorted by the whole sort text without regard to letter case, in the user's collation;
  // texts that differ only in case keep one order all the same.
  QCollator collator(r.locale);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<QString> texts;
  std::vector<QCollatorSortKey> keys;
  texts.reserve(entries.size());
  keys.reserve(entries.size());
  for (const PackageEntry& e : entries) {
    texts.push_back(QString::fromStdString(SortText(e, r.sortOrder)));
    keys.push_back(collator.sortKey(texts.back()));
  }
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (const int c = keys[a].compare(keys[b]); c != 0) return c < 0;
    if (const int c = texts[a].compare(texts[b]); c != 0) return c < 0;
    return entries[a].fileName < entries[b].fileName;
  });
  std::vector<PackageEntry> sorted;
  sorted.reserve(entries.size());
  for (size_t i : order) sorted.push_back(std::move(entries[i]));
  return sorted;
}

std::string ItemFileName(const std::string& text) {
  std::string name = text.substr(0, text.find('\t'));
  return name.substr(0, name.find(" {"));
}

int PackageSelection(const std::vector<PackageEntry>& entries, int previous, const JobState& jobs) {
  if (entries.empty()) return -1;
  const int last = static_cast<int>(entries.size()) - 1;
  const int index = std::clamp(previous, 0, last);
  if (jobs.LastJobIndex == -1 || jobs.LastAnnounced.empty()) return index;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].fileName == jobs.LastAnnounced) return static_cast<int>(i);
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].text.find(jobs.LastAnnounced) != std::string::npos) return static_cast<int>(i);
  return index;
}

std::vector<JobRow> JobRows(const std::vector<TExternalFile>& files) {
  std::vector<JobRow> rows;
  for (size_t i = 0; i < files.size(); ++i) {
    const TExternalFile& f = files[i];
    if (!f.Listed()) continue;
    rows.push_back({i, f.Note.empty() ? f.FileName : f.FileName + "  {" + f.Note + "}"});
  }
  return rows;
}

int JobSelection(const std::vector<JobRow>& rows, const JobState& jobs) {
  if (rows.empty()) return -1;
  if (jobs.LastAnnounced.empty()) return 0;
  for (size_t i = rows.size(); i-- > 0;)
    if (jobs.ExternalFiles[rows[i].entry].FileName == jobs.LastAnnounced) return static_cast<int>(i);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].text.find(jobs.LastAnnounced) != std::string::npos) return static_cast<int>(i);
  return 0;
}

std::string ListCaption(int viewSeznam, int viewSeznamDate, const std::string& typeName) {
  std::string caption = "Seznam: ";
  if (viewSeznam == 0)
    caption += "všechny soubory, ";
  else if (viewSeznam >= 1 && viewSeznam <= 9)
    caption += util::Cp1250ToUtf8(typeName) + ", ";
  switch (viewSeznamDate) {
    case 0: caption += "bez rozlišení data"; break;
    case 1: caption += "pouze z dnešního dne"; break;
    case 2: caption += "z minulého dne"; break;
    case 3: caption += "2 dny staré"; break;
    case 7: caption += "týden staré"; break;
    case 14: caption += "14 dní staré"; break;
    default: break;
  }
  return caption;
}

std::string TypeItemCaption(const std::string& resourceDir, int type) {
  return resources::FindMenuLine("AllCaption", type, resourceDir + "menu.src");
}

std::string TypeName(const std::string& resourceDir, int type) {
  return resources::FindMenuLine("Caption", type, resourceDir + "menu.src");
}

std::string TypeMatch(const std::string& resourceDir, const std::string& menuFileName, int type) {
  // Until the author chooses a menu file, the one of the source programs' catalogues: a
  // clerk's type filter then finds the packages of that program too.
  const std::string file = resourceDir + (menuFileName.empty() ? std::string("menu_create.src") : menuFileName);
  return resources::FindMenuLine("provateCaption", type, file);
}

DefinitionLabels DefinitionDisplay(const package::TSelArray& d, bool prepare, int64_t templateSize) {
  const std::string tables = prepare ? util::LowerCaseCp1250(d.tableNames) : d.tableNames;
  const std::string links = prepare ? util::LowerCaseCp1250(d.master) : d.master;
  DefinitionLabels labels;
  std::string table;
  for (char c : tables) {
    if (c == ',' || c == '*')
      table += ", ";
    else
      table += c;
  }
  if (table.size() > kTableLabelLimit) {
    labels.tableHint = util::Cp1250ToUtf8(table);
    table = table.substr(0, kTableLabelLimit) + " ...>";
  }
  labels.table = util::Cp1250ToUtf8(table);
  std::string master;
  for (char c : links) {
    if (c == ',')
      master += " -- ";
    else if (c == util::kFieldSep)
      master += ", ";
    else
      master += c;
  }
  labels.master = util::Cp1250ToUtf8(master);
  labels.save = util::Cp1250ToUtf8(d.saveName);
  labels.note = util::Cp1250ToUtf8(d.note);
  const std::string separator = util::Cp1250ToUtf8(std::string(1, util::Formats().thousandSeparator));
  labels.fileSize = templateSize > 0 ? GroupDigits(static_cast<uint64_t>(templateSize), separator) + " Byte" : "?";
  return labels;
}

}  // namespace ventor::app
