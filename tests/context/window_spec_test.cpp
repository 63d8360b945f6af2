/*
 * Checks how a JSON object of window options becomes a WindowSpec, or an error that names the
 * offending key. Accepted input goes through the helper read, which reports a refusal and carries
 * on with a default record; refused input calls window_spec_from_json directly to look at its
 * error. Together the tests fix three rules: a key that is absent or null keeps its default, an
 * unknown key is ignored, and a value of the wrong kind is refused, not converted.
 */
#include "context/window_spec.h"

#include <gtest/gtest.h>

namespace {

using context::Rgba;
using context::WindowSpec;

// A refused text fails the test here with its message, and the default record lets the caller's
// remaining checks run. EXPECT is used because ASSERT returns without a value, which a function
// returning a WindowSpec can't do.
WindowSpec read(const char* json) {
  auto spec = context::window_spec_from_json(Json::parse(json));
  EXPECT_TRUE(spec.has_value()) << json << ": " << (spec ? "" : spec.error().text);
  return spec.value_or(WindowSpec{});
}

// Optional settings have to stay empty, not merely zero or false, so that later code can tell "not
// given" from a given value.
TEST(WindowSpecFromJson, KeysLeftOutTakeTheirDefaults) {
  const WindowSpec spec = read(R"({"url": "index.html", "title": "Downloads", "width": 1280, "height": 800})");
  EXPECT_EQ(spec.url, "index.html");
  EXPECT_EQ(spec.title, "Downloads");
  EXPECT_EQ(spec.width, 1280);
  EXPECT_EQ(spec.height, 800);
  EXPECT_EQ(spec.label, "main");
  EXPECT_TRUE(spec.create);
  EXPECT_TRUE(spec.decorations);
  EXPECT_TRUE(spec.focus);
  EXPECT_TRUE(spec.visible);
  EXPECT_TRUE(spec.resizable && spec.maximizable && spec.minimizable && spec.closable);
  EXPECT_TRUE(spec.shadow);
  EXPECT_TRUE(spec.drag_drop_enabled);
  EXPECT_FALSE(spec.background_color);
  EXPECT_FALSE(spec.center || spec.transparent || spec.always_on_top || spec.skip_taskbar || spec.fullscreen);
  EXPECT_FALSE(spec.x || spec.y || spec.min_width || spec.min_height || spec.max_width || spec.max_height);
  EXPECT_FALSE(spec.theme || spec.parent || spec.devtools || spec.user_agent);
}

TEST(WindowSpecFromJson, AnEmptyObjectIsTheDefaultRecord) {
  const WindowSpec spec = read("{}");
  EXPECT_EQ(spec.width, 800);
  EXPECT_EQ(spec.height, 600);
  EXPECT_EQ(spec.url, "index.html");
}

// JSON keys are camel case where the fields use underscores: "alwaysOnTop" fills always_on_top.
// The unknown key holds an object, to show that its kind doesn't matter either.
TEST(WindowSpecFromJson, ReadsTheCamelCaseKeysOfAGhostWindow) {
  const WindowSpec spec = read(R"({
    "label": "tab-ghost-1700000000000", "url": "ghost.html#My%20tab", "width": 240, "height": 44,
    "decorations": false, "transparent": true, "shadow": false, "resizable": false, "alwaysOnTop": true,
    "skipTaskbar": true, "focus": false, "x": -120.5, "y": 40, "minWidth": 0, "maxHeight": 44,
    "dragDropEnabled": false, "theme": "dark", "parent": "main", "devtools": true, "unknownKey": {"a": 1}
  })");
  EXPECT_EQ(spec.label, "tab-ghost-1700000000000");
  EXPECT_EQ(spec.url, "ghost.html#My%20tab");
  EXPECT_EQ(spec.width, 240);
  EXPECT_FALSE(spec.decorations);
  EXPECT_TRUE(spec.transparent);
  EXPECT_FALSE(spec.shadow);
  EXPECT_FALSE(spec.resizable);
  EXPECT_TRUE(spec.always_on_top);
  EXPECT_TRUE(spec.skip_taskbar);
  EXPECT_FALSE(spec.focus);
  // A position may be negative or fractional; widths and heights may not be negative.
  EXPECT_EQ(spec.x, -120.5);
  EXPECT_EQ(spec.y, 40);
  // An explicit 0 is a value of its own and must not be taken for an absent minimum.
  EXPECT_EQ(spec.min_width, 0);
  EXPECT_EQ(spec.max_height, 44);
  EXPECT_FALSE(spec.drag_drop_enabled);
  EXPECT_EQ(spec.theme, context::Theme::dark);
  EXPECT_EQ(spec.parent, "main");
  EXPECT_EQ(spec.devtools, true);
}

