// The data protection API under the test's own user: sealed forms open again, differ from
// seal to seal, hold no plain text, and any damage is refused.
#include <gtest/gtest.h>

#include "platform/data_protection.h"

namespace {

namespace protection = platform::data_protection;

TEST(DataProtectionWin, SealedBytesRoundTripAndRefuseTampering) {
  const std::string plain = "{\n  \"access_token\": \"a\xC3\xA9\\\"\"\n}";
  auto first = protection::protect(plain);
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(*first);
  const std::string& sealed = **first;
  EXPECT_EQ(sealed[0], protection::kSealedFormVersion);
  EXPECT_EQ(sealed.find("access_token"), std::string::npos);

  auto second = protection::protect(plain);
  ASSERT_TRUE(second && *second);
  EXPECT_NE(sealed, **second);
  for (const std::string& form : {sealed, **second}) {
    auto opened = protection::unprotect(form);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(*opened, plain);
  }

  // The cipher text and the signature at the end (Wine, unlike Windows, passes over changes to
  // most of the blob's header).
  std::string flipped = sealed;
  flipped[sealed.size() * 3 / 4] = static_cast<char>(flipped[sealed.size() * 3 / 4] ^ 0x20);
  std::string signature_flipped = sealed;
  signature_flipped.back() = static_cast<char>(signature_flipped.back() ^ 0x01);
  std::string other_version = sealed;
  other_version[0] = '{';
  for (const std::string& damaged :
       {flipped, signature_flipped, sealed.substr(0, 20), sealed.substr(0, sealed.size() - 1), other_version,
        std::string(1, protection::kSealedFormVersion), std::string()}) {
    EXPECT_FALSE(protection::unprotect(damaged)) << damaged.size();
  }
}

}  // namespace
