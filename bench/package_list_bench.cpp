// The package list over a big package folder: 10,000 packages of 2 MB each (sparse files, so
// that the folder takes no disk space), of mixed sources, dated over a month; the type filter
// on (the packages of DAVoda) and the sort order by source, date and name.
//
//   ventor_bench_package_list [PACKAGES] [RUNS]
//
// Prints the median time of the listing alone (ListPackages), of the command in the main
// window from the click to the filled list (offscreen), how often the progress bar moved
// and was painted meanwhile, and, for comparison, what reading each package whole would
// cost. The page cache is warm after the first run, as it is for a clerk who lists twice.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <QApplication>
#include <QEvent>
#include <QListWidget>
#include <QProgressBar>
#include <QSignalSpy>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/About.h"
#include "app/Form_SetVentor.h"
#include "app/hlavni.h"
#include "app/package_list.h"
#include "package/dm_FF_database.h"
#include "package/folders.h"
#include "package/globals.h"
#include "platform/locale.h"
#include "resources/presenter.h"
#include "util/U_Registry.h"
#include "util/datetime.h"
#include "util/text_file.h"

using namespace ventor;
using Clock = std::chrono::steady_clock;

namespace {

constexpr off_t kPackageSize = 2 * 1024 * 1024;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Counts how often the progress bar takes a new value and is painted.
class ProgressWatch : public QObject {
 public:
  explicit ProgressWatch(QProgressBar* bar) {
    bar->installEventFilter(this);
    connect(bar, &QProgressBar::valueChanged, this, [this](int v) {
      ++changes;
      last = v;
    });
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
  int changes = 0, paints = 0, last = 0;
};

// Answers every box at once: the benchmark shows nothing.
class SilentMessages : public resources::MessagePresenter {
 public:
  int ShowBox(const std::string& caption, const std::string& text, unsigned) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return resources::IDOK;
  }
};

void MakeFolder(const std::string& brex, int packages) {
  const char* sources[] = {"[EXTPROGRAM]DAVoda", "[EXTPROGRAM]ZUZire", "[TableName]HLAVICKA,POLOZKY",
                           "[EXTPROGRAM]Pokladna"};
  const time_t now = std::time(nullptr);
  for (int i = 0; i < packages; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%s_%05d.brex", i % 3 ? "faktura" : "dodaci_list", i);
    const std::string path = brex + name;
    const std::string head = std::string(sources[i % 4]) + "\r\n[TableName]HLAVICKA,POLOZKY\r\n";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, head.data(), head.size()) != static_cast<ssize_t>(head.size()) ||
        ::ftruncate(fd, kPackageSize) != 0) {
      std::perror(path.c_str());
      std::exit(1);
    }
    ::close(fd);
    const time_t when = now - static_cast<time_t>((i * 7919) % 30) * 86400;  // over a month
    const utimbuf times{when, when};
    ::utime(path.c_str(), &times);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int packages = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  char tmpl[] = "/tmp/ventor-bench-list-XXXXXX";
  if (!::mkdtemp(tmpl)) return 1;
  const std::string home = std::string(tmpl) + "/";
  qputenv("VENTOR_REGISTRY_DIR", (home + "registry").c_str());
  util::ForceDirectories(home + "SOURCEVENTOR");
  util::ForceDirectories(home + "brex");
  for (const char* file : {"menu.src", "menu_create.src", "message.src"})
    std::filesystem::copy_file(std::string(VENTOR_SOURCE_DIR) + "/home/SOURCEVENTOR/" + file,
                               home + "SOURCEVENTOR/" + file);
  const auto made = Clock::now();
  MakeFolder(home + "brex/", packages);
  std::printf("%d packages of %lld bytes made in %.0f ms\n", packages, static_cast<long long>(kPackageSize),
              Ms(Clock::now() - made));

  QApplication qapp(argc, argv);
  const QLocale locale = platform::InitLocale("cs_CZ");
  SilentMessages silent;
  resources::SetMessagePresenter(&silent);

  // The listing alone, as the window's worker runs it.
  app::ListRequest request;
  request.folder = home + "brex/";
  request.viewSeznam = 1;
  request.match = app::TypeMatch(home + "SOURCEVENTOR/", "", 1);
  request.sortOrder = app::kSortSourceDateName;
  request.today = util::Today();
  request.locale = locale;
  std::vector<double> alone;
  size_t listed = 0;
  for (int r = 0; r < runs; ++r) {
    const auto start = Clock::now();
    listed = app::ListPackages(request).size();
    alone.push_back(Ms(Clock::now() - start));
  }
  std::printf("ListPackages: %zu of %d listed, median %.1f ms (runs %d)\n", listed, packages, Median(alone), runs);

  // The command in the window: the type filter of DAVoda, the sort order 3.
  package::TdmFFdatabase database;
  app::StartContext context;
  context.layout = package::FolderLayoutFor(home);
  context.database = &database;
  auto window = std::make_unique<app::TFormVentor>(context);
  app::TFormAbout about;
  app::TFormSetVentor settings;
  window->SetDialogs(&about, &settings);
  QSignalSpy activated(window.get(), &app::TFormVentor::activatedFirst);
  window->show();
  if (!activated.wait(5000)) return 1;
  settings.SetSortIndex(app::kSortSourceDateName);
  ProgressWatch watch(window->ProgressBarUser);
  // The packages of DAVoda (the task's case), then every package without the type filter.
  for (int type : {1, 0}) {
    window->ViewSeznam = type;
    watch.changes = watch.paints = 0;
    std::vector<double> command;
    for (int r = 0; r < runs; ++r) {
      const auto start = Clock::now();
      window->mmOpenClick();
      command.push_back(Ms(Clock::now() - start));
    }
    std::printf("mmOpenClick, type filter %d, to the filled list: %d items, median %.1f ms (aim < 500 ms)\n", type,
                window->ZListBoxOpen->count(), Median(command));
    std::printf("  progress bar: %.1f new values and %.1f paints a listing, last value %d of %d\n",
                static_cast<double>(watch.changes) / runs, static_cast<double>(watch.paints) / runs, watch.last,
                packages);
  }

  // For comparison: every package read whole once (the list would read each up to three times).
  const int sample = std::min(packages, 500);
  const auto start = Clock::now();
  size_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(home + "brex")) {
    if (static_cast<int>(bytes / kPackageSize) >= sample) break;
    bytes += util::ReadFileBytes(entry.path().string()).size();
  }
  const double whole = Ms(Clock::now() - start);
  std::printf("reading whole packages: %.0f ms for %d, so about %.1f s for %d\n", whole, sample,
              whole * packages / sample / 1000, packages);

  window.reset();
  std::filesystem::remove_all(home);
  return 0;
}
