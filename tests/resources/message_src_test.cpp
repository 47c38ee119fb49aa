// The catalogue the program ships: readable by the program's own reader, complete, and
// using exactly the arguments each message is given.
#include <gtest/gtest.h>

#include <set>

#include "resources/E_Message.h"
#include "scripted_presenter.h"
#include "util/text_file.h"

using namespace ventor::resources;

namespace {

const std::string kCatalogue = std::string(VENTOR_SOURCE_DIR) + "/home/SOURCEVENTOR/message.src";

std::set<int> Placeholders(const std::string& text) {
  std::set<int> found;
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') found.insert(text[i + 1] - '0');
  return found;
}

TEST(MessageSrc, EveryKeyHasATextACaptionAndItsArguments) {
  const struct {
    const char* key;
    std::set<int> args;
  } keys[] = {
      {"NoCreateDir", {1}}, {"NoSource", {}},        {"NoFr3", {}},           {"NoneFr3", {1}},
      {"NoFile", {1}},      {"NoStructure", {1}},    {"NoSave", {}},          {"OkSave", {1, 2, 3}},
      {"OkSaveAll", {1, 2, 3}}, {"ResultSave", {1, 2, 3}}, {"Notfile", {1}}, {"DeleteFileAsk", {1, 2, 3}},
      {"DeleteFileDateAsk", {1}}, {"YesPrint", {1, 2}},
  };
  ventor::test::ScriptedMessages boxes;
  for (const auto& k : keys) {
    const MessageSection m = ReadMessageSection(k.key, kCatalogue, true);
    EXPECT_FALSE(m.text.empty()) << k.key;
    EXPECT_FALSE(m.caption.empty()) << k.key;
    std::set<int> used = Placeholders(m.text);
    const std::set<int> inCaption = Placeholders(m.caption);
    used.insert(inCaption.begin(), inCaption.end());
    EXPECT_EQ(used, k.args) << k.key;
  }
  EXPECT_TRUE(boxes.boxes.empty()) << "the catalogue exists";
}

TEST(MessageSrc, CodePage1250WithCrLf) {
  const std::string bytes = ventor::util::ReadFileBytes(kCatalogue);
  ASSERT_FALSE(bytes.empty());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    EXPECT_FALSE(c == 0x81 || c == 0x83 || c == 0x88 || c == 0x90 || c == 0x98) << "undefined byte at " << i;
    if (c == '\r') {
      EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at " << i;
    }
    if (c == '\n') {
      EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
    }
  }
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_EQ(bytes.find("\xC3"), std::string::npos) << "no UTF-8";
}

}  // namespace
