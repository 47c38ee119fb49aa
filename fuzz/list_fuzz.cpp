// List files of any bytes, with and without passwords, converted as the batch conversion
// converts them. The first line is the output subfolder (a job notice names it), the rest the
// list. Whatever the names and passwords, nothing is written outside the program folder, and
// a conversion never counts more PDFs than packages it tried.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "package/convert.h"
#include "package_home.h"

using namespace ventor;
namespace fs = std::filesystem;

namespace {

class QuietView : public package::ConversionView {
 public:
  void ShowInfo(const std::string&) override {}
  void HideInfo() override {}
  void ShowProgress(int) override {}
  void StepProgress() override {}
  void HideProgress() override {}
};

std::set<fs::path> Tree(const fs::path& dir) {
  std::set<fs::path> paths;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    paths.insert(it->path());
  return paths;
}

// A folder's path without a trailing separator.
fs::path Folder(const std::string& path) {
  const fs::path p = fs::path(path).lexically_normal();
  return p.has_filename() ? p : p.parent_path();
}

struct ListHome {
  ListHome() {
    const std::string demo = util::ReadFileBytes(std::string(VENTOR_SOURCE_DIR) + "/home/brex/priklad.brex");
    h.home.Write("brex/a.brex", demo);
    h.home.Write("brex/b c.brex", demo);
    outside = Folder(h.home.path()).parent_path();
    before = Tree(outside);
  }
  fuzz::PackageHome h;
  QuietView view;
  fs::path outside;
  std::set<fs::path> before;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* l = new ListHome;  // lives to the end: the tables must not close after the library
  if (size == 0) return 0;
  const bool protectedList = data[0] & 1;
  std::string text(fuzz::AsText(data + 1, size - 1));
  const size_t eol = text.find('\n');
  const std::string outSub = text.substr(0, eol);
  text = eol == std::string::npos ? std::string() : text.substr(eol + 1);
  l->h.home.Write("brex/list.txt", text);

  const std::string dir = package::Globals().packageDir;
  const package::ConversionResult r =
      protectedList ? package::ConvertListToPdfProtected(l->h.ctx, l->view, dir, "list.txt", outSub)
                    : package::ConvertListToPdf(l->h.ctx, l->view, dir, "list.txt", outSub);
  FUZZ_CHECK(r.converted <= r.packages);
  FUZZ_CHECK(r.started || r.packages == 0);

  // Everything new lies inside the program folder; it is cleared for the next input.
  const std::set<fs::path> after = Tree(l->outside);
  const std::string inside = Folder(l->h.home.path()).string() + "/";
  for (const fs::path& p : after) {
    if (l->before.count(p)) continue;
    if (p.string().rfind(inside, 0) != 0) std::fprintf(stderr, "written outside: %s\n", p.c_str());
    FUZZ_CHECK(p.string().rfind(inside, 0) == 0);
  }
  for (const fs::path& p : after)
    if (!l->before.count(p)) fs::remove_all(p);
  return 0;
}
