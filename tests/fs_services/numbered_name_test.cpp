// The numbered names of "keep both": the stem shortened to fit the file system's limit, the
// extension and the number kept, no character cut in two.
#include "fs_services/numbered_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/utf8.h"
#include "fs_services/transfer_engine.h"
#include "fs_services/transfer_fixtures.h"
#include "support/scratch_folder.h"

namespace {

using test_support::ScratchFolder;

// `limit` counts bytes, not characters, and covers the whole result, including the number and the
// extension.
struct NumberedCase {
  const char* label;
  std::string name;
  std::uint64_t n;
  std::size_t limit;
  std::string expected;
};

TEST(NumberedName, ShortensTheStemToFitTheLimit) {
  const std::string e_acute = "\xC3\xA9";   // two bytes
  const std::string euro = "\xE2\x82\xAC";  // three bytes
  // The room for the stem is the limit less the extension and the number. For 251 letters and
  // ".txt", 255 - 4 - 4 leaves 247, and " (10)" takes one more. With limit 12, four bytes remain:
  // "a" and one é fill three, and half of the next é is not taken. In the last case the extension
  // alone outgrows the limit, so the whole name is cut as if it were a stem, to 12 bytes.
  const std::vector<NumberedCase> cases = {
      {"fits", "notes.txt", 2, 255, "notes (2).txt"},
      {"no extension", "README", 12, 255, "README (12)"},
      {"leading dot", ".profile", 2, 255, ".profile (2)"},
      {"last extension only", "archive.tar.gz", 3, 255, "archive.tar (3).gz"},
      {"exactly at the limit", std::string(247, 'a') + ".txt", 2, 255, std::string(247, 'a') + " (2).txt"},
      {"one past the limit", std::string(251, 'a') + ".txt", 2, 255, std::string(247, 'a') + " (2).txt"},
      {"two-digit number", std::string(251, 'a') + ".txt", 10, 255, std::string(246, 'a') + " (10).txt"},
      {"no extension, long", std::string(255, 'b'), 2, 255, std::string(251, 'b') + " (2)"},
      {"cut before a two-byte character", "a" + e_acute + e_acute + ".txt", 2, 12, "a" + e_acute + " (2).txt"},
      {"cut never inside a character", "a" + euro + euro + ".txt", 2, 11, "a (2).txt"},
      {"an extension that leaves no stem", "x." + std::string(20, 'e'), 2, 16, "x." + std::string(10, 'e') + " (2)"},
  };
  for (const auto& c : cases) {
    const std::string numbered = fs_services::numbered_name(c.name, c.n, c.limit);
    EXPECT_EQ(numbered, c.expected) << c.label;
    // Not an equality: a cut at a character boundary can leave a byte unused, as in the é case,
    // which ends at 11 of 12.
    EXPECT_LE(numbered.size(), c.limit) << c.label;
    EXPECT_TRUE(common::is_valid_utf8(numbered)) << c.label;
  }
}

// Runs a whole copy, so the limit the engine itself passes on is tested, on a name that has no
// room left for a number.
TEST(NumberedName, KeepBothOntoALongestNameCopiesBesideIt) {
  ScratchFolder scratch;
  // 255 bytes: 125 two-byte characters, then ".jpeg".
  std::string stem;
  for (int i = 0; i < 125; ++i) stem += "\xC3\xA9";
  const std::string name = stem + ".jpeg";
  ASSERT_EQ(name.size(), 255u);
  const std::string source = scratch.write("src/" + name, "new");
  scratch.write("dst/" + name, "old");
  test_support::TrackedRun run;
  auto result = fs_services::run_transfer({{source}, scratch.path("dst"), false, fs_services::ConflictMode::Rename},
                                          run.tracker());
  ASSERT_TRUE(result) << result.error().text;
  // 255 less 5 for ".jpeg" and 4 for " (2)" leaves 246 bytes, which is 123 whole characters.
  const std::string shortened = stem.substr(0, 246) + " (2).jpeg";
  // Comparing the whole folder also shows that the old file kept its content and nothing else was
  // left beside the two.
  EXPECT_EQ(test_support::tree_of(scratch.path("dst")),
            (std::map<std::string, std::string>{{name, "old"}, {shortened, "new"}}));
}

}  // namespace
