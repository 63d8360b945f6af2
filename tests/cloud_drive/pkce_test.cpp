// The sign-in's proof key (RFC 7636) and the consent page's address.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "cloud_drive/pkce.h"
#include "cloud_drive/sign_in.h"

namespace {

// The 66 characters RFC 7636 allows in a verifier: 52 letters, 10 digits and 4 marks.
constexpr std::string_view kUnreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

TEST(Pkce, ChallengeMatchesTheRfcAppendixBVector) {
  EXPECT_EQ(cloud_drive::pkce_challenge_of("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(Pkce, VerifiersAreFreshAndDrawEveryCharacterAboutEqually) {
  std::set<std::string> verifiers;
  std::map<char, int> counts;
  constexpr int kPairs = 2000;
  for (int i = 0; i < kPairs; ++i) {
    auto pair = cloud_drive::generate_pkce_pair();
    ASSERT_TRUE(pair) << pair.error().text;
    ASSERT_EQ(pair->verifier.size(), 64u);
    // A SHA-256 digest has 32 bytes, or 256 bits; at 6 bits a character, unpadded base64url needs
    // 43.
    ASSERT_EQ(pair->challenge.size(), 43u);
    EXPECT_EQ(pair->challenge, cloud_drive::pkce_challenge_of(pair->verifier));
    EXPECT_EQ(pair->challenge.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    for (const char c : pair->verifier) ++counts[c];
    verifiers.insert(pair->verifier);
  }
  EXPECT_EQ(verifiers.size(), static_cast<std::size_t>(kPairs));
  // A character gets an entry only once it is drawn. With 66 entries, each found in kUnreserved
  // below, the two sets are the same.
  ASSERT_EQ(counts.size(), kUnreserved.size());
  // 128,000 draws over 66 characters: about 1939 each; a bias towards the first indexes (a
  // plain modulo) or a missing character would fall far outside this band.
  for (const auto& [c, count] : counts) {
    EXPECT_NE(kUnreserved.find(c), std::string_view::npos);
    // The lower bound is what catches a random byte taken modulo 66: 256 = 3 * 66 + 58, so the
    // last 8 characters would come up about 128,000 * 3 / 256 = 1500 times, while the others, at
    // about 2000, stay within the band.
    EXPECT_GT(count, 1700) << c;
    EXPECT_LT(count, 2180) << c;
  }
  // Length zero is a success with an empty string, not an error.
  EXPECT_EQ(cloud_drive::pkce_random_string(0).value(), "");
}

TEST(Pkce, ConsentUrlIsExactlyTheAddressTheProviderExpects) {
  cloud_drive::CloudConfig config;
  config.auth_endpoint = "https://accounts.example/o/oauth2/v2/auth";
  config.scope = "https://api.example/auth/drive.readonly";
  const cloud_drive::GoogleClientCredentials credentials{"123456789012-abc.apps.googleusercontent.com", "secret"};
  // The whole address is compared, so parameter order counts too. The redirect address is
  // percent-encoded, the scope goes in as configured, and the client secret must not appear.
  EXPECT_EQ(cloud_drive::consent_url(config, credentials, cloud_drive::redirect_uri_for(9876), "CHALLENGE", "STATE"),
            "https://accounts.example/o/oauth2/v2/auth?client_id=123456789012-abc.apps.googleusercontent.com"
            "&redirect_uri=http%3A%2F%2Flocalhost%3A9876%2Fcallback&response_type=code"
            "&scope=https://api.example/auth/drive.readonly&access_type=offline&prompt=consent"
            "&code_challenge=CHALLENGE&code_challenge_method=S256&state=STATE");
}

}  // namespace
