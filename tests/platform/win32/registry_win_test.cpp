// The registry layer on Wine's real registry, in a key of its own below the current user's
// root: keys made along a path, the string types and their conversions, subkey walks, removal,
// and the system error codes of each failure. Values are checked with the raw calls too.
#include <gtest/gtest.h>
#include <windows.h>

#include <random>

#include "platform/registry.h"
#include "platform/win32/wide_text.h"

namespace {

using platform::registry::Root;
using platform::win32::to_wide;

// Fixture for the registry tests. Data goes in through one side and is checked through the other:
// put_raw and put_units write with the plain Win32 calls what registry() must read, and what
// registry() writes is read back with RegGetValueW. Keys are named relative to base_, so a test
// cannot touch other settings by a short name such as "k".
class RegistryWin : public ::testing::Test {
 protected:
  // The random number keeps a run from meeting keys left by an earlier run that was killed before
  // its destructor.
  RegistryWin() : base_("Software\\FmRegistryTest-" + std::to_string(std::random_device()())) {}
  // Runs after a failed ASSERT too, since gtest still destroys the fixture. The result is ignored
  // because a test that stopped early may have made no key.
  ~RegistryWin() override { RegDeleteTreeW(HKEY_CURRENT_USER, to_wide(base_).c_str()); }

  std::string path(const std::string& below) const { return base_ + "\\" + below; }
  // Writes raw data of any type, as another program would.
  void put_raw(const std::string& key, const std::wstring& name, DWORD type, const void* data, DWORD size) {
    HKEY opened = nullptr;
    // Creates the missing keys along the path, so callers need not make "k" first. A failed ASSERT
    // here returns from put_raw only, not from the calling test.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, to_wide(path(key)).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &opened, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(opened, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(opened);
  }
  // Stores exactly the given units and adds no NUL, so each caller decides how the text ends. The
  // registry counts bytes, hence the multiplication: L"bare" is 4 units and 8 bytes.
  void put_units(const std::string& key, const std::wstring& name, DWORD type, const std::wstring& units) {
    put_raw(key, name, type, units.data(), static_cast<DWORD>(units.size() * sizeof(wchar_t)));
  }
  // A key that does not open and a value that cannot be read both come back as an error, so a
  // caller that must tell them apart looks at the error text or reads a second value of the same
  // key.
  Result<std::string> read(const std::string& key, const std::string& name) {
    auto opened = registry().open_key(Root::CurrentUser, path(key));
    if (!opened) return fail(opened.error());
    return registry().get_string(**opened, name);
  }
  static platform::registry::Registry& registry() { return platform::registry::system_registry(); }

  std::string base_;
};

TEST_F(RegistryWin, CreatedKeysHoldStringsWrittenAsTheShellReadsThem) {
  auto key = registry().create_key(Root::CurrentUser, path("a\\b\\c"));
  ASSERT_TRUE(key) << key.error().text;
  const std::string text = "Открыть в é中😀";
  // The empty name addresses the key's default value, which the raw call below also reads with
  // L"".
  ASSERT_TRUE(registry().set_string(**key, "", text));
  ASSERT_TRUE(registry().set_string(**key, "Icon", "C:\\Program Files\\x.exe"));
  EXPECT_TRUE(registry().open_key(Root::CurrentUser, path("a\\b"))) << "every key along the path exists";

  // REG_SZ, the UTF-16 text and one NUL, the size counting it.
  DWORD type = 0;
  wchar_t data[64] = {};
  DWORD size = sizeof data;
  // RRF_RT_ANY with RRF_NOEXPAND accepts the value whatever its type, so that a wrong type shows
  // up in the check of `type` and not as a failed call.
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, to_wide(path("a\\b\\c")).c_str(), L"", RRF_RT_ANY | RRF_NOEXPAND, &type,
                         data, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::wstring(data), to_wide(text));
  // The size is in bytes and follows UTF-16 units, not characters: the emoji is a surrogate pair
  // and adds 4 bytes, and the closing NUL adds 2.
  EXPECT_EQ(size, (to_wide(text).size() + 1) * sizeof(wchar_t));
  EXPECT_EQ(read("a\\b\\c", ""), text);

  // An existing key opens alike, and a value of another type is replaced.
  const DWORD number = 7;
  // Turns "Icon" into a number first. get_string refuses a REG_DWORD, so the last read succeeds
  // only if set_string replaced the type along with the data.
  put_raw("a\\b\\c", L"Icon", REG_DWORD, &number, sizeof number);
  auto again = registry().create_key(Root::CurrentUser, path("a\\b\\c"));
  ASSERT_TRUE(again);
  ASSERT_TRUE(registry().set_string(**again, "Icon", "back to text"));
  EXPECT_EQ(read("a\\b\\c", "Icon"), "back to text");
}

