#include "app/jobs.h"

namespace ventor::app {

JobState& Jobs() {
  static JobState state;
  return state;
}

}  // namespace ventor::app
