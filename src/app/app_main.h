// The ventor program: the single-instance check, the modules and windows in their order, the
// event loop. main() only calls RunVentor.
#pragma once

#include "platform/single_instance.h"

namespace ventor::app {

// Exit codes of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;
// Another instance holds the program folder but does not answer.
inline constexpr int kExitOtherNotAnswering = 3;

// The Czech text of the box shown when the running instance does not answer.
inline constexpr const char* kNotAnsweringCaption = "Tiskový manažer Ventor";
extern const char* const kNotAnsweringText;

// What a start does after the single-instance check: -1 go on as the running instance, else
// end with that exit code (0 when the running instance came to the front; after a box when it
// did not answer).
int AfterClaim(platform::SingleInstance::Claim claim);

int RunVentor(int argc, char** argv);

}  // namespace ventor::app
