// What a call touches, known before it runs: the places it only reads, those it creates,
// changes or removes, and the volumes they lie on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/json.h"

namespace dispatch {

struct ChangeScope {
  // Places as the scope's maker tells them: one text for every name of an item.
  std::vector<std::string> reads;
  std::vector<std::string> writes;
  // Where the volumes of the places are mounted, each once, in order.
  std::vector<std::string> volumes;
  // The places cannot be known beforehand: the change meets every other.
  bool everywhere = false;
};

// True when a place one writes is one the other reads or writes, or lies above or below one:
// readers never meet readers.
bool scopes_meet(const ChangeScope& a, const ChangeScope& b);

// The scope of a call from its arguments, as they came (the body checks them).
using ScopeOf = std::function<ChangeScope(const Json& args)>;

}  // namespace dispatch
