// The conversion between UTF-8 inside and the UTF-16 of the Win32 calls keeps a name's unpaired
// surrogate, in its three-byte form inside, so that such a name can be listed and named again;
// other texts read it as U+FFFD.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/wide_text.h"

namespace {

using platform::win32::name_to_utf8;
using platform::win32::to_utf8;
using platform::win32::to_wide;

TEST(WideText, UnpairedSurrogatesOfNamesSurviveBothWays) {
  struct Case {
    std::wstring wide;
    std::string narrow;  // as a name
  };
  const std::vector<Case> cases = {
      {L"plain", "plain"},
      {L"caf\x00E9 \x4E2D", "caf\xC3\xA9 \xE4\xB8\xAD"},
      {L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},  // a pair is one character
      {L"bad\xD800.txt", "bad\xED\xA0\x80.txt"},
      {L"\xDFFF", "\xED\xBF\xBF"},
      {L"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},  // a low one before a high one pairs nothing
      {L"end\xDBFF", "end\xED\xAF\xBF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(name_to_utf8(c.wide), c.narrow);
    EXPECT_EQ(to_wide(c.narrow), c.wide);
  }
  EXPECT_EQ(to_utf8(L"bad\xD800.txt \xD83D\xDE00"), "bad\xEF\xBF\xBD.txt \xF0\x9F\x98\x80");
  // Other bytes that are not UTF-8 name nothing on Windows: each ill-formed run is one U+FFFD.
  EXPECT_EQ(to_wide("x\xFF\xC3(\xE2\x82"), std::wstring(L"x\xFFFD\xFFFD(\xFFFD"));
}

}  // namespace
