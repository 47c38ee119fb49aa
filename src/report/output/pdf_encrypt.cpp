#include "report/output/pdf_encrypt.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <stdexcept>
#include <string_view>
#include <vector>

#include "util/text_file.h"

namespace ventor::report::detail {

void encryptPdfFile(const std::string& input, const std::string& output, const std::string& userPassword,
                    const std::string& ownerPassword, const PdfPermissions& allow) {
  QPDF pdf;
  // qpdf repairs what it can and warns; our own writer's output must need no repair, so a
  // warning is a fault here, not something to pass on encrypted.
  pdf.setSuppressWarnings(true);
  pdf.processFile(input.c_str());
  auto refuseWarnings = [&pdf] {
    if (!pdf.anyWarnings()) return;
    const std::vector<QPDFExc> warnings = pdf.getWarnings();
    throw std::runtime_error("PDF před zašifrováním není v pořádku (qpdf: " +
                             std::string(warnings.empty() ? "varování" : warnings.front().what()) +
                             "); soubor nebyl zapsán.");
  };
  refuseWarnings();
  QPDFWriter w(pdf);
  w.setOutputMemory();
  w.setR6EncryptionParameters(userPassword.c_str(), ownerPassword.c_str(), /*accessibility*/ true,
                              /*extract*/ allow.copy, /*assemble*/ allow.modify, /*annotate and form*/ allow.annotate,
                              /*form filling*/ allow.annotate, /*modify other*/ allow.modify,
                              allow.print ? qpdf_r3p_full : qpdf_r3p_none, /*encrypt metadata*/ true);
  w.write();
  refuseWarnings();
  auto buffer = w.getBufferSharedPointer();
  // Nothing is committed that the given passwords would not open.
  for (const std::string* password : {&userPassword, &ownerPassword}) {
    bool opens = false;
    try {
      QPDF check;
      check.processMemoryFile("PDF", reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize(),
                              password->c_str());
      opens = password == &ownerPassword ? check.ownerPasswordMatched() : check.userPasswordMatched();
    } catch (const std::exception&) {
    }
    if (!opens) throw std::runtime_error("Zašifrované PDF by zadaná hesla neotevřela; soubor nebyl zapsán.");
  }
  util::AtomicFile file(output);
  file.write(std::string_view(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()));
  file.commit(true);
}

}  // namespace ventor::report::detail
