// Metadata queries: an empty path names nothing, whatever folder the program runs in.
#include "platform/file_info.h"

#include <gtest/gtest.h>

#include "support/scratch_folder.h"

namespace {

using platform::Links;
using platform::query_file_info;

// Checks that an empty path fails with the same error as a missing file, instead of being taken
// for the current folder. Both ways of treating links are tried, and a three-byte file is queried
// in each round to show that the same call does succeed on a real path.
TEST(QueryFileInfo, AnEmptyPathIsNoSuchFile) {
  test_support::ScratchFolder scratch;
  const std::string file = scratch.write("a.txt", "abc");
  for (Links links : {Links::Follow, Links::DontFollow}) {
    SCOPED_TRACE(links == Links::Follow ? "links followed" : "links not followed");
    const auto empty = query_file_info("", links);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().text, "No such file or directory (os error 2)");
    const auto missing = query_file_info(scratch.path("missing"), links);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text, empty.error().text);
    const auto found = query_file_info(file, links);
    ASSERT_TRUE(found) << found.error().text;
    EXPECT_EQ(found->kind, platform::FileKind::File);
    EXPECT_EQ(found->size, 3u);
  }
}

}  // namespace
