/*
 * Reads where a page wants its window from an object whose single member names the unit, and
 * converts the point to logical units.
 */
#include "shell/window_position.h"

#include <string>

namespace shell {

Result<LogicalPoint> logical_position(const Json& args, double scale_factor) {
  auto value = args.find("value");
  if (value == args.end() || !value->is_object() || value->size() != 1) return fail("missing position value");
  const auto entry = value->begin();
  const std::string& kind = entry.key();
  const Json& point = entry.value();
  if (!point.is_object()) return fail("a position needs numbers x and y");
  if (kind != "Logical" && kind != "Physical") return fail("a position is Logical or Physical, not " + kind);
  auto x = point.find("x"), y = point.find("y");
  if (x == point.end() || y == point.end() || !x->is_number() || !y->is_number()) {
    return fail("a position needs numbers x and y");
  }
  // With a scale factor of 2, Physical 300, 100 becomes 150, 50; Logical values are divided by 1
  // and stay as they are.
  const double scale = kind == "Physical" ? scale_factor : 1.0;
  return LogicalPoint{x->get<double>() / scale, y->get<double>() / scale};
}

}  // namespace shell
