// The saved installer's name comes from the address's last path segment, and only a name that
// stays inside the temporary folder on every system is taken.
#include <gtest/gtest.h>

#include "install/installer_name.h"

namespace {

// Feeds addresses to installer_file_name and checks the name or refusal that comes back. The query
// and fragment are cut off before the last segment is taken, so a path inside the query never
// becomes the name. Percent escapes stay as written: "Setup%20Tool.msi" keeps its %20.
TEST(InstallerNameTest, LastPathSegmentAfterParsing) {
  const std::pair<const char*, const char*> named[] = {
      {"https://example.com/windows/Setup.exe", "Setup.exe"},
      {"https://example.com/setup.exe?v=2", "setup.exe"},
      {"https://example.com/a/setup.msi#part", "setup.msi"},
      {"https://example.com/Setup%20Tool.msi", "Setup%20Tool.msi"},
      {"http://127.0.0.1:8080/update.run", "update.run"},
      {"http://localhost/x/y/z.bin?name=/etc/passwd", "z.bin"},
  };
  for (const auto& [url, name] : named) {
    auto got = install::installer_file_name(url);
    ASSERT_TRUE(got) << url << ": " << got.error().text;
    EXPECT_EQ(*got, name) << url;
  }
}

TEST(InstallerNameTest, RefusedAddressesAndNames) {
  // The first four fail on the address itself: plain http to another host, file, no scheme, ftp.
  // The others are https and fail for want of a usable last segment, as with a trailing slash, or
  // for a name such as "nul.txt", a device name despite its extension.
  for (const char* url : {"http://example.com/setup.exe", "file:///tmp/setup.exe", "setup.exe", "ftp://example.com/a",
                          "https://example.com", "https://example.com/", "https://example.com/dir/",
                          "https://example.com/..", "https://example.com/.", "https://example.com/a%2F..%2Fb/..",
                          "https://example.com/C:setup.exe", "https://example.com/a\\b.exe", "https://example.com/CON",
                          "https://example.com/nul.txt", "https://example.com/com1.exe", "https://example.com/lpt9",
                          "https://example.com/setup.", "https://example.com/setup%09|x", "https://example.com/a*b"}) {
    EXPECT_FALSE(install::installer_file_name(url)) << url;
  }
  // Not devices: only the bare stem counts.
  for (const char* url : {"https://example.com/console.exe", "https://example.com/com10", "https://example.com/COM0"}) {
    // The stem of "console.exe" is longer than CON, and COM and LPT devices take one digit from 1
    // to 9, so neither 10 nor 0 matches.
    EXPECT_TRUE(install::installer_file_name(url)) << url;
  }
}

}  // namespace
