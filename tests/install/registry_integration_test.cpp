// The registry sequences of the shell integration, run against a registry held in memory with
// the same semantics (keys created along a path, whole-tree removal, refused writes), so that
// their edge cases are checked on every build; the win32 build runs them on the real registry.
#include <gtest/gtest.h>

#include "install/registry_integration.h"
#include "support/memory_registry.h"

namespace {

namespace reg = install::registry;
using test_support::kDenied;
using test_support::MemoryRegistry;

// Drives the context menu, default handler and Win+E switches against a registry in memory, then
// compares the exact keys and values left behind with what read_status reports. The default
// handler builds on the context menu verb: enabling it writes the verb first, and disabling it
// leaves the verb in place. A refused write ends a sequence where it stands, without undoing
// earlier steps, so several tests pin down the half-finished state.
const std::string kExe = "C:\\Program Files\\Zemrath Tovimark\\tovimark.exe";
const std::string kFolderVerb = std::string(reg::kFolderRoot) + "\\ZemrathTovimark";
const std::string kBackgroundVerb = std::string(reg::kBackgroundRoot) + "\\ZemrathTovimark";
const std::string kDriveVerb = std::string(reg::kDriveRoot) + "\\ZemrathTovimark";

using Values = std::map<std::string, std::string>;

// Compares the three flags together, so a check on one switch also shows that the other two did
// not move with it.
bool status_is(const install::WinIntegrationStatus& status, bool menu, bool handler, bool win_e) {
  return status.context_menu == menu && status.default_handler == handler && status.win_e == win_e;
}

TEST(RegistryIntegrationTest, VerbUnderThreeRootsWithItsPlaceholders) {
  MemoryRegistry registry;
  EXPECT_TRUE(status_is(reg::read_status(registry), false, false, false));
  // Put in place before the verb is first written: enabling must add its own values to an existing
  // key, not replace the key.
  registry.put(kFolderVerb, "Extra", "someone else's");
  ASSERT_TRUE(reg::set_context_menu(registry, kExe, true));
  ASSERT_TRUE(reg::set_context_menu(registry, kExe, true)) << "twice is once";
  const std::string quoted = "\"" + kExe + "\"";
  EXPECT_EQ(registry.values(kFolderVerb),
            (Values{{"", "Открыть в Tovimark"}, {"Extra", "someone else's"}, {"Icon", kExe}}));
  // The program's path contains a space, so it is quoted in the command, while the Icon value
  // holds it bare. A folder or drive arrives as %1; a click on a folder's background has no
  // selected item, so that verb takes the folder from %V.
  EXPECT_EQ(registry.values(kFolderVerb + "\\command"), (Values{{"", quoted + " \"%1\""}}));
  EXPECT_EQ(registry.values(kBackgroundVerb + "\\command"), (Values{{"", quoted + " \"%V\""}}));
  EXPECT_EQ(registry.values(kDriveVerb + "\\command"), (Values{{"", quoted + " \"%1\""}}));
  EXPECT_TRUE(status_is(reg::read_status(registry), true, false, false));

  // Removal takes the verb's whole tree, so even a subkey written by someone else goes with it.
  registry.put(kDriveVerb + "\\other", "", "added by others");
  ASSERT_TRUE(reg::set_context_menu(registry, kExe, false));
  for (const auto& verb : {kFolderVerb, kBackgroundVerb, kDriveVerb})
    EXPECT_EQ(registry.values(verb), std::nullopt) << verb;
  EXPECT_EQ(registry.values(kDriveVerb + "\\other"), std::nullopt);
  EXPECT_TRUE(registry.values(reg::kDriveRoot)) << "the root stays";
  EXPECT_TRUE(reg::set_context_menu(registry, kExe, false)) << "removing nothing succeeds";
}

TEST(RegistryIntegrationTest, FailureUnderTheSecondRootKeepsTheFirstAndSkipsTheThird) {
  MemoryRegistry registry;
  // The roots are written in the order folder, background, drive, so refusing the second shows
  // both what is kept and what is never reached.
  registry.denied.insert(kBackgroundVerb);
  auto answer = reg::set_context_menu(registry, kExe, true);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().text, kDenied);
  EXPECT_TRUE(registry.values(kFolderVerb + "\\command"));
  EXPECT_EQ(registry.values(kDriveVerb), std::nullopt);
  // The menu counts as on with the verb under the folder root alone; the status does not require
  // all three roots.
  EXPECT_TRUE(status_is(reg::read_status(registry), true, false, false));
}

