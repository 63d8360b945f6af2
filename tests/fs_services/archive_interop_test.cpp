// Zip archives between this program and the usual outside tools: Info-ZIP (zip, unzip,
// zipinfo), bsdtar, 7-Zip and Python's zipfile. Names that are bytes rather than UTF-8, names
// with "\", link entries, methods that compress far better than deflate, and an archive larger
// than the file system it is unpacked on.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "fs_services/archive_jobs.h"
#include "fs_services/transfer_fixtures.h"
#include "support/scratch_folder.h"
#include "support/shell_command.h"

namespace {

namespace fs = std::filesystem;
using fs_services::LeftOutReason;
using test_support::quoted;
using test_support::read_file;
using test_support::run_in;
using test_support::ScratchFolder;
using test_support::TrackedRun;
using test_support::tree_of;
using Tree = std::map<std::string, std::string>;

// The name's bytes are no UTF-8: the listing cannot show them as they are.
const std::string not_utf8 = "bad\xff\xfe.txt";

void write_raw(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

Result<fs_services::PackReport> pack(const std::vector<std::string>& sources, const std::string& dest) {
  TrackedRun run;
  return fs_services::create_archive_worker({sources, dest, "zip", std::nullopt}, run.tracker());
}

Result<fs_services::UnpackReport> unpack(const std::string& archive, const std::string& dest) {
  TrackedRun run;
  return fs_services::extract_archive_worker(archive, dest, std::nullopt, run.tracker());
}

TEST(ArchiveInterop, NamesThatAreNotUtf8AreStoredAsTheirBytesWithoutTheUtf8Mark) {
  ScratchFolder scratch;
  scratch.make_folder("src");
  write_raw(scratch.path("src/" + not_utf8), "bytes");
  scratch.write("src/plain.txt", "plain");
  scratch.write("src/\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.txt", "utf-8");
  auto packed = pack({scratch.path("src")}, scratch.path("names.zip"));
  ASSERT_TRUE(packed) << packed.error().text;

  // Info-ZIP lists the bytes as they are.
  const std::string listed = run_in(scratch.root(), "zipinfo -1 names.zip");
  EXPECT_NE(listed.find("src/" + not_utf8 + "\n"), std::string::npos) << listed;
  // Python sees the UTF-8 mark only on the name that is UTF-8, and the other name's bytes.
  const std::string marks = run_in(scratch.root(), "python3 -c " + quoted(R"(
import zipfile
for info in sorted(zipfile.ZipFile('names.zip').infolist(), key=lambda i: i.filename):
    raw = info.filename.encode('utf-8' if info.flag_bits & 0x800 else 'cp437')
    print(raw.hex(), bool(info.flag_bits & 0x800))
)"));
  EXPECT_NE(marks.find("7372632f626164fffe2e747874 False"), std::string::npos) << marks;
  EXPECT_NE(marks.find("7372632f706c61696e2e747874 False"), std::string::npos) << marks;
  EXPECT_NE(marks.find(" True"), std::string::npos) << marks;

  // bsdtar and this program unpack the same name. (Debian's unzip drops the 0xff byte even from
  // an archive that zip made of the same file, so it is not asked.)
  run_in(scratch.root(), "mkdir by-bsdtar && bsdtar -xf names.zip -C by-bsdtar");
  EXPECT_EQ(read_file(scratch.path("by-bsdtar/src/" + not_utf8)), "bytes");
  auto unpacked = unpack(scratch.path("names.zip"), scratch.path("by-us"));
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  EXPECT_EQ(read_file(scratch.path("by-us/src/" + not_utf8)), "bytes");
  EXPECT_EQ(read_file(scratch.path("by-us/src/\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.txt")), "utf-8");
}

TEST(ArchiveInterop, ABackslashIsPartOfANameMadeOnUnixAndASeparatorInOneMadeOnWindows) {
  ScratchFolder scratch;
  scratch.write("src/back\\slash.txt", "one name");
  ASSERT_TRUE(pack({scratch.path("src")}, scratch.path("ours.zip")));
  EXPECT_EQ(run_in(scratch.root(), "zipinfo -1 ours.zip"), "src/\nsrc/back\\slash.txt\n");
  run_in(scratch.root(), "zip -q info-zip.zip src/back\\\\slash.txt");
  // Made by Python as on Windows: host 0 in "version made by".
  run_in(scratch.root(), "python3 -c " + quoted(R"(
import zipfile
with zipfile.ZipFile('windows.zip', 'w') as z:
    info = zipfile.ZipInfo('win\\dir\\file.txt')
    info.create_system = 0
    z.writestr(info, 'nested')
)"));
  for (const char* archive : {"ours.zip", "info-zip.zip"}) {
    const std::string out = scratch.path(std::string("out-") + archive);
    ASSERT_TRUE(unpack(scratch.path(archive), out)) << archive;
    EXPECT_EQ(tree_of(out), (Tree{{"src", "<dir>"}, {"src/back\\slash.txt", "one name"}})) << archive;
  }
  ASSERT_TRUE(unpack(scratch.path("windows.zip"), scratch.path("out-windows")));
  EXPECT_EQ(tree_of(scratch.path("out-windows")),
            (Tree{{"win", "<dir>"}, {"win/dir", "<dir>"}, {"win/dir/file.txt", "nested"}}));
}

struct LinkTool {
  const char* label;
  const char* command;  // packs the folder src into t.zip, storing links as links
};

class LinkEntries : public testing::TestWithParam<LinkTool> {};

// Links that stay inside come back as links; those that point elsewhere are left out and counted.
TEST_P(LinkEntries, ComeBackWhenTheyStayInsideAndAreCountedWhenLeftOut) {
  ScratchFolder scratch;
  scratch.write("src/a.txt", "a");
  scratch.make_folder("src/docs");
  fs::create_symlink("../a.txt", scratch.path("src/docs/inside"));
  fs::create_symlink("../../outside.txt", scratch.path("src/up"));
  fs::create_symlink("/etc/hostname", scratch.path("src/abs"));
  run_in(scratch.root(), GetParam().command);

  auto unpacked = unpack(scratch.path("t.zip"), scratch.path("out"));
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  EXPECT_EQ(tree_of(scratch.path("out")),
            (Tree{{"src", "<dir>"}, {"src/a.txt", "a"}, {"src/docs", "<dir>"}, {"src/docs/inside", "-> ../a.txt"}}));
  EXPECT_EQ(read_file(scratch.path("out/src/docs/inside")), "a");
  EXPECT_EQ(unpacked->count(LeftOutReason::LinkOutside), 2u);
  EXPECT_EQ(unpacked->left_out(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Tools, LinkEntries,
                         testing::Values(LinkTool{"InfoZip", "zip -qry t.zip src"},
                                         LinkTool{"Bsdtar", "bsdtar -cf t.zip --format zip src"},
                                         LinkTool{"SevenZip", "7zz a -snl -bso0 t.zip src"}),
                         [](const auto& info) { return info.param.label; });

// An archive may put a link first and then an entry below it or of its name: the entry is never
// written through the link, wherever the link points.
TEST(ArchiveInterop, NoEntryIsWrittenThroughALinkMadeEarlierInTheSameArchive) {
  ScratchFolder scratch;
  run_in(scratch.root(), "python3 -c " + quoted(R"(
import zipfile
def link(z, name, target):
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = 0o120777 << 16
    z.writestr(info, target)
with zipfile.ZipFile('t.zip', 'w') as z:
    z.writestr('sub/keep.txt', 'kept')
    link(z, 'in', 'sub')
    z.writestr('in/through.txt', 'through an inside link')
    link(z, 'over', 'sub/keep.txt')
    z.writestr('over', 'replaces the link')
    link(z, 'self', '.')
    link(z, 'climb', 'self/../..')
    z.writestr('self/../../escape.txt', 'above')
)"));
  auto unpacked = unpack(scratch.path("t.zip"), scratch.path("out/dest"));
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  EXPECT_EQ(tree_of(scratch.path("out")), (Tree{{"dest", "<dir>"},
                                                {"dest/sub", "<dir>"},
                                                {"dest/sub/keep.txt", "kept"},
                                                {"dest/in", "-> sub"},
                                                {"dest/over", "replaces the link"},
                                                {"dest/self", "-> ."}}));
  EXPECT_EQ(unpacked->count(LeftOutReason::InTheWay), 1u);
  EXPECT_EQ(unpacked->count(LeftOutReason::LinkOutside), 1u);
  EXPECT_EQ(unpacked->count(LeftOutReason::UnsafeName), 1u);
}

struct CompressingTool {
  const char* label;
  const char* command;  // makes t.zip holding zeros.img, 8 MiB of zeros, compressed with bzip2
};

class FarBetterThanDeflate : public testing::TestWithParam<CompressingTool> {};

TEST_P(FarBetterThanDeflate, EntriesAreUnpackedWhole) {
  ScratchFolder scratch;
  run_in(scratch.root(), GetParam().command);
  auto unpacked = unpack(scratch.path("t.zip"), scratch.path("out"));
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  EXPECT_EQ(unpacked->left_out(), 0u);
  EXPECT_EQ(read_file(scratch.path("out/zeros.img")), std::string(8 * 1024 * 1024, '\0'));
}

INSTANTIATE_TEST_SUITE_P(Tools, FarBetterThanDeflate,
                         testing::Values(CompressingTool{"Python",
                                                         "python3 -c \"import zipfile; zipfile.ZipFile('t.zip', 'w', "
                                                         "zipfile.ZIP_BZIP2).writestr('zeros.img', bytes(8 << 20))\""},
                                         CompressingTool{
                                             "SevenZip",
                                             "head -c 8388608 /dev/zero > zeros.img && 7zz a -mm=BZip2 -bso0 t.zip "
                                             "zeros.img && rm zeros.img"}),
                         [](const auto& info) { return info.param.label; });

// Runs `body` in a child process that has a small file system of its own (a tmpfs of
// `size_option`) mounted at `folder`, and answers what `body` answered; none when this system
// lets the test make no mount of its own.
std::optional<std::string> on_small_file_system(const std::string& folder, const char* size_option,
                                                const std::function<std::string()>& body) {
  int channel[2];
  if (pipe(channel) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", folder.c_str(), "tmpfs", 0, size_option) != 0) {
      _exit(3);
    }
    const std::string answer = body();
    const bool told = write(channel[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    _exit(told ? 0 : 1);
  }
  const auto [answer, status] = test_support::output_of_child(channel, child);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 3) return std::nullopt;
  return answer;
}

// Compressed, the archive is a few kilobytes; unpacked it needs more than the file system has.
TEST(ArchiveInterop, AnArchiveLargerThanItsFileSystemIsRefusedBeforeAnythingIsWritten) {
  ScratchFolder scratch;
  run_in(scratch.root(), "python3 -c " + quoted(R"(
import zipfile
with zipfile.ZipFile('big.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    for i in range(3): z.writestr(f'part-{i}.img', bytes(2 << 20))
)"));
  const std::string small = scratch.make_folder("small");
  const auto answer = on_small_file_system(small, "size=4m", [&] {
    auto unpacked = unpack(scratch.path("big.zip"), small + "/big");
    return (unpacked ? std::string("unpacked") : unpacked.error().text) + "\n" + std::to_string(tree_of(small).size());
  });
  if (!answer) GTEST_SKIP() << "no mount namespace of its own for the test here";
  EXPECT_EQ(*answer, "Not enough free space: the archive holds 6.0 MiB, and 4.0 MiB are free where it goes\n0");
}

}  // namespace
