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
  explicit ScriptRun(script::Script& s) : script(s), changes(s.objects().size()) {}

  // The value the script set for the object's property, null when it set none.
  const Value* change(script::ObjectId id, script::Prop prop) const {
    for (const auto& [p, v] : changes[static_cast<size_t>(id)])
      if (p == prop) return &v;
    return nullptr;
  }
  void setChange(script::ObjectId id, script::Prop prop, Value value) {
    auto& props = changes[static_cast<size_t>(id)];
    for (auto& [p, v] : props)
      if (p == prop) {
        v = std::move(value);
        return;
      }
    props.emplace_back(prop, std::move(value));
  }
  void dropChange(script::ObjectId id, script::Prop prop) {
    auto& props = changes[static_cast<size_t>(id)];
    std::erase_if(props, [&](const auto& c) { return c.first == prop; });
  }

  script::Script& script;
  bool finalPass = true;
  bool doublePass = false;
  // Changed properties per object: the value the script set (as it set it).
  std::vector<std::vector<std::pair<script::Prop, Value>>> changes;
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
