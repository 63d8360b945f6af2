// A file chooser's filters: each extension becomes a pattern that ignores letter case, "*"
// shows every file, and a filter or extension the chooser cannot take fails saying which.
#include "shell/file_filters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each letter becomes a pair with the lower case first, whichever case was given, while digits,
// dots and signs such as "+" stay as they are. "*" alone is kept whole, without the "*." put
// before the others.
TEST(FileFilters, ExtensionsBecomeCaseBlindPatterns) {
  const struct {
    const char* extension;
    const char* pattern;
  } cases[] = {
      {"png", "*.[pP][nN][gG]"},     {"JPG", "*.[jJ][pP][gG]"},
      {"mp3", "*.[mM][pP]3"},        {"tar.gz", "*.[tT][aA][rR].[gG][zZ]"},
      {"c++", "*.[cC]++"},           {"7z", "*.7[zZ]"},
      {"a-b_c", "*.[aA]-[bB]_[cC]"}, {"*", "*"},
  };
  for (const auto& c : cases) {
    auto pattern = shell::extension_pattern(c.extension);
    ASSERT_TRUE(pattern) << c.extension << ": " << pattern.error().text;
    EXPECT_EQ(*pattern, c.pattern) << c.extension;
  }
}

// An empty extension has a message of its own, since naming it would show nothing.
TEST(FileFilters, ExtensionsWithPatternSignsOrOtherBytesAreRefused) {
  EXPECT_EQ(shell::extension_pattern("").error().text, "a filter extension must not be empty");
  // Signs the chooser would read as a pattern, a path, spaces, and letters beyond ASCII.
  for (const char* extension : {"*.png", "p?g", "[ch]", "a/b", "a b", "\xC3\xA9", "\xB2", "**"}) {
    // "**" is refused although "*" is accepted: the star is only allowed as the whole extension.
    // The last bytes beyond ASCII include a lone \xB2, so input that isn't valid UTF-8 has to fail
    // in the same way and come back unchanged in the message.
    auto pattern = shell::extension_pattern(extension);
    ASSERT_FALSE(pattern) << extension;
    EXPECT_EQ(pattern.error().text, std::string("invalid filter extension ") + extension);
  }
}

TEST(FileFilters, ReadsEachFilterWithItsPatternsInOrder) {
  const Json options = Json::parse(R"({"filters": [
      {"name": "Images", "extensions": ["png", "JPG"]},
      {"name": "All files", "extensions": ["*"]}]})");
  auto filters = shell::read_file_filters(options);
  ASSERT_TRUE(filters) << filters.error().text;
  ASSERT_EQ(filters->size(), 2u);
  EXPECT_EQ((*filters)[0].name, "Images");
  // The patterns follow the order of the extensions given, and the comparison is of whole lists,
  // so an extra pattern would fail too.
  EXPECT_EQ((*filters)[0].patterns, (std::vector<std::string>{"*.[pP][nN][gG]", "*.[jJ][pP][gG]"}));
  EXPECT_EQ((*filters)[1].name, "All files");
  EXPECT_EQ((*filters)[1].patterns, std::vector<std::string>{"*"});
  // A missing key, a null and an empty list all mean no filters, and none of them is an error.
  // Callers can therefore pass on options that never mention filters.
  for (const char* none : {R"({})", R"({"filters": null})", R"({"filters": []})"}) {
    auto read = shell::read_file_filters(Json::parse(none));
    ASSERT_TRUE(read) << none;
    EXPECT_TRUE(read->empty()) << none;
  }
}

// The name is read before the extensions, because the messages about a bad list quote it. A
// missing list, an empty one and a plain text in its place share one message. A single bad
// extension is enough to fail: "png" before the 3 does not save the filter.
TEST(FileFilters, MalformedFiltersFailNamingTheFilter) {
  const struct {
    const char* options;
    const char* failure;
  } cases[] = {
      {R"({"filters": {"name": "Images"}})", "argument filters must be a list"},
      {R"({"filters": ["png"]})", "a filter must be a record {name, extensions}"},
      {R"({"filters": [{"extensions": ["png"]}]})", "missing text argument name"},
      {R"({"filters": [{"name": "Images"}]})", "filter Images needs a list of extensions"},
      {R"({"filters": [{"name": "Images", "extensions": []}]})", "filter Images needs a list of extensions"},
      {R"({"filters": [{"name": "Images", "extensions": "png"}]})", "filter Images needs a list of extensions"},
      {R"({"filters": [{"name": "Images", "extensions": ["png", 3]}]})",
       "filter Images has an extension that is not a text"},
      {R"({"filters": [{"name": "Images", "extensions": ["png", ""]}]})", "a filter extension must not be empty"},
      // A later filter's fault fails the whole list.
      {R"({"filters": [{"name": "Text", "extensions": ["txt"]}, {"name": "Bad", "extensions": ["a b"]}]})",
       "invalid filter extension a b"},
  };
  for (const auto& c : cases) {
    // The result holds either all the filters or an error, so a caller never gets the good part of
    // a faulty list.
    auto filters = shell::read_file_filters(Json::parse(c.options));
    ASSERT_FALSE(filters) << c.options;
    EXPECT_EQ(filters.error().text, c.failure) << c.options;
  }
}

}  // namespace