TEST(WindowSpecFromJson, NullMeansLeftOut) {
  const WindowSpec spec = read(R"({"x": null, "title": null, "backgroundColor": null, "decorations": null})");
  EXPECT_FALSE(spec.x);
  // Compared with a fresh record, so this holds whatever the default title is.
  EXPECT_EQ(spec.title, WindowSpec{}.title);
  EXPECT_FALSE(spec.background_color);
  EXPECT_TRUE(spec.decorations);
}

// Three numbers get alpha 255. Hex digits are read in pairs, so "1e" is 30 and a fourth pair "80"
// is alpha 128; in the short form each digit is doubled, so "#fff" is 255 three times. Letter case
// makes no difference.
TEST(WindowSpecFromJson, ReadsBackgroundColours) {
  const struct {
    const char* json;
    Rgba colour;
  } cases[] = {
      {"[30, 30, 30]", {30, 30, 30, 255}},   {"[1, 2, 3, 4]", {1, 2, 3, 4}},      {R"("#1e1e1e")", {30, 30, 30, 255}},
      {R"("#1E1E1E80")", {30, 30, 30, 128}}, {R"("#fff")", {255, 255, 255, 255}},
  };
  for (const auto& c : cases) {
    // The rows hold bare JSON values, so string colours carry their own quotes. The joined text
    // lives until read returns, which is long enough for its pointer.
    const WindowSpec spec = read((std::string(R"({"backgroundColor": )") + c.json + "}").c_str());
    EXPECT_EQ(spec.background_color, c.colour) << c.json;
  }
}

// Nothing is coerced: "800" is no number and 0 is no boolean. A label may not be empty, a colour
// channel must be a whole number from 0 to 255, and a hex colour needs its "#" and a valid digit
// count, which five is not.
TEST(WindowSpecFromJson, RejectsAValueOfTheWrongKindNamingItsKey) {
  const struct {
    const char* json;
    const char* key;
  } cases[] = {
      {R"({"width": "800"})", "width"},
      {R"({"width": -1})", "width"},
      {R"({"minHeight": -0.5})", "minHeight"},
      {R"({"x": true})", "x"},
      {R"({"decorations": 0})", "decorations"},
      {R"({"title": 5})", "title"},
      {R"({"label": ["main"]})", "label"},
      {R"({"label": ""})", "label"},
      {R"({"theme": "blue"})", "theme"},
      {R"({"devtools": "yes"})", "devtools"},
      {R"({"backgroundColor": [256, 0, 0]})", "backgroundColor"},
      {R"({"backgroundColor": [-1, 0, 0]})", "backgroundColor"},
      {R"({"backgroundColor": [1.5, 0, 0]})", "backgroundColor"},
      {R"({"backgroundColor": [0, 0]})", "backgroundColor"},
      {R"({"backgroundColor": "#12345"})", "backgroundColor"},
      {R"({"backgroundColor": "1e1e1e"})", "backgroundColor"},
      {R"({"backgroundColor": "#gggggg"})", "backgroundColor"},
  };
  for (const auto& c : cases) {
    const auto spec = context::window_spec_from_json(Json::parse(c.json));
    ASSERT_FALSE(spec.has_value()) << c.json;
    // The key is searched for with its quotes, so the message has to name it as a key and not just
    // contain the word.
    EXPECT_NE(spec.error().text.find(std::string("\"") + c.key + "\""), std::string::npos) << spec.error().text;
  }
}

// null is allowed as the value of a key but not as the whole document.
TEST(WindowSpecFromJson, RejectsAnythingButAnObject) {
  for (const char* json : {"null", "[]", R"("main")", "42"}) {
    const auto spec = context::window_spec_from_json(Json::parse(json));
    ASSERT_FALSE(spec.has_value()) << json;
    EXPECT_EQ(spec.error().text, "Invalid window options: expected a JSON object");
  }
}

}  // namespace
