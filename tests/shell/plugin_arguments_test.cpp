// The plug-in commands' argument readers: what each takes, and the failure that names what is
// missing or of the wrong type.
#include "shell/plugin_arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(PluginArguments, TextAndIdArgumentsTakeOnlyTheirType) {
  // As the page's message is read: whole numbers from 0 up are unsigned.
  const Json args = Json::parse(R"({"name": "main", "id": 7, "negative": -1, "fraction": 1.5, "null": null})");
  EXPECT_EQ(shell::text_arg(args, "name").value(), "main");
  EXPECT_EQ(shell::id_arg(args, "id").value(), 7u);
  // A number, a null and an absent key all give the same failure, so the caller learns the name of
  // the argument but not which of these it was.
  for (const char* key : {"id", "null", "absent"}) {
    auto read = shell::text_arg(args, key);
    ASSERT_FALSE(read) << key;
    EXPECT_EQ(read.error().text, std::string("missing text argument ") + key);
  }
  // -1 is read as a signed number and 1.5 as a floating-point one, so neither passes for an
  // unsigned id.
  for (const char* key : {"name", "negative", "fraction", "null", "absent"}) {
    auto read = shell::id_arg(args, key);
    ASSERT_FALSE(read) << key;
    EXPECT_EQ(read.error().text, std::string("missing id argument ") + key);
  }
  // Arguments that are not a record hold no argument at all.
  for (const Json& not_a_record : {Json::array({"name"}), Json("name"), Json(nullptr)}) {
    // The array holds "name" as an element and the text is "name" itself, but neither has it as a
    // key. The lookup must answer with a null pointer here and not throw.
    EXPECT_FALSE(shell::text_arg(not_a_record, "name")) << not_a_record.dump();
    EXPECT_EQ(shell::find_arg(not_a_record, "name"), nullptr) << not_a_record.dump();
  }
}

TEST(PluginArguments, PathsRefuseANulAndWhatIsLongerThanTheSystemTakes) {
  const std::string nul =
      "argument defaultPath: invalid value: a string holding a NUL character, expected a path, "
      "which cannot hold one";
  // 766 is one byte past the limit. The failure quotes just the first 200 bytes of the name and
  // then an ellipsis, which keeps the text short however long the path is.
  const std::string long_name =
      "argument defaultPath: invalid value: too long: a name of 766 bytes, beyond the 765 "
      "this system takes: `" +
      std::string(200, 'n') + "\u2026`";
  const struct {
    Json value;
    std::optional<std::string> read;
    // Empty marks a value that is accepted; read then holds the result, which is nullopt for a
    // null argument.
    std::string failure;
  } cases[] = {
      {"/home/me/a.txt", "/home/me/a.txt", ""},
      {nullptr, std::nullopt, ""},
      {std::string("/home/me\0junk", 13), std::nullopt, nul},
      {"/home/" + std::string(766, 'n'), std::nullopt, long_name},
      {7, std::nullopt, "argument defaultPath must be a text"},
  };
  for (const auto& c : cases) {
    auto read = shell::optional_path(Json{{"defaultPath", c.value}}, "defaultPath");
    if (c.failure.empty()) {
      ASSERT_TRUE(read) << read.error().text;
      // There are two layers here: read tells whether the argument was acceptable, and the
      // optional inside it whether a path was given.
      EXPECT_EQ(*read, c.read);
    } else {
      ASSERT_FALSE(read) << c.value.dump();
      EXPECT_EQ(read.error().text, c.failure);
    }
  }
}

TEST(PluginArguments, OptionalArgumentsMayBeLeftOutOrNullButNotOfAnotherType) {
  const Json args = {{"title", "Open"}, {"untitled", nullptr}, {"multiple", true}, {"count", 2}};
  EXPECT_EQ(shell::optional_text(args, "title").value(), std::optional<std::string>("Open"));
  // Null counts as left out: a text then reads as nullopt and a flag as false. Only a value of
  // another type is a failure.
  EXPECT_EQ(shell::optional_text(args, "untitled").value(), std::nullopt);
  EXPECT_EQ(shell::optional_text(args, "absent").value(), std::nullopt);
  EXPECT_EQ(shell::optional_text(args, "count").error().text, "argument count must be a text");
  EXPECT_TRUE(shell::optional_flag(args, "multiple").value());
  EXPECT_FALSE(shell::optional_flag(args, "untitled").value());
  EXPECT_FALSE(shell::optional_flag(args, "absent").value());
  EXPECT_EQ(shell::optional_flag(args, "title").error().text, "argument title must be true or false");
}

TEST(PluginArguments, NamesHoldLettersDigitsAndFourMarksOnly) {
  // The four marks are the hyphen, the colon, the slash and the underscore. The empty text passes
  // too, so a caller that needs a name has to check for that separately.
  for (const char* name : {"main", "detached-2", "fm://folder-changed_1/x", ""}) {
    EXPECT_TRUE(shell::is_name_text(name)) << name;
  }
  // The last one is a letter outside ASCII, written as its two UTF-8 bytes; only ASCII letters
  // count.
  for (const char* other : {"two words", "quote'", "back\\slash", "dot.ted", "\xC3\xA9"}) {
    EXPECT_FALSE(shell::is_name_text(other)) << other;
  }
}

}  // namespace
