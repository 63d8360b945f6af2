// Finding the program's uninstall entry, and the uninstall on a desktop where nothing is
// installed system-wide.
#include <gtest/gtest.h>

#include "install/installer_launch.h"
#include "install/product_code.h"

namespace {

TEST(UninstallTest, ProductCodeIsAWholeGuidInBraces) {
  for (const char* code : {"{6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}", "{6f1a2b3c-4d5e-6f70-8192-a3b4c5d6e7f8}"}) {
    EXPECT_TRUE(install::is_product_code(code)) << code;
  }
  for (const char* code : {"{Zemrath Tovimark}", "{6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8", "6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8",
                           "{6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8} ", "{6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7FG}",
                           "{6F1A2B3C4D5E-6F70-8192-A3B4C5D6E7F8-}", "{ /x C:\\evil.msi }", ""}) {
    EXPECT_FALSE(install::is_product_code(code)) << code;
  }
}

TEST(UninstallTest, OurEntryNeedsTheNameAndAProductCode) {
  const std::string code = "{6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}";
  EXPECT_TRUE(install::is_our_uninstall_entry(code, "Zemrath Tovimark 1.10.22"));
  EXPECT_TRUE(install::is_our_uninstall_entry(code, "Tovimark"));
  EXPECT_FALSE(install::is_our_uninstall_entry(code, "zemrath tovimark"));
  EXPECT_FALSE(install::is_our_uninstall_entry(code, std::nullopt));
  EXPECT_FALSE(install::is_our_uninstall_entry("Zemrath Tovimark", "Zemrath Tovimark"));
}

TEST(UninstallTest, ArgumentsWithAndWithoutPurge) {
  const std::string code = "{6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}";
  EXPECT_EQ(install::uninstall_arguments(code, true), (std::vector<std::string>{"/x", code, "PURGEDATA=1"}));
  EXPECT_EQ(install::uninstall_arguments(code, false), (std::vector<std::string>{"/x", code}));
}

TEST(UninstallTest, NothingInstalledHereAnswersNotFound) {
  for (bool purge : {true, false}) {
    const auto answer = install::uninstall_app(purge);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), install::kNotInstalled);
  }
}

}  // namespace
