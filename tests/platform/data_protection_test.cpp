// Per-user data protection: sealed bytes round-trip and betray tampering where a keyring
// answers (run under with_keyring.sh), and the caller is told to fall back where none does.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fs_services/scoped_env.h"
#include "platform/data_protection.h"
#include "support/scratch_folder.h"

namespace {

namespace protection = platform::data_protection;

bool keyring_expected() {
  const char* flag = std::getenv("FM_TEST_KEYRING");
  return flag != nullptr && std::string(flag) == "1";
}

TEST(DataProtection, SealedBytesRoundTripAndRefuseTampering) {
  if (!keyring_expected()) GTEST_SKIP() << "runs under with_keyring.sh";
  const std::string plain = "{\n  \"access_token\": \"a\xC3\xA9\\\"\"\n}";
  auto first = protection::protect(plain);
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(*first) << "the keyring of the private session did not answer";
  const std::string& sealed = **first;
  EXPECT_EQ(sealed[0], protection::kSealedFormVersion);
  EXPECT_EQ(sealed.find("access_token"), std::string::npos);

  // The key made by the first seal serves the next: both open, and their nonces differ.
  auto second = protection::protect(plain);
  ASSERT_TRUE(second && *second);
  EXPECT_NE(sealed, **second);
  for (const std::string& form : {sealed, **second}) {
    auto opened = protection::unprotect(form);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(*opened, plain);
  }

  std::string flipped = sealed;
  flipped[sealed.size() / 2] = static_cast<char>(flipped[sealed.size() / 2] ^ 0x20);
  for (const std::string& damaged : {flipped, sealed.substr(0, 20), std::string(1, protection::kSealedFormVersion)}) {
    EXPECT_FALSE(protection::unprotect(damaged));
  }
}

TEST(DataProtection, WithoutASessionBusTheCallerKeepsThePlainBytes) {
  test_support::ScratchFolder runtime;  // a runtime folder with no bus in it
  test_support::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.root().c_str());
  test_support::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  auto sealed = protection::protect("secret");
  ASSERT_TRUE(sealed) << sealed.error();
  EXPECT_FALSE(*sealed);
  EXPECT_FALSE(protection::unprotect(std::string(1, protection::kSealedFormVersion) + std::string(40, 'x')));
}

}  // namespace
