// What every data protection must do with the bytes it seals, on either system.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/data_protection.h"

namespace test_support {

// Seals twice: both forms open again and differ (fresh nonces or salts), hold no plain text,
// and any damage to the cipher text, its tag or its framing is refused.
inline void expect_sealed_round_trips_and_refuses_tampering() {
  namespace protection = platform::data_protection;
  const std::string plain = "{\n  \"access_token\": \"a\xC3\xA9\\\"\"\n}";
  auto first = protection::protect(plain);
  ASSERT_TRUE(first) << first.error().text;
  ASSERT_TRUE(*first) << "no key store answered";
  const std::string& sealed = **first;
  EXPECT_EQ(sealed[0], protection::kSealedFormVersion);
  EXPECT_EQ(sealed.find("access_token"), std::string::npos);

  auto second = protection::protect(plain);
  ASSERT_TRUE(second && *second);
  EXPECT_NE(sealed, **second);
  for (const std::string& form : {sealed, **second}) {
    auto opened = protection::unprotect(form);
    ASSERT_TRUE(opened) << opened.error().text;
    EXPECT_EQ(*opened, plain);
  }

  // Late in the form: Wine's data protection, unlike Windows', passes over changes to most of
  // its blob's header.
  std::string flipped = sealed;
  flipped[sealed.size() * 3 / 4] = static_cast<char>(flipped[sealed.size() * 3 / 4] ^ 0x20);
  std::string last_flipped = sealed;
  last_flipped.back() = static_cast<char>(last_flipped.back() ^ 0x01);
  std::string other_version = sealed;
  other_version[0] = '{';
  for (const std::string& damaged : {flipped, last_flipped, sealed.substr(0, 20), sealed.substr(0, sealed.size() - 1),
                                     other_version, std::string(1, protection::kSealedFormVersion), std::string()}) {
    EXPECT_FALSE(protection::unprotect(damaged)) << damaged.size();
  }
}

}  // namespace test_support
