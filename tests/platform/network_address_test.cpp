// Which addresses the program sends its own data to, and which of them share an origin: the same
// answers in both builds.
#include "platform/network_address.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkAddress, HttpsAnywhereAndHttpToThisComputerOnly) {
  const std::string refused = "Only https addresses, or http to this computer, are allowed";
  struct Case {
    std::string address, error;  // an empty error: accepted
  } cases[] = {
      {"https://example.com/reports", ""},
      {"HTTPS://Example.COM:8443/a?b#c", ""},
      {"https://user:pw@example.com/", ""},
      {"https://[2001:db8::1]/", ""},
      {"http://localhost/", ""},
      {"http://LOCALHOST:8080/", ""},
      // Resolvers ask DNS for the name with a trailing dot: it may lead anywhere.
      {"http://localhost./", refused},
      {"http://LOCALHOST.:8080/", refused},
      {"http://127.0.0.1:9/reports", ""},
      {"http://127.200.3.4/", ""},
      {"http://[::1]:80/", ""},
      {"http://example.com/", refused},
      {"http://192.0.2.1/reports", refused},
      {"http://127.0.0.1.example.com/", refused},
      {"http://localhost.example.com/", refused},
      // The host is what follows the last "@", not what precedes it.
      {"http://127.0.0.1@example.com/", refused},
      {"http://127.0.0.1:80@example.com/", refused},
      {"http://[::2]/", refused},
      {"ftp://127.0.0.1/file", refused},
      {"file:///tmp/reports", refused},
      {"javascript:alert(1)", refused},
      {"not a url", "URL rejected: Malformed input to a URL function"},
      {"example.com/reports", "URL rejected: No scheme in the URL"},
      {"://example.com", "URL rejected: No scheme in the URL"},
      {"https:example.com", "URL rejected: No host part in the URL"},
      {"https:///path", "URL rejected: No host part in the URL"},
      {"https://:443/", "URL rejected: No host part in the URL"},
      {"http://127.0.0.1\\@example.com/", "URL rejected: Malformed input to a URL function"},
      {"https://exa\tmple.com/", "URL rejected: Malformed input to a URL function"},
      {"https://exa<mple.com/", "URL rejected: Bad hostname"},
      {"https://[::1/", "URL rejected: Bad IPv6 address"},
      {"https://[zz]/", "URL rejected: Bad IPv6 address"},
      {"https://example.com:65536/", "URL rejected: Port number was not a decimal number between 0 and 65535"},
      {"https://example.com:8o/", "URL rejected: Port number was not a decimal number between 0 and 65535"},
      {"http://[::1]x/", "URL rejected: Port number was not a decimal number between 0 and 65535"},
  };
  for (const auto& c : cases) {
    const auto answer = platform::network::check_secure_address(c.address);
    // Comparing the text, empty when accepted, checks the verdict and the reason at once.
    EXPECT_EQ(answer ? std::string() : answer.error().text, c.error) << c.address;
  }
}

// A redirect's Location is taken as it stands only when it names its own scheme.
TEST(NetworkAddress, AnAbsoluteAddressBeginsWithItsScheme) {
  // A scheme is an ASCII letter followed by letters, digits, "+", "-" or ".", up to the first
  // colon. So "a+b-c.9:x" has one, while "1http:" begins with a digit and "/path/with:colon" meets
  // a slash before its colon. No "//" is needed after it.
  const struct {
    const char* reference;
    bool absolute;
  } cases[] = {
      {"https://example.com/a", true}, {"HTTP:relative", true}, {"a+b-c.9:x", true},
      {"/path/with:colon", false},     {"path/only", false},    {":no-scheme", false},
      {"1http://example.com", false},  {"ht tp://x", false},    {"\xC3\xA9t\xC3\xA9://x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::network::has_url_scheme(c.reference), c.absolute) << c.reference;
}

TEST(NetworkAddress, AnOriginIsSchemeHostAndPort) {
  struct Case {
    const char *one, *other;
    bool same;
  } cases[] = {
      {"HTTPS://Example.COM/a?b", "https://example.com:443/c#d", true},
      {"http://127.0.0.1/", "http://127.0.0.1:80/x", true},
      {"http://user:pw@localhost:8080/", "http://localhost:8080", true},
      {"http://[::1]:/", "http://[::1]:80/", true},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8081/", false},
      {"http://127.0.0.1/", "http://127.0.0.2/", false},
      {"http://127.0.0.1/", "http://localhost/", false},
      {"http://example.com/", "https://example.com/", false},
      {"https://example.com:443/", "https://example.com:8443/", false},
  };
  for (const auto& c : cases) {
    const auto one = platform::network::origin_of(c.one);
    const auto other = platform::network::origin_of(c.other);
    // Both must have parsed before they are dereferenced below; a pair that is meant to differ
    // must not pass because one of them failed.
    ASSERT_TRUE(one && other) << c.one << " " << c.other;
    EXPECT_EQ(*one == *other, c.same) << c.one << " " << c.other;
  }
  // origin_of refuses with the same texts as check_secure_address, both for a scheme outside the
  // rule and for an address that cannot be parsed.
  EXPECT_EQ(platform::network::origin_of("file:///etc/passwd").error().text,
            "Only https addresses, or http to this computer, are allowed");
  EXPECT_EQ(platform::network::origin_of("https://[::1/").error().text, "URL rejected: Bad IPv6 address");
}

}  // namespace
