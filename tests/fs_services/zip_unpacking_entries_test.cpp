// What unpacking keeps of zip entries that outside tools made: a file's mode, entries of
// methods libzip here cannot read, names falsely marked UTF-8, and a name stored twice.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "fs_services/archive_tools.h"
#include "support/scoped_umask.h"
#include "support/scratch_folder.h"

namespace {

using fs_services::LeftOutReason;
using test_support::mode_of;
using test_support::numbered_lines;
using test_support::quoted;
using test_support::read_file;
using test_support::run_in;
using test_support::ScratchFolder;
using test_support::Umask;
using test_support::unpack;
using test_support::write_raw;

struct ModeTool {
  const char* label;
  const char* command;  // packs the folder src into t.zip
};

class FileModes : public testing::TestWithParam<ModeTool> {};

// Each file comes out with the permission bits it was packed with, less the umask; the setuid
// bit never.
TEST_P(FileModes, AreKeptLessTheUmaskAndNeverSetuid) {
  ScratchFolder scratch;
  scratch.write("src/run.sh", "#!/bin/sh\n");
  scratch.write("src/read-only.txt", "fixed");
  scratch.write("src/shared.txt", "for the group");
  scratch.write("src/setuid", "elevated");
  ::chmod(scratch.path("src/run.sh").c_str(), 0755);
  ::chmod(scratch.path("src/read-only.txt").c_str(), 0444);
  ::chmod(scratch.path("src/shared.txt").c_str(), 0664);
  ::chmod(scratch.path("src/setuid").c_str(), 04755);
  run_in(scratch.root(), GetParam().command);

  struct Expected {
    mode_t umask;
    unsigned run, read_only, shared, setuid;
  };
  for (const Expected expected : {Expected{022, 0755, 0444, 0644, 0755}, Expected{077, 0700, 0400, 0600, 0700}}) {
    const Umask mask(expected.umask);
    const std::string out = scratch.path("out-" + std::to_string(expected.umask));
    auto unpacked = unpack(scratch.path("t.zip"), out);
    ASSERT_TRUE(unpacked) << unpacked.error().text;
    EXPECT_EQ(mode_of(out + "/src/run.sh"), expected.run);
    EXPECT_EQ(mode_of(out + "/src/read-only.txt"), expected.read_only);
    EXPECT_EQ(mode_of(out + "/src/shared.txt"), expected.shared);
    EXPECT_EQ(mode_of(out + "/src/setuid"), expected.setuid);
    EXPECT_EQ(read_file(out + "/src/read-only.txt"), "fixed");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, FileModes,
    testing::Values(ModeTool{"InfoZip", "zip -qr t.zip src"}, ModeTool{"SevenZip", "7zz a -tzip -bso0 t.zip src"},
                    ModeTool{"Bsdtar", "bsdtar -cf t.zip --format zip src"},
                    ModeTool{"Python", "python3 -c \"import shutil; shutil.make_archive('t', 'zip', '.', 'src')\""}),
    [](const auto& info) { return info.param.label; });

// An entry made on Windows has no mode of its own: the system's default, less the umask.
TEST(FileModes, AnEntryMadeOnWindowsGetsTheDefault) {
  ScratchFolder scratch;
  run_in(scratch.root(), "python3 -c " + quoted(R"(
import zipfile
with zipfile.ZipFile('t.zip', 'w') as z:
    info = zipfile.ZipInfo('doc.txt')
    info.create_system = 0
    info.external_attr = 0o100755 << 16
    z.writestr(info, 'text')
)"));
  const Umask mask(022);
  ASSERT_TRUE(unpack(scratch.path("t.zip"), scratch.path("out")));
  EXPECT_EQ(mode_of(scratch.path("out/doc.txt")), 0644u);
}

struct MixedArchive {
  const char* label;
  const char* command;  // makes t.zip of first.txt, middle.txt and last.txt, the middle one packed by the method
};

class OtherMethods : public testing::TestWithParam<MixedArchive> {};

// libzip here reads no LZMA or XZ: the entry is decoded all the same, and the entries after it
// are unpacked too.
TEST_P(OtherMethods, AreUnpackedWithTheEntriesAroundThem) {
  ScratchFolder scratch;
  const std::string middle = numbered_lines(20000);
  scratch.write("first.txt", "first");
  scratch.write("middle.txt", middle);
  scratch.write("last.txt", "last");
  run_in(scratch.root(), GetParam().command);
  auto unpacked = unpack(scratch.path("t.zip"), scratch.path("out"));
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  EXPECT_EQ(unpacked->left_out(), 0u);
  EXPECT_EQ(read_file(scratch.path("out/first.txt")), "first");
  EXPECT_EQ(read_file(scratch.path("out/middle.txt")), middle);
  EXPECT_EQ(read_file(scratch.path("out/last.txt")), "last");
}

INSTANTIATE_TEST_SUITE_P(
    Tools, OtherMethods,
    testing::Values(MixedArchive{"PythonLzma",
                                 "python3 -c "
                                 R"("
import zipfile
with zipfile.ZipFile('t.zip', 'w') as z:
    z.write('first.txt', compress_type=zipfile.ZIP_DEFLATED)
    z.write('middle.txt', compress_type=zipfile.ZIP_LZMA)
    z.write('last.txt', compress_type=zipfile.ZIP_DEFLATED)
")"},
                    MixedArchive{"SevenZipLzma",
                                 "7zz a -tzip -bso0 t.zip first.txt && 7zz a -tzip -mm=LZMA -bso0 t.zip "
                                 "middle.txt && 7zz a -tzip -bso0 t.zip last.txt"},
                    MixedArchive{"SevenZipXz",
                                 "7zz a -tzip -bso0 t.zip first.txt && 7zz a -tzip -mm=XZ -bso0 t.zip "
                                 "middle.txt && 7zz a -tzip -bso0 t.zip last.txt"}),
    [](const auto& info) { return info.param.label; });

// No archiver here writes Zstandard entries (method 93): Python stores what zstd made of the
// file, and the method and sizes are then set as a writer of them sets them; 7-Zip tests the
// archive clean.
TEST(OtherMethods, ZstandardEntriesAreDecoded) {
  ScratchFolder scratch;
  const std::string text = numbered_lines(20000);
  scratch.write("n.txt", text);
  run_in(scratch.root(), "zstd -q -o n.zst n.txt && python3 -c " + quoted(R"(
import struct, zipfile, zlib
data, packed = open('n.txt', 'rb').read(), open('n.zst', 'rb').read()
with zipfile.ZipFile('t.zip', 'w') as z:
    info = zipfile.ZipInfo('n.txt')
    info.create_system = 3
    info.external_attr = 0o100644 << 16
    z.writestr(info, packed)
b = bytearray(open('t.zip', 'rb').read())
for header, method_at in ((0, 8), (b.rfind(b'PK'), 10)):
    struct.pack_into('<H', b, header + method_at, 93)
    struct.pack_into('<III', b, header + method_at + 6, zlib.crc32(data), len(packed), len(data))
open('t.zip', 'wb').write(b)
)") + " && 7zz t -bso0 t.zip");
  auto unpacked = unpack(scratch.path("t.zip"), scratch.path("out"));
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  EXPECT_EQ(unpacked->left_out(), 0u);
  EXPECT_EQ(read_file(scratch.path("out/n.txt")), text);
}

// What no reader here can read (PPMd, an entry behind a password) is left out by name and
// cause; every other entry is unpacked.
TEST(OtherMethods, AnEntryThatCannotBeReadIsNamedAndTheOthersAreUnpacked) {
  ScratchFolder scratch;
  scratch.write("first.txt", "first");
  scratch.write("ppmd.txt", numbered_lines(5000));
  scratch.write("secret.txt", "secret");
  scratch.write("last.txt", "last");
  run_in(scratch.root(),
         "7zz a -tzip -bso0 t.zip first.txt && 7zz a -tzip -mm=PPMd -bso0 t.zip ppmd.txt && "
         "7zz a -tzip -psecret -bso0 t.zip secret.txt && 7zz a -tzip -bso0 t.zip last.txt");
  auto unpacked = unpack(scratch.path("t.zip"), scratch.path("out"));
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  EXPECT_EQ(read_file(scratch.path("out/first.txt")), "first");
  EXPECT_EQ(read_file(scratch.path("out/last.txt")), "last");
  EXPECT_EQ(unpacked->names(LeftOutReason::Unreadable), (std::vector<std::string>{"ppmd.txt", "secret.txt"}));
  ASSERT_EQ(unpacked->groups().size(), 2u);
  EXPECT_EQ(unpacked->groups()[0].detail, "unsupported Zip archive: Compression method not supported");
  EXPECT_EQ(unpacked->groups()[1].detail, "unsupported Zip archive: Password required to decrypt file");
  const Json answer = *unpacked;
  EXPECT_EQ(answer["reasons"][0]["reason"],
            "entries that cannot be read (unsupported Zip archive: Compression method not supported)");
  EXPECT_EQ(answer["reasons"][1]["names"], Json::array({"secret.txt"}));
}

// bsdtar marks every name UTF-8, bytes that are not included; unzip and 7-Zip read such an
// archive, and so does this program, taking the name as its bytes.
TEST(FalseUtf8Marks, ANameMarkedUtf8ThatIsNotIsTakenAsItsBytes) {
  ScratchFolder scratch;
  const std::string bytes_name = "bad\xff\xfe.txt";
  scratch.make_folder("src");
  write_raw(scratch.path("src/" + bytes_name), "bytes");
  scratch.write("src/plain.txt", "plain");
  run_in(scratch.root(), "bsdtar -cf t.zip --format zip src && unzip -tq t.zip && 7zz t -bso0 t.zip");
  auto unpacked = unpack(scratch.path("t.zip"), scratch.path("out"));
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  EXPECT_EQ(unpacked->left_out(), 0u);
  EXPECT_EQ(read_file(scratch.path("out/src/" + bytes_name)), "bytes");
  EXPECT_EQ(read_file(scratch.path("out/src/plain.txt")), "plain");
}

// The later of two entries of one name takes its place, and the earlier is counted as replaced.
TEST(RepeatedNames, TheEarlierEntryIsCountedAsReplaced) {
  ScratchFolder scratch;
  run_in(scratch.root(), "python3 -W ignore -c " + quoted(R"(
import zipfile
with zipfile.ZipFile('t.zip', 'w') as z:
    z.writestr('a.txt', 'earlier')
    z.writestr('other.txt', 'other')
    z.writestr('a.txt', 'later')
)"));
  auto unpacked = unpack(scratch.path("t.zip"), scratch.path("out"));
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  EXPECT_EQ(read_file(scratch.path("out/a.txt")), "later");
  EXPECT_EQ(read_file(scratch.path("out/other.txt")), "other");
  EXPECT_EQ(unpacked->count(LeftOutReason::Replaced), 1u);
  EXPECT_EQ(unpacked->names(LeftOutReason::Replaced), std::vector<std::string>{"a.txt"});
}

}  // namespace
