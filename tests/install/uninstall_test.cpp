// Finding the program's uninstall entry, and the uninstall on a desktop where nothing is
// installed system-wide.
#include <gtest/gtest.h>

#include "install/installer_launch.h"
#include "install/product_code.h"
#include "support/memory_registry.h"

namespace {

using platform::registry::Root;

// Checks how the uninstall finds its target and what it passes on: the shape of a product code,
// the match of one entry, the walk over both registry roots, and the argument list built from the
// code. The code ends up as an argument after /x, which is why only a complete GUID in braces is
// accepted, in either letter case.
TEST(UninstallTest, ProductCodeIsAWholeGuidInBraces) {
  for (const char* code : {"{6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}", "{6f1a2b3c-4d5e-6f70-8192-a3b4c5d6e7f8}"}) {
    EXPECT_TRUE(install::is_product_code(code)) << code;
  }
  // Each text breaks the shape in its own way: no GUID, a brace missing, no braces, a trailing
  // space, a G among the hex digits. The one with a moved dash still has 38 characters, all of
  // permitted kinds, so checking length and characters alone would let it through.
  for (const char* code :
       {"{Zemrath Tovimark}", "{6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8", "6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8",
        "{6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8} ", "{6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7FG}",
        "{6F1A2B3C4D5E-6F70-8192-A3B4C5D6E7F8-}", "{ /x C:\\evil.msi }", ""}) {
    EXPECT_FALSE(install::is_product_code(code)) << code;
  }
}

TEST(UninstallTest, OurEntryNeedsTheNameAndAProductCode) {
  const std::string code = "{6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}";
  EXPECT_TRUE(install::is_our_uninstall_entry(code, "Zemrath Tovimark 1.10.22"));
  EXPECT_TRUE(install::is_our_uninstall_entry(code, "Tovimark"));
  // The product's word may stand anywhere in the display name, but its letter case must match.
  EXPECT_FALSE(install::is_our_uninstall_entry(code, "zemrath tovimark"));
  EXPECT_FALSE(install::is_our_uninstall_entry(code, std::nullopt));
  // The right name is not enough: the entry's key must itself be a product code, since that key is
  // what the uninstall uses.
  EXPECT_FALSE(install::is_our_uninstall_entry("Zemrath Tovimark", "Zemrath Tovimark"));
}

// The walk over the uninstall entries: the machine's root first, each root's entries in the
// registry's order, entries without the name or a product code passed over.
TEST(UninstallTest, ProductCodeLookupWalksTheMachineRootFirst) {
  // The codes differ in their first characters, 0A, 1B and 2C, so their sorted order is plain. One
  // case below adds kSecond before kFirst and still expects kFirst, which shows that the order of
  // insertion does not matter.
  const std::string kFirst = "{0A1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}";
  const std::string kSecond = "{1B1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}";
  const std::string kUser = "{2C1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}";
  const auto entry = [](const std::string& code) { return std::string(install::kUninstallKey) + "\\" + code; };
  struct Case {
    const char* what;
    std::vector<std::tuple<Root, std::string, const char*>> entries;  // a null name: no DisplayName
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"nothing there", {}, std::nullopt},
      {"both roots: the machine's wins",
       {{Root::CurrentUser, kUser, "Zemrath Tovimark"}, {Root::LocalMachine, kSecond, "Zemrath Tovimark 1.10.22"}},
       kSecond},
      {"two under one root: the first in order",
       {{Root::LocalMachine, kSecond, "Tovimark"}, {Root::LocalMachine, kFirst, "Tovimark"}},
       kFirst},
      {"named after the product, not a code",
       {{Root::LocalMachine, "Zemrath Tovimark", "Zemrath Tovimark"}},
       std::nullopt},
      {"the word in lower case", {{Root::LocalMachine, kFirst, "zemrath tovimark"}}, std::nullopt},
      {"inside a longer text", {{Root::CurrentUser, kUser, "The Zemrath Tovimark suite (x64)"}}, kUser},
      {"no DisplayName, then the user's",
       {{Root::LocalMachine, kFirst, nullptr}, {Root::CurrentUser, kUser, "Zemrath Tovimark"}},
       kUser},
  };
  for (const Case& c : cases) {
    // A fresh registry for each case, so entries of one cannot answer for the next.
    test_support::MemoryRegistry registry;
    for (const auto& [root, code, name] : c.entries) {
      if (name != nullptr) {
        registry.put(entry(code), "DisplayName", name, root);
      } else {
        // Some other value has to be written, or the key would not exist and the case would only
        // repeat an absent entry.
        registry.put(entry(code), "Publisher", "Zemrath", root);
      }
    }
    EXPECT_EQ(install::find_msi_product_code(registry), c.found) << c.what;
  }
}

TEST(UninstallTest, ArgumentsWithAndWithoutPurge) {
  const std::string code = "{6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}";
  // Each argument is an item of its own. Without purge the property is left out altogether, not
  // passed with another value.
  EXPECT_EQ(install::uninstall_arguments(code, true), (std::vector<std::string>{"/x", code, "PURGEDATA=1"}));
  EXPECT_EQ(install::uninstall_arguments(code, false), (std::vector<std::string>{"/x", code}));
}

TEST(UninstallTest, NothingInstalledHereAnswersNotFound) {
  for (bool purge : {true, false}) {
    // Takes no registry, so it looks at the computer the test runs on: the answer holds only where
    // the program is not installed. Purge makes no difference to it.
    const auto answer = install::uninstall_app(purge);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().text, install::kNotInstalled);
  }
}

}  // namespace
