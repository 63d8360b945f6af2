// Where a page moves its window: logical positions as given, physical pixels divided by the
// window's scale, and a malformed position refused saying what is wrong.
#include "shell/window_position.h"

#include <gtest/gtest.h>

namespace {

// Feeds JSON position arguments to shell::logical_position and checks either the point it returns
// or the exact error text. Both tests walk a table of cases, and each check prints the case's JSON
// so that a failing row can be told from the others.
TEST(WindowPosition, PhysicalPixelsAreDividedByTheScaleLogicalUnitsAreNot) {
  const struct {
    const char* args;
    double scale;
    double x, y;
  } cases[] = {
      {R"({"value": {"Logical": {"x": 300, "y": 120}}})", 2.0, 300, 120},
      {R"({"value": {"Physical": {"x": 300, "y": 120}}})", 2.0, 150, 60},
      {R"({"value": {"Physical": {"x": 300, "y": 120}}})", 1.0, 300, 120},
      {R"({"value": {"Physical": {"x": 301, "y": -9}}})", 2.0, 150.5, -4.5},
      {R"({"value": {"Logical": {"x": 10.25, "y": -3}}})", 3.0, 10.25, -3},
  };
  for (const auto& c : cases) {
    auto point = shell::logical_position(Json::parse(c.args), c.scale);
    // Stops the test at a refused row, since reading the point below needs a value.
    ASSERT_TRUE(point) << c.args << ": " << point.error().text;
    // Physical 301, -9 at scale 2 must give 150.5, -4.5, so rounding or clamping at zero would
    // fail here.
    EXPECT_DOUBLE_EQ(point->x, c.x) << c.args << " at " << c.scale;
    EXPECT_DOUBLE_EQ(point->y, c.y) << c.args << " at " << c.scale;
  }
}

// An object with no key or with two gets the same text as a missing value; a single unknown key,
// matched by exact case, is named in the refusal.
TEST(WindowPosition, MalformedPositionsAreRefused) {
  const struct {
    const char* args;
    const char* failure;
  } cases[] = {
      {R"({})", "missing position value"},
      {R"({"value": [1, 2]})", "missing position value"},
      {R"({"value": {}})", "missing position value"},
      {R"({"value": {"Logical": {"x": 1, "y": 2}, "Physical": {"x": 1, "y": 2}}})", "missing position value"},
      {R"({"value": {"Screen": {"x": 1, "y": 2}}})", "a position is Logical or Physical, not Screen"},
      {R"({"value": {"logical": {"x": 1, "y": 2}}})", "a position is Logical or Physical, not logical"},
      {R"({"value": {"Logical": [1, 2]}})", "a position needs numbers x and y"},
      {R"({"value": {"Physical": {"x": 1}}})", "a position needs numbers x and y"},
      {R"({"value": {"Logical": {"x": "1", "y": 2}}})", "a position needs numbers x and y"},
      {R"({"value": {"Logical": {"x": 1, "y": null}}})", "a position needs numbers x and y"},
  };
  for (const auto& c : cases) {
    auto point = shell::logical_position(Json::parse(c.args), 2.0);
    ASSERT_FALSE(point) << c.args;
    EXPECT_EQ(point.error().text, c.failure) << c.args;
  }
}

}  // namespace
