// A clean end when the process is asked to stop: SIGTERM (a service manager, kill), SIGINT
// (Ctrl+C) or SIGHUP (the terminal went away).
//
// Half-written files must not outlive the process: a thread of its own waits for these
// signals, runs the program's own step (such as stopping its helper processes), removes every
// live temporary (util/temporaries.h), says on standard error which signal ended the work and
// ends the process with the status 128 + the signal's number, as a shell reports it.
#pragma once

#include <functional>
#include <string>

namespace ventor::platform {

// Call first in main, before any other thread starts: the signals are blocked in the calling
// thread and in every thread it starts later, so that only the waiting thread takes them.
// Child processes should be started with an empty signal mask.
void EndCleanlyOnSignals(const std::string& programName, std::function<void(int signal)> beforeEnd = {});

// True once a stop signal has come: the process is ending.
bool StopRequested();
// Before the process ends on its own: when a stop signal has come meanwhile, waits for the
// waiting thread to end the process, so that its status and cleanup win.
void AwaitStopInProgress();

// "SIGTERM" for SIGTERM: the signal's name, as users and scripts know it.
std::string SignalName(int signal);

}  // namespace ventor::platform
