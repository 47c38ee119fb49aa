#include "pdf_check.h"

#include <qpdf/QPDFJob.hh>
#include <qpdf/QPDFLogger.hh>

#include <exception>
#include <sstream>
#include <vector>

namespace ventor::test {

std::string QpdfCheck(const std::string& path, const std::string& password) {
  std::ostringstream out, err;
  try {
    QPDFJob job;
    // A logger of this check alone: qpdf's default one writes to the process's streams.
    auto log = QPDFLogger::create();
    log->setOutputStreams(&out, &err);
    job.setLogger(log);
    const std::string passwordArg = "--password=" + password;
    std::vector<const char*> argv{"qpdf", "--check"};
    if (!password.empty()) argv.push_back(passwordArg.c_str());
    argv.push_back(path.c_str());
    argv.push_back(nullptr);
    job.initializeFromArgv(argv.data());
    job.run();
    // 0: sound; 2: errors; 3: warnings (qpdf had to repair or skip something).
    if (job.getExitCode() == 0 && !job.hasWarnings()) return {};
    return "exit " + std::to_string(job.getExitCode()) + "\n" + out.str() + err.str();
  } catch (const std::exception& e) {
    return std::string(e.what()) + "\n" + out.str() + err.str();
  }
}

}  // namespace ventor::test
