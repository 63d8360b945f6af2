// Copying one file's bytes: a sparse file keeps its holes, on one file system and onto another.
#include "platform/file_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace {

using test_support::ScratchFolder;

// Copies a one-gibibyte file that is nearly all holes and checks that the copy reads the same
// without taking up the full space. The extents drive both the writing of the source and the
// comparison afterwards. The test runs once for each target folder given as its parameter.
constexpr off_t gibibyte = 1024 * 1024 * 1024;

// Where the sample's data lies: everything else is a hole, the end included.
struct Extent {
  off_t at;
  std::size_t length;
  char fill;
};
// Holds 4096 + 65536 + 4096 = 73728 bytes of data. The last extent ends 8192 bytes before the end
// of the file, which leaves a hole there.
const std::vector<Extent> extents = {{0, 4096, 'a'}, {gibibyte / 2, 65536, 'b'}, {gibibyte - 8192 - 4096, 4096, 'c'}};

void write_sparse_file(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  for (const auto& extent : extents) {
    const std::string bytes(extent.length, extent.fill);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), extent.at), static_cast<ssize_t>(bytes.size()));
  }
  // Extends the file past its last written byte; without this it would end at gibibyte - 8192 and
  // have no closing hole.
  ASSERT_EQ(ftruncate(fd, gibibyte), 0);
  close(fd);
}

std::string bytes_at(const std::string& path, off_t at, std::size_t length) {
  std::string bytes(length, '\0');
  const int fd = open(path.c_str(), O_RDONLY);
  const ssize_t got = pread(fd, bytes.data(), length, at);
  close(fd);
  // A short or failed read gives a shorter string, so it cannot pass for zeros read from a hole.
  bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return bytes;
}

struct stat status_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info;
}

class SparseCopy : public testing::TestWithParam<const char*> {};

TEST_P(SparseCopy, KeepsTheHolesOfAGibibyteFile) {
  ScratchFolder source_side;
  ScratchFolder target_side(GetParam());
  const std::string source = source_side.path("sparse.img");
  write_sparse_file(source);
  const std::string target = target_side.path("sparse.img");
  std::uint64_t reported = 0;
  const platform::file_copy::Observer observer{[] { return false; }, [&](std::uint64_t bytes) { reported += bytes; }};
  auto copied = platform::file_copy::copy_file(source, target, observer);
  ASSERT_TRUE(copied) << copied.error().cause;

  const auto before = status_of(source);
  const auto after = status_of(target);
  EXPECT_EQ(after.st_size, gibibyte);
  // Progress counts the holes as well: the sum is the full size, not the 73728 bytes of data.
  EXPECT_EQ(reported, static_cast<std::uint64_t>(gibibyte));
  // The data's blocks, with room for a file system that allocates a little more around them.
  EXPECT_LE(after.st_blocks, before.st_blocks + 1024) << "source blocks " << before.st_blocks;
  for (const auto& extent : extents) {
    EXPECT_EQ(bytes_at(target, extent.at, extent.length), std::string(extent.length, extent.fill)) << extent.at;
  }
  // The first probe lies between the first two extents, the second in the closing hole.
  EXPECT_EQ(bytes_at(target, gibibyte / 4, 16), std::string(16, '\0'));
  EXPECT_EQ(bytes_at(target, gibibyte - 16, 16), std::string(16, '\0'));
}

INSTANTIATE_TEST_SUITE_P(OntoTheSameAndAnotherFileSystem, SparseCopy, testing::Values("/tmp", "/dev/shm"),
                         [](const auto& info) { return std::string(info.index == 0 ? "SameDisk" : "IntoMemory"); });

}  // namespace
