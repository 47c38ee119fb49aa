#include "package/globals.h"

namespace ventor::package {

namespace {

Application* gApplication = nullptr;
bool gTerminateRequested = false;

}  // namespace

ProgramState& Globals() {
  static ProgramState state;
  return state;
}

Application* SetApplication(Application* application) {
  Application* old = gApplication;
  gApplication = application;
  return old;
}

void RequestTerminate() {
  gTerminateRequested = true;
  if (gApplication) gApplication->Terminate();
}

bool TerminateRequested() { return gTerminateRequested; }

}  // namespace ventor::package
