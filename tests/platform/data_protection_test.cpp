// Per-user data protection: sealed bytes round-trip and betray tampering where a keyring
// answers (run under with_keyring.sh), and the caller is told to fall back where none does.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fs_services/scoped_env.h"
#include "platform/data_protection.h"
#include "sealing_checks.h"
#include "support/scratch_folder.h"

namespace {

namespace protection = platform::data_protection;

// "1": an unlocked keyring answers; "no-login": a keyring daemon with no keyring set up yet.
bool keyring_expected(const char* kind = "1") {
  const char* flag = std::getenv("FM_TEST_KEYRING");
  return flag != nullptr && std::string(flag) == kind;
}

TEST(DataProtection, SealedBytesRoundTripAndRefuseTampering) {
  if (!keyring_expected()) GTEST_SKIP() << "runs under with_keyring.sh";
  test_support::expect_sealed_round_trips_and_refuses_tampering();
}

// Storing a first key would make the keyring prompt for a new keyring's password: the save
// says plainly that a keyring must be set up, keeps nothing, and asks nothing of the user.
TEST(DataProtection, NoLoginKeyringIsSaidPlainlyWithoutAPrompt) {
  if (!keyring_expected("no-login")) GTEST_SKIP() << "runs under with_keyring.sh --no-login-keyring";
  auto sealed = protection::protect("secret");
  ASSERT_FALSE(sealed);
  EXPECT_EQ(sealed.error().text, protection::kNoKeyringSetUp);
  EXPECT_EQ(protection::unprotect(std::string(1, protection::kSealedFormVersion) + std::string(40, 'x')).error().text,
            "The key that protected this data is not in the user's keyring");
}

TEST(DataProtection, WithoutASessionBusTheCallerKeepsThePlainBytes) {
  test_support::ScratchFolder runtime;  // a runtime folder with no bus in it
  test_support::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.root().c_str());
  test_support::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  auto sealed = protection::protect("secret");
  ASSERT_TRUE(sealed) << sealed.error().text;
  EXPECT_FALSE(*sealed);
  EXPECT_FALSE(protection::unprotect(std::string(1, protection::kSealedFormVersion) + std::string(40, 'x')));
}

}  // namespace
