// A message presenter for tests: records every box and answers from a script.
#pragma once

#include <string>
#include <vector>

#include "resources/presenter.h"

namespace ventor::test {

class ScriptedMessages : public resources::MessagePresenter {
 public:
  struct Box {
    std::string caption, text;
    unsigned flags;
  };
  ScriptedMessages() : previous_(resources::SetMessagePresenter(this)) {}
  ~ScriptedMessages() override { resources::SetMessagePresenter(previous_); }
  ScriptedMessages(const ScriptedMessages&) = delete;
  ScriptedMessages& operator=(const ScriptedMessages&) = delete;

  int ShowBox(const std::string& caption, const std::string& text, unsigned flags) override {
    boxes.push_back({caption, text, flags});
    return answer;
  }

  std::vector<Box> boxes;
  int answer = resources::IDOK;

 private:
  resources::MessagePresenter* previous_;
};

}  // namespace ventor::test
