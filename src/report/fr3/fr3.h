// Reading and writing .fr3 templates (the engine's XML template files).
//
// The reader accepts what the engine's versions 3.x to 6.x and the year-numbered ones
// write: both dataset-list forms (<Datasets> and the root PropData stream), numbers with a
// decimal point or comma, UTF-8 with or without BOM and, when the bytes are not UTF-8,
// the declared or a fall-back Windows code page. It fails only on what is not a template at
// all (not XML, broken XML, compressed or encrypted content it cannot open), with a Czech
// message that names the line; anything it does not understand inside a good file is kept
// for writing back and reported as a diagnostic.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "report/model/template.h"

namespace ventor::report {

class TemplateError : public std::runtime_error {
 public:
  enum class Kind { Io, NotXml, Xml, Compressed, Encrypted, NotTemplate, TooComplex };
  TemplateError(Kind kind, int line, const std::string& message)
      : std::runtime_error(message), kind_(kind), line_(line) {}
  Kind kind() const { return kind_; }
  int line() const { return line_; }  // 0 when the fault is not tied to a line

 private:
  Kind kind_;
  int line_;
};

struct ReadOptions {
  // The code page (an iconv name) of files that are not UTF-8 and declare no other.
  std::string fallbackCodePage = "CP1250";
  // The file the bytes come from, when they do; the parent of a derived template is
  // looked up beside it first, then in `folders`.
  std::string path;
  std::vector<std::string> folders;
};

// Reads a template from the file's bytes; throws TemplateError. A derived template comes
// with its parent applied (see ParentTemplate); a parent that cannot be found or read is a
// TemplateError of the derived template's first line. Diagnostics (skipped
// objects and attributes, values that could not be used) are appended to `diagnostics`.
Template readTemplate(std::string_view bytes, std::vector<Diagnostic>* diagnostics = nullptr,
                      const ReadOptions& options = {});
// The same from a file; a file that cannot be read throws TemplateError (Kind::Io).
Template readTemplateFile(const std::string& path, std::vector<Diagnostic>* diagnostics = nullptr,
                          const ReadOptions& options = {});

// The template as .fr3 XML (UTF-8). Properties are written where they differ from the
// defaults, numbers with a decimal point; what the reader kept unread is written back.
std::string writeTemplate(const Template& tmpl);
// Writes atomically (temporary file beside the target, then rename); throws util::FileError.
void writeTemplateFile(const Template& tmpl, const std::string& path);

}  // namespace ventor::report
