// Menu files of any content: a section read as a menu and as numbered lines, its items cut by
// the grammar, the options read and the window laid out, a button chosen.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "resources/menu_file.h"
#include "temp_dir.h"

using namespace ventor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const test::TempDir scratch;
  static fuzz::QuietMessages quiet;
  FuzzedDataProvider in(data, size);
  const std::string name = in.ConsumeRandomLengthString(24);
  const int value = in.ConsumeIntegral<int>();
  const std::string options = in.ConsumeRandomLengthString(32);
  const std::string caption = in.ConsumeRandomLengthString(32);
  const std::string content = in.ConsumeRemainingBytesAsString();
  const std::string file = scratch.Write("menu.src", content);

  const resources::MenuSection section = resources::LoadMenuSection(name, file);
  FUZZ_CHECK(section.items.size() + section.caption.size() <= content.size());
  FUZZ_CHECK(section.found == !section.items.empty());
  FUZZ_CHECK(resources::FindMenuLine(name, value, file).size() <= content.size());

  // The section's items, and the whole file read as one item string.
  for (const std::string& items : {section.items, content}) {
    const std::vector<resources::MenuItem> parsed = resources::ParseMenuItems(items);
    for (const resources::MenuItem& m : parsed)
      FUZZ_CHECK(m.text.size() <= items.size() && m.value.size() <= items.size() && m.measured.size() <= items.size());
    const resources::MenuOptions o = resources::ParseMenuOptions(options);
    const resources::MenuLayout layout = resources::LayoutMenu(
        parsed, o, caption, [](const std::string& t, bool bold) { return static_cast<int>(t.size()) * (bold ? 7 : 6); },
        13, 1.0);
    FUZZ_CHECK(layout.boxes.size() == parsed.size());
    FUZZ_CHECK(layout.contentHeight >= 0 && layout.width >= layout.halfWidth);
    for (const resources::MenuBox& b : layout.boxes) FUZZ_CHECK(b.top >= 0 && b.width >= 0 && b.height >= 0);
    std::vector<bool> checked(parsed.size(), true);
    const resources::MenuChoice choice = resources::ChooseMenuButton(parsed, o.focusIndex, checked);
    FUZZ_CHECK(choice.index == -1 || choice.index == o.focusIndex);
  }
  return 0;
}
