// The template script of a fill, shared by its passes (internal to the fill).
//
// What the script changed lives here, by object and property, not in one pass's compiled
// objects: the second pass of a two-pass report starts from what the first left, as the
// objects of the template would. Texts the script sets are compiled once into the run's
// ExprProgram and kept here.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "report/fill/objects.h"
#include "report/script/script.h"

namespace ventor::report::fill {

struct ScriptRun {
  explicit ScriptRun(script::Script& s) : script(s) {}

  script::Script& script;
  bool finalPass = true;
  bool doublePass = false;
  // Changed properties: the value the script set (as it set it).
  std::map<std::pair<script::ObjectId, script::Prop>, Value> changes;
  // Pictures loaded by Picture.LoadFromFile: the store id and the size.
  struct Loaded {
    uint32_t id = UINT32_MAX;
    int width = 0, height = 0;
  };
  std::map<script::ObjectId, Loaded> pictures;
  // Texts set by the script, compiled: by their delimiters and text.
  std::map<std::string, ScriptText> texts;
  // Warnings of the passes so far.
  std::vector<std::string> warnings;
};

}  // namespace ventor::report::fill
