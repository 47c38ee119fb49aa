#include "resources/U_Mess.h"

#include "resources/presenter.h"

#include <algorithm>

namespace ventor::resources {

namespace {

struct MessState {
  bool open = false;
  int max = 0;
  int position = 0;
};

MessState& State() {
  static MessState state;
  return state;
}

}  // namespace

void ShowMess2(const std::string& caption, int max, int max2) {
  MessState& s = State();
  if (s.open) return;
  s.open = true;
  s.max = max;
  s.position = 0;
  CurrentProgressPresenter().Open(caption, max, max2);
}

void ShowMess(const std::string& caption, int max) {
  ShowMess2(caption, max, -1);
  State().position = 0;
  CurrentProgressPresenter().SetPosition(1, 0);
}

void StepMess() {
  MessState& s = State();
  if (!s.open || s.position >= s.max) return;
  ++s.position;
  CurrentProgressPresenter().SetPosition(1, s.position);
}

void SetMessPosition(int position) {
  MessState& s = State();
  position = std::clamp(position, 0, s.max);
  if (!s.open || position == s.position) return;
  s.position = position;
  CurrentProgressPresenter().SetPosition(1, s.position);
}

void SetMessColor(uint32_t rgb) {
  if (State().open) CurrentProgressPresenter().SetBarColor(1, rgb);
}

void CloseMess() {
  MessState& s = State();
  if (!s.open) return;
  s.open = false;
  CurrentProgressPresenter().Close();
}

bool MessOpen() { return State().open; }

void OfferMessCancel() {
  if (State().open) CurrentProgressPresenter().OfferCancel();
}

bool MessCancelled() { return State().open && CurrentProgressPresenter().CancelRequested(); }

}  // namespace ventor::resources
