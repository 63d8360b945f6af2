// What a call touches, known before it runs: the paths it may read, create, change or remove,
// and the volumes they lie on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/json.h"

namespace dispatch {

struct ChangeScope {
  std::vector<std::string> paths;
  // Where the volumes of `paths` are mounted, each once, in order.
  std::vector<std::string> volumes;
  // The paths cannot be known beforehand: the change meets every other.
  bool everywhere = false;
};

// True when one of `a`'s paths is one of `b`'s, or lies above or below one.
bool scopes_meet(const ChangeScope& a, const ChangeScope& b);

// The scope of a call from its arguments, as they came (the body checks them).
using ScopeOf = std::function<ChangeScope(const Json& args)>;

}  // namespace dispatch
