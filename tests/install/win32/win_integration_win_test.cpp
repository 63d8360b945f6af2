// The three shell integrations through their command bodies on Wine's real registry: the keys,
// types and data that the shell reads, the enable and disable sequences, and the status read
// back. Values are checked with the raw registry calls, not through the layer that wrote them.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>

#include "child_role.h"
#include "install/commands.h"
#include "install/registry_integration.h"
#include "install/win_integration.h"
#include "platform/win32/wide_text.h"
#include "support/command_harness.h"

namespace {

namespace reg = install::registry;
using platform::win32::to_utf8;
using platform::win32::to_wide;

// The program's own key under each of the three roots. The tests may delete these whole, while the
// roots are shared with other programs.
const std::string kFolderVerb = std::string(reg::kFolderRoot) + "\\ZemrathTovimark";
const std::string kBackgroundVerb = std::string(reg::kBackgroundRoot) + "\\ZemrathTovimark";
const std::string kDriveVerb = std::string(reg::kDriveRoot) + "\\ZemrathTovimark";

// Keeps the type and the raw units, so a wrong registry type or a missing final NUL makes two
// values differ even when the text looks the same.
struct Value {
  DWORD type;
  std::wstring data;  // every unit stored, NULs included
  bool operator==(const Value&) const = default;
};
using Values = std::map<std::wstring, Value>;

// The NUL is part of the stored data: "ab" becomes three units, six bytes.
Value sz(const std::string& text) { return {REG_SZ, to_wide(text) + L'\0'}; }

// Every value of the key under the current user's root, or none when it does not open.
std::optional<Values> values_of(const std::string& path) {
  HKEY key = nullptr;
  // No result and an empty map mean different things: the first is a key that does not open, the
  // second a key that holds no values. The tests rely on both.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, to_wide(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  Values values;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    // The call overwrites both lengths with what it found, so they must be reset to the buffer
    // sizes before each value. Declaring them inside the loop does that.
    DWORD name_length = 256;
    BYTE data[4096];
    DWORD size = sizeof data;
    DWORD type = 0;
    // Ends the listing after the last value, but also at one that does not fit, so test values
    // must stay within 255 characters of name and 4096 bytes of data.
    if (RegEnumValueW(key, index, name, &name_length, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    values[std::wstring(name, name_length)] = {type,
                                               std::wstring(reinterpret_cast<wchar_t*>(data), size / sizeof(wchar_t))};
  }
  RegCloseKey(key);
  return values;
}

// Stores exactly the units given and adds no NUL, so a test can write data with too many NULs or
// none. Creates the key when it is absent.
void put(const std::string& path, const std::wstring& name, DWORD type, const std::wstring& units) {
  HKEY key = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_CURRENT_USER, to_wide(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(units.data()),
                           static_cast<DWORD>(units.size() * sizeof(wchar_t))),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// The default value is the one with the empty name. Other values and the subkeys stay, and an
// absent key needs no work.
void remove_default(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, to_wide(path).c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  RegDeleteValueW(key, L"");
  RegCloseKey(key);
}

// Compares all three flags at once, so a change to one integration that disturbs another is
// noticed.
bool status_is(bool menu, bool handler, bool win_e) {
  const auto status = install::get_win_integration();
  return status.context_menu == menu && status.default_handler == handler && status.win_e == win_e;
}

class WinIntegrationWin : public ::testing::Test {
 protected:
  // Clears before the test as well as after it, because a run that broke off may have left its
  // keys behind.
  WinIntegrationWin() : exe_(to_utf8(win32_test::own_program())) { clear(); }
  ~WinIntegrationWin() override { clear(); }

  // Nothing of the program's, nor of the tests', under the user's classes.
  static void clear() {
    // Deletes the keys with everything below them, the "command" subkeys included.
    for (const auto& verb : {kFolderVerb, kBackgroundVerb, kDriveVerb, std::string(reg::kWinEClassKey)}) {
      RegDeleteTreeW(HKEY_CURRENT_USER, to_wide(verb).c_str());
    }
    // Here only the default value goes, since the root keys hold other programs' verbs. The
    // background root is not listed because no default is written there.
    for (const char* root : {reg::kFolderRoot, reg::kDriveRoot}) remove_default(root);
  }

  std::string exe_;
};

TEST_F(WinIntegrationWin, DefaultHandlerPutsTheVerbUnderThreeRootsAndNamesItTwice) {
  EXPECT_TRUE(status_is(false, false, false));
  ASSERT_TRUE(install::set_win_integration("default_handler", true));
  ASSERT_TRUE(install::set_win_integration("default_handler", true)) << "twice is once";
  const std::string quoted = "\"" + exe_ + "\"";
  // Folder and drive verbs receive the clicked item as %1; the background verb has no clicked item
  // and uses %V for the open folder. The whole set of values is compared, so an unexpected extra
  // one fails too. In the command the program's path is quoted, in "Icon" it is not.
  for (const auto& [verb, placeholder] : {std::pair{kFolderVerb, "%1"}, {kBackgroundVerb, "%V"}, {kDriveVerb, "%1"}}) {
    EXPECT_EQ(values_of(verb), (Values{{L"", sz("Открыть в Tovimark")}, {L"Icon", sz(exe_)}})) << verb;
    EXPECT_EQ(values_of(verb + "\\command"), (Values{{L"", sz(quoted + " \"" + placeholder + "\"")}})) << verb;
  }
  // The verb's name, 15 characters and a NUL: 32 bytes.
  EXPECT_EQ(values_of(reg::kFolderRoot)->at(L""), sz("ZemrathTovimark"));
  EXPECT_EQ(values_of(reg::kFolderRoot)->at(L"").data.size() * sizeof(wchar_t), 32u);
  EXPECT_EQ(values_of(reg::kDriveRoot)->at(L""), sz("ZemrathTovimark"));
  // The root exists, as the parent of the verb's key, but has no default value.
  EXPECT_FALSE(values_of(reg::kBackgroundRoot)->contains(L""));
  // Enabling the default handler alone also switches the context menu on, as the default names a
  // verb that has to exist.
  EXPECT_TRUE(status_is(true, true, false));

  ASSERT_TRUE(install::set_win_integration("default_handler", false));
  EXPECT_TRUE(status_is(true, false, false)) << "disabling the default leaves the verb";
  EXPECT_FALSE(values_of(reg::kDriveRoot)->contains(L""));
  EXPECT_TRUE(values_of(kDriveVerb + "\\command"));
}

TEST_F(WinIntegrationWin, ContextMenuOffTakesTheDefaultsFirstAndLeavesOthersAlone) {
  ASSERT_TRUE(install::set_win_integration("default_handler", true));
  // A foreign value inside our own verb key does not save it: the key is removed whole.
  put(kFolderVerb, L"Extra", REG_SZ, L"someone else's");
  ASSERT_TRUE(install::set_win_integration("context_menu", false));
  EXPECT_TRUE(status_is(false, false, false));
  for (const auto& verb : {kFolderVerb, kBackgroundVerb, kDriveVerb}) EXPECT_EQ(values_of(verb), std::nullopt) << verb;
  EXPECT_EQ(values_of(reg::kFolderRoot), Values{}) << "the root stays, without our default";

  // Another program's default stays; ours on the drive root goes.
  ASSERT_TRUE(install::set_win_integration("context_menu", true));
  // The explicit length keeps the NUL in the string: nine letters and the NUL make 10, and
  // "ZemrathTovimark" makes 16.
  put(reg::kFolderRoot, L"", REG_SZ, std::wstring(L"OtherVerb\0", 10));
  put(reg::kDriveRoot, L"", REG_SZ, std::wstring(L"ZemrathTovimark\0", 16));
  // Ours on the drive root is not enough, because the status looks at the folder root, where
  // another verb is now the default.
  EXPECT_TRUE(status_is(true, false, false));
  ASSERT_TRUE(install::set_win_integration("default_handler", false));
  EXPECT_EQ(values_of(reg::kFolderRoot)->at(L""), sz("OtherVerb"));
  EXPECT_FALSE(values_of(reg::kDriveRoot)->contains(L""));
  ASSERT_TRUE(install::set_win_integration("context_menu", false)) << "off when already off succeeds too";
  // The call before removed the verbs, so this one finds nothing to delete and must still succeed.
  ASSERT_TRUE(install::set_win_integration("context_menu", false));
}

TEST_F(WinIntegrationWin, StatusReadsTheFolderVerbKeyAndTheFolderDefault) {
  struct Case {
    const char* what;
    DWORD type;
    std::wstring units;
    bool counts;
  };
  // The name has 15 letters, so the lengths 16, 17 and 18 stand for one, two and three NULs at the
  // end, all of which are ignored. Each text type counts, but letter case must match, and the same
  // letters stored as binary do not count.
  const Case cases[] = {
      {"expandable text", REG_EXPAND_SZ, std::wstring(L"ZemrathTovimark\0", 16), true},
      {"a multi-string", REG_MULTI_SZ, std::wstring(L"ZemrathTovimark\0\0", 17), true},
      {"extra trailing NULs", REG_SZ, std::wstring(L"ZemrathTovimark\0\0\0", 18), true},
      {"other letter case", REG_SZ, std::wstring(L"zemrathtovimark\0", 16), false},
      {"not text", REG_BINARY, std::wstring(L"ZemrathTovimark", 15), false},
  };
  for (const Case& c : cases) {
    put(reg::kFolderRoot, L"", c.type, c.units);
    EXPECT_EQ(install::get_win_integration().default_handler, c.counts) << c.what;
  }
  remove_default(reg::kFolderRoot);
  put(reg::kDriveRoot, L"", REG_SZ, std::wstring(L"ZemrathTovimark\0", 16));
  EXPECT_FALSE(install::get_win_integration().default_handler) << "the drive root does not count";

  put(kDriveVerb, L"", REG_SZ, std::wstring(L"label\0", 6));
  EXPECT_FALSE(install::get_win_integration().context_menu) << "only the folder root's verb counts";
  put(kFolderVerb, L"", REG_SZ, std::wstring(L"label\0", 6));
  EXPECT_TRUE(install::get_win_integration().context_menu) << "the verb key alone, without its command";
}

TEST_F(WinIntegrationWin, WinEWritesTwoValuesAndGoesWithItsWholeClassKey) {
  ASSERT_TRUE(install::set_win_integration("win_e", true));
  // "DelegateExecute" has to be present as text holding nothing but its NUL, one unit, which is
  // not the same as a value of zero bytes.
  const Values written{{L"", sz("\"" + exe_ + "\"")}, {L"DelegateExecute", {REG_SZ, std::wstring(1, L'\0')}}};
  EXPECT_EQ(values_of(reg::kWinECommandKey), written);
  EXPECT_TRUE(status_is(false, false, true));

  // Enabling again must repair the stale command and leave the foreign value beside it alone.
  put(reg::kWinECommandKey, L"Other", REG_SZ, std::wstring(L"kept\0", 5));
  put(reg::kWinECommandKey, L"", REG_SZ, std::wstring(L"stale\0", 6));
  ASSERT_TRUE(install::set_win_integration("win_e", true));
  auto rewritten = written;
  rewritten[L"Other"] = sz("kept");
  EXPECT_EQ(values_of(reg::kWinECommandKey), rewritten);

  // Adds a subkey that enabling did not create, to show that disabling removes the whole class key
  // and not just the command.
  put(std::string(reg::kWinEClassKey) + "\\DefaultIcon", L"", REG_SZ, std::wstring(L"x\0", 2));
  ASSERT_TRUE(install::set_win_integration("win_e", false));
  EXPECT_EQ(values_of(reg::kWinEClassKey), std::nullopt);
  EXPECT_TRUE(status_is(false, false, false));
  EXPECT_TRUE(install::set_win_integration("win_e", false)) << "an absent class key";
}

TEST_F(WinIntegrationWin, TheCommandsAnswerThroughTheDispatcher) {
  test_support::CommandHarness harness{test_support::table_of(install::add_install_commands)};
  const auto before = harness.call("get_win_integration", Json::object());
  ASSERT_TRUE(before.ok);
  // The front end receives this text, so the field names are pinned along with the values.
  EXPECT_EQ(before.value.dump(), "{\"context_menu\":false,\"default_handler\":false,\"win_e\":false}");
  const auto set = harness.call("set_win_integration", Json{{"feature", "win_e"}, {"enable", true}});
  ASSERT_TRUE(set.ok) << set.error;
  EXPECT_EQ(set.value, nullptr);
  // The command must be answered exactly once.
  EXPECT_EQ(set.times, 1);
  EXPECT_EQ(harness.call("get_win_integration", Json::object()).value.dump(),
            "{\"context_menu\":false,\"default_handler\":false,\"win_e\":true}");
  // A wrong letter case is an error for the caller, and it comes back through the dispatcher with
  // the same text as from the direct call.
  EXPECT_EQ(harness.call("set_win_integration", Json{{"feature", "Win_e"}, {"enable", false}}).error,
            "Unknown feature");
}

TEST_F(WinIntegrationWin, OtherFeatureNamesWriteNothing) {
  // Near misses of the real names: letter case, a trailing blank, a hyphen for the underscore.
  // Disabling is tried too, as an unknown name must be refused rather than pass for something
  // already off.
  for (const char* feature : {"Context_menu", "win_e ", "WIN_E", "", "default-handler"}) {
    for (bool enable : {true, false}) {
      const auto answer = install::set_win_integration(feature, enable);
      ASSERT_FALSE(answer) << feature;
      EXPECT_EQ(answer.error().text, "Unknown feature");
    }
  }
  // The fixture cleared the keys beforehand, so anything found now would have been written by a
  // refused call.
  EXPECT_TRUE(status_is(false, false, false));
  EXPECT_EQ(values_of(kFolderVerb), std::nullopt);
}

}  // namespace
