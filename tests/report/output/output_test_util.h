// Helpers of the output tests: running the poppler tools.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "pdf_check.h"
#include "temp_dir.h"
#include "report/pages/prepared.h"

namespace ventor::report::testing {

using ventor::test::TempDir;

// Runs a shell command; its standard output, and the exit status in status.
inline std::string run(const std::string& cmd, int* status = nullptr) {
  std::string out;
  FILE* p = ::popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = ::pclose(p);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// The value of "Key: value" in pdfinfo's output, trimmed; empty when absent.
inline std::string infoField(const std::string& info, const std::string& key) {
  const std::string k = "\n" + key + ":";
  size_t at = ("\n" + info).find(k);
  if (at == std::string::npos) return {};
  size_t b = at + k.size() - 1;
  const size_t e = info.find('\n', b);
  std::string v = info.substr(b, e == std::string::npos ? std::string::npos : e - b);
  while (!v.empty() && v.front() == ' ') v.erase(v.begin());
  while (!v.empty() && (v.back() == ' ' || v.back() == '\r')) v.pop_back();
  return v;
}

inline std::string shellArg(const std::string& s) { return "'" + s + "'"; }

// A small invoice-like report: a title, a header row with a grey fill, Czech item texts, a
// frame, and "Strana N z M" as a deferred text.
inline void buildSampleReport(PageSink& sink, int pages, const std::shared_ptr<PictureStore>& pictures = nullptr) {
  ReportInfo info;
  info.title = "Přehled faktur";
  if (pictures) info.pictures = pictures;
  sink.begin(info);
  FontRegistry& reg = FontRegistry::instance();
  TextFormat body;
  body.font.face = reg.resolve("Arial", false, false);
  body.font.sizePx = 12;
  TextFormat bold = body;
  bold.font.face = reg.resolve("Arial", true, false);
  bold.font.sizePx = 19;
  TextFormat right = body;
  right.hAlign = HAlign::Right;
  for (int p = 1; p <= pages; ++p) {
    auto page = std::make_shared<PreparedPage>();
    page->addText({38, 38, 700, 26}, bold, "Přehled vydaných faktur");
    page->addLine(38, 66, 756, 66, Pen{kArgbBlack, 1, PenStyle::Solid});
    page->addRect({38, 80, 718, 18}, rgbColor(0xE4, 0xE4, 0xE4));
    page->addText({38, 80, 453, 18}, body, "Text", 0);
    page->addText({491, 80, 113, 18}, right, "Množství", 0);
    page->addText({604, 80, 151, 18}, right, "Cena", 0);
    for (int i = 0; i < 5; ++i) {
      const float y = 100 + 18 * static_cast<float>(i);
      page->addText({38, y, 453, 18}, body, "Příliš žluťoučký kůň úpěl ďábelské ódy " + std::to_string(p * 10 + i), i + 1);
      page->addText({491, y, 113, 18}, right, std::to_string(i + 1) + ",00", i + 1);
      page->addText({604, y, 151, 18}, right, "1\u00A0234,5" + std::to_string(i), i + 1);
    }
    page->addShape({{38, 200, 200, 60}, ShapeType::Rectangle, Pen{kArgbBlack, 2, PenStyle::Dash}, kNoArgb, 0});
    TextFormat footer = body;
    footer.hAlign = HAlign::Center;
    page->addDeferred({{38, 1050, 718, 18}, footer,
                       "Strana " + std::to_string(p) + " z " + std::string(kTotalPagesMarkUtf8), 99});
    page->addOutline("Stránka " + std::to_string(p), 0, 38);
    sink.addPage(page);
  }
  sink.finish(pages);
}

}  // namespace ventor::report::testing