TEST(RegistryIntegrationTest, DefaultHandlerNamesTheVerbAndRemovesOnlyItsOwnName) {
  MemoryRegistry registry;
  ASSERT_TRUE(reg::set_default_handler(registry, kExe, true));
  EXPECT_EQ(registry.values(reg::kFolderRoot)->at(""), "ZemrathTovimark");
  EXPECT_EQ(registry.values(reg::kDriveRoot)->at(""), "ZemrathTovimark");
  // Only the folder and drive roots get a default verb. The background root exists, because the
  // verb was written below it, but has no default value.
  EXPECT_FALSE(registry.values(reg::kBackgroundRoot)->contains(""));
  EXPECT_TRUE(status_is(reg::read_status(registry), true, true, false));

  // The drive root still names the program's verb here, yet the handler reads as off: both roots
  // must agree for it to count as on.
  registry.put(reg::kFolderRoot, "", "OtherVerb");
  EXPECT_TRUE(status_is(reg::read_status(registry), true, false, false));
  ASSERT_TRUE(reg::set_default_handler(registry, kExe, false));
  // Disabling compares before it removes: the folder root names another verb and keeps it, while
  // the drive root names this one and loses it.
  EXPECT_EQ(registry.values(reg::kFolderRoot)->at(""), "OtherVerb");
  EXPECT_FALSE(registry.values(reg::kDriveRoot)->contains(""));
  EXPECT_TRUE(registry.values(kFolderVerb)) << "the verb stays";

  registry.put(reg::kFolderRoot, "", "zemrathtovimark");
  EXPECT_FALSE(reg::read_status(registry).default_handler) << "letter case counts";
}

TEST(RegistryIntegrationTest, DisablingTheDefaultCreatesMissingRootsAndFailsOnlyWhenOneIsRefused) {
  MemoryRegistry registry;
  ASSERT_TRUE(reg::set_default_handler(registry, kExe, false));
  // An empty map means the key exists without values; a missing key would give nullopt. Disabling
  // therefore opens the roots by creating them.
  EXPECT_EQ(registry.values(reg::kFolderRoot), Values{});
  EXPECT_EQ(registry.values(reg::kDriveRoot), Values{});

  MemoryRegistry refusing;
  refusing.denied.insert(reg::kFolderRoot);
  refusing.put(reg::kDriveRoot, "", "ZemrathTovimark");
  auto answer = reg::set_default_handler(refusing, kExe, false);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().text, kDenied);
  EXPECT_EQ(refusing.values(reg::kDriveRoot)->at(""), "ZemrathTovimark") << "the drive root is not visited";

  MemoryRegistry no_verb;
  // The verb is written before any root is pointed at it, so a refusal here cannot leave a default
  // that names a missing verb.
  no_verb.denied.insert(kFolderVerb);
  no_verb.put(reg::kFolderRoot, "", "OtherVerb");
  ASSERT_FALSE(reg::set_default_handler(no_verb, kExe, true));
  EXPECT_EQ(no_verb.values(reg::kFolderRoot)->at(""), "OtherVerb") << "no default touched when the verb fails";
}

TEST(RegistryIntegrationTest, WinECommandAndItsWholeClassKey) {
  MemoryRegistry registry;
  ASSERT_TRUE(reg::set_win_e(registry, kExe, true));
  // A second enable rewrites the two values it owns and leaves any other value in the command key.
  registry.put(reg::kWinECommandKey, "Other", "kept on rewrite");
  ASSERT_TRUE(reg::set_win_e(registry, kExe, true));
  EXPECT_EQ(registry.values(reg::kWinECommandKey),
            (Values{{"", "\"" + kExe + "\""}, {"DelegateExecute", ""}, {"Other", "kept on rewrite"}}));
  EXPECT_TRUE(status_is(reg::read_status(registry), false, false, true));

  // This key lies beside the command's branch, under the same class key. It disappears too, since
  // disabling removes the class key as a whole.
  registry.put(std::string(reg::kWinEClassKey) + "\\DefaultIcon", "", "added by others");
  ASSERT_TRUE(reg::set_win_e(registry, kExe, false));
  EXPECT_EQ(registry.values(reg::kWinEClassKey), std::nullopt);
  EXPECT_FALSE(reg::read_status(registry).win_e);
  EXPECT_TRUE(reg::set_win_e(registry, kExe, false)) << "absent class key";

  MemoryRegistry half;
  // Refuses values but not the key itself: the command key is created, then the first write into
  // it fails. Nothing removes the key again, and read_status looks only for its presence.
  half.denied_values.insert("HKCU\\" + std::string(reg::kWinECommandKey));
  ASSERT_FALSE(reg::set_win_e(half, kExe, true));
  EXPECT_TRUE(reg::read_status(half).win_e) << "the key alone counts as on";
}

}  // namespace
