// Where a page asks to move its window: a position in logical units (GTK's), or in physical
// pixels of the window's screen.
#pragma once

#include "common/json.h"
#include "common/result.h"

namespace shell {

struct LogicalPoint {
  double x = 0, y = 0;
};

// Reads {"value": {"Logical": {x, y}}} or {"value": {"Physical": {x, y}}} into logical
// coordinates; physical pixels are divided by `scale_factor`, the window's pixels per unit.
Result<LogicalPoint> logical_position(const Json& args, double scale_factor);

}  // namespace shell