TEST_F(RegistryWin, StringTypesAndTheirNulsAreRead) {
  // The lengths are spelled out because a wstring made from the literal alone would stop at its
  // first NUL. They count the written NULs: 14 characters and one NUL make 15 here, and "one",
  // "two" and three NULs make 9 below.
  put_units("k", L"expand", REG_EXPAND_SZ, std::wstring(L"%SystemRoot%\\x\0", 15));
  put_units("k", L"multi", REG_MULTI_SZ, std::wstring(L"one\0two\0\0", 9));
  put_units("k", L"extra nuls", REG_SZ, std::wstring(L"ZemrathTovimark\0\0\0", 18));
  // With no NUL stored, only the value's size tells where the text ends.
  put_units("k", L"no nul", REG_SZ, std::wstring(L"bare"));
  put_units("k", L"empty", REG_SZ, std::wstring(L"\0", 1));
  put_units("k", L"lone surrogate", REG_SZ, std::wstring(L"a\xD800z\0", 4));
  const std::wstring long_text(5000, L'x');
  // 5001 units, or 10,002 bytes, so a reader with a small fixed buffer would fail or cut the text.
  put_units("k", L"long", REG_SZ, long_text + L'\0');
  // What the reader makes of each: variables stay unexpanded, the strings of a multi value are
  // joined by newlines with none after the last, closing NULs are dropped, and the unpaired
  // surrogate becomes U+FFFD, the bytes EF BF BD.
  const std::pair<const char*, std::string> cases[] = {
      {"expand", "%SystemRoot%\\x"},
      {"multi", "one\ntwo"},
      {"extra nuls", "ZemrathTovimark"},
      {"no nul", "bare"},
      {"empty", ""},
      {"lone surrogate", "a\xEF\xBF\xBDz"},
      {"long", std::string(5000, 'x')},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(read("k", name), text) << name;
}

TEST_F(RegistryWin, FailuresCarryTheSystemErrorCode) {
  const DWORD number = 1;
  put_raw("k", L"number", REG_DWORD, &number, sizeof number);
  // The bytes would pass as text; the value is refused for its type, not its content.
  put_raw("k", L"binary", REG_BINARY, "ab", 2);
  const auto missing_key = registry().open_key(Root::CurrentUser, path("absent"));
  // The expected ending is 14 characters long, so a size above 16 proves that at least 3
  // characters of message stand before it.
  ASSERT_FALSE(missing_key);
  // The system's own message, its full stop kept, then the code.
  EXPECT_TRUE(missing_key.error().text.ends_with(". (os error 2)") && missing_key.error().text.size() > 16)
      << missing_key.error().text;
  // Code 2 means not found, for a value as for a key; 222 marks a value that exists but is not a
  // string type.
  const std::pair<const char*, const char*> cases[] = {
      {"absent value", "(os error 2)"}, {"number", "(os error 222)"}, {"binary", "(os error 222)"}};
  for (const auto& [name, code] : cases) {
    const auto value = read("k", name);
    ASSERT_FALSE(value) << name;
    EXPECT_TRUE(value.error().text.ends_with(code)) << name << ": " << value.error().text;
  }
  auto key = registry().open_key(Root::CurrentUser, path("k"));
  ASSERT_TRUE(key);
  EXPECT_FALSE(registry().set_string(**key, "x", "y")) << "a key opened for reading takes no writes";
  const auto no_value = registry().delete_value(**key, "absent value");
  EXPECT_FALSE(no_value);
}

TEST_F(RegistryWin, TreesGoWholeAndValuesOneByOne) {
  for (const char* key : {"t\\one\\deep", "t\\two", "t\\three"})
    ASSERT_TRUE(registry().create_key(Root::CurrentUser, path(key)));
  // create_key on an existing key serves to get a writable handle; one from open_key would refuse
  // the writes below.
  auto two = registry().create_key(Root::CurrentUser, path("t\\two"));
  ASSERT_TRUE(registry().set_string(**two, "v", "x"));
  ASSERT_TRUE(registry().set_string(**two, "w", "y"));
  ASSERT_TRUE(registry().delete_value(**two, "v"));
  EXPECT_FALSE(read("t\\two", "v"));
  // Reading "w" also shows that the key still opens, so the failure just above is down to the
  // deleted value "v".
  EXPECT_EQ(read("t\\two", "w"), "y");

  ASSERT_TRUE(registry().delete_tree(Root::CurrentUser, path("t\\one")));
  EXPECT_FALSE(registry().open_key(Root::CurrentUser, path("t\\one\\deep")));
  EXPECT_FALSE(registry().open_key(Root::CurrentUser, path("t\\one")));
  EXPECT_TRUE(registry().open_key(Root::CurrentUser, path("t\\two")));
  // Deleting an absent tree is an error, not a silent success.
  const auto again = registry().delete_tree(Root::CurrentUser, path("t\\one"));
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().text.ends_with("(os error 2)")) << again.error().text;
  // An empty path would mean HKEY_CURRENT_USER itself, and deleting that tree would wipe the
  // settings of whoever runs the tests.
  EXPECT_FALSE(registry().delete_tree(Root::CurrentUser, "")) << "never the root itself";
}

TEST_F(RegistryWin, SubkeyWalkGivesEachNameThenTheEnd) {
  for (const char* key : {"w\\{B}", "w\\A", "w\\é中"}) ASSERT_TRUE(registry().create_key(Root::CurrentUser, path(key)));
  // A name that is not valid UTF-16: an error item, and the walk goes on past it.
  HKEY odd = nullptr;
  // Made with the raw call: "z" followed by a low surrogate with no high one before it.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (to_wide(path("w")) + L"\\z\xDC00").c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &odd, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(odd);
  auto walk = registry().open_key(Root::CurrentUser, path("w"));
  ASSERT_TRUE(walk);
  std::vector<std::string> names;
  std::vector<std::string> errors;
  // Four subkeys take indexes 0 to 3, and index 4 should report the end. The limit of 10 stops a
  // walk that never reports one.
  for (std::uint32_t index = 0; index < 10; ++index) {
    auto name = registry().subkey_name(**walk, index);
    if (!name) {
      errors.push_back(name.error().text);
      continue;
    }
    // Three outcomes: an error is collected and the walk moves to the next index, an empty
    // optional is the end, anything else is a name. An end reported as an error would show up as
    // extra entries in `errors`.
    if (!*name) break;
    names.push_back(**name);
  }
  // Sorted because the order of the walk is not what is checked. Byte order puts "A" (41) before
  // "{" (7B) and "é" (C3).
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "{B}", "é中"}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].ends_with("(os error 9)")) << errors[0];
}

}  // namespace
