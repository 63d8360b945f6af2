// Settings from the data folder's file, each overridable by the environment.
#include <gtest/gtest.h>

#include "fs_services/scoped_env.h"
#include "host/app_settings.h"
#include "host/fresh_home.h"

namespace {

// The setting's value; a failure to read fails the test.
std::optional<std::string> read(std::string_view key) {
  // The outer result says whether the settings could be read, the inner optional whether the key
  // has a value. The error text is only evaluated when the expectation fails, so error() is not
  // asked of a good result.
  auto value = host::settings::read(key);
  EXPECT_TRUE(value) << value.error().text;
  return value.value_or(std::nullopt);
}

TEST(AppSettings, EnvironmentOverridesTheFileAndAbsentKeysAreNone) {
  host_test::FreshHome home;
  EXPECT_EQ(read("update_publisher"), std::nullopt) << "no file at all";

  // A key set to null has to answer like an absent one, hence the separate checks of "other" and
  // "missing".
  host_test::write_bytes(home.data_dir() / "settings.json", R"({"update_publisher":"from-file","other":null})");
  EXPECT_EQ(read("update_publisher"), std::optional<std::string>{"from-file"});
  EXPECT_EQ(read("other"), std::nullopt);
  EXPECT_EQ(read("missing"), std::nullopt);

  // The file still says "from-file" here, so the answer shows which source wins.
  test_support::ScopedEnv env("FM_UPDATE_PUBLISHER", "from-env");
  EXPECT_EQ(read("update_publisher"), std::optional<std::string>{"from-env"});
}

TEST(AppSettings, MalformedFileOrValueFailsWithItsReason) {
  struct Case {
    const char* content;
    const char* error_part;
  } cases[] = {
      {"not json", "is not a JSON object"},
      {"[1,2]", "is not a JSON object"},
      {R"({"key":42})", "\"key\" is not a text"},
      {"\xff\xfe", "Cannot read settings: "},
      {R"({"key":"\ud800"})", "is not a JSON object: "},
  };
  for (const auto& c : cases) {
    host_test::FreshHome home;
    host_test::write_bytes(home.data_dir() / "settings.json", c.content);
    auto value = host::settings::read("key");
    ASSERT_FALSE(value) << c.content;
    EXPECT_NE(value.error().text.find("Cannot read settings: "), std::string::npos) << value.error().text;
    EXPECT_NE(value.error().text.find(c.error_part), std::string::npos) << value.error().text;
  }
}

TEST(AppSettings, NestingBeyondAnyRecordsIsRefusedBeforeAValueIsLookedAt) {
  host_test::FreshHome home;
  // The brackets balance and, with the outer object, nest 101 deep, so depth is the only reason to
  // refuse. An array would otherwise fail as "not a text"; getting the nesting error instead shows
  // which check comes first.
  host_test::write_bytes(home.data_dir() / "settings.json",
                         R"({"key":)" + std::string(100, '[') + std::string(100, ']') + "}");
  auto value = host::settings::read("key");
  ASSERT_FALSE(value);
  EXPECT_NE(value.error().text.find("is not a JSON object: nested deeper than 64 levels"), std::string::npos)
      << value.error().text;
}

TEST(AppSettings, EnvironmentNameIsPrefixedUpperCase) {
  EXPECT_EQ(host::settings::environment_name("google_client_id"), "FM_GOOGLE_CLIENT_ID");
}

}  // namespace
