// What unpacking keeps of zip entries that outside tools made: a file's and a folder's mode and
// date, a read-only mark, entries of methods libzip here cannot read, names falsely marked
// UTF-8, and a name stored twice.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "fs_services/archive_tools.h"
#include "support/scoped_umask.h"
#include "support/scratch_folder.h"

namespace {

using fs_services::LeftOutReason;
using test_support::FixedTimeZone;
using test_support::mode_of;
using test_support::mtime_of;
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

struct DatingTool {
  const char* label;
  const char* command;  // packs the folder src into t.zip
  bool keeps_seconds;   // writes the extended timestamp, not only DOS fields (two seconds apart)
};

class FoldersAndDates : public testing::TestWithParam<DatingTool> {};

// Folders come out with their own modes less the umask (never setgid), a read-only one with
// the files inside it; every entry with its own date, the folders' too, though files were
// written into them after. In a zone nine hours east: DOS fields are local time.
TEST_P(FoldersAndDates, AreKeptAsTheToolStoredThem) {
  const FixedTimeZone zone("JST-9");
  ScratchFolder scratch;
  scratch.write("src/private/note.txt", "private");
  scratch.write("src/group/shared.txt", "shared");
  scratch.write("src/locked/inside.txt", "kept");
  const std::map<std::string, unsigned> stored = {
      {"src", 0755}, {"src/private", 0700}, {"src/group", 02775}, {"src/locked", 0555}};
  for (const auto& [name, mode] : stored) ::chmod(scratch.path(name).c_str(), mode);
  // 2024-05-06 20:08:11 UTC for the note, an odd second; the others even, a month apart.
  const std::map<std::string, long> dates = {{"src", 1643861106},
                                             {"src/private", 1646539506},
                                             {"src/private/note.txt", 1715026091},
                                             {"src/group", 1649217906},
                                             {"src/group/shared.txt", 1651896306},
                                             {"src/locked", 1654574706},
                                             {"src/locked/inside.txt", 1657253106}};
  for (const auto& [name, seconds] : dates) test_support::set_mtime(scratch.path(name), seconds);
  run_in(scratch.root(), GetParam().command);

  for (const auto& [umask, group] : {std::pair<mode_t, unsigned>{022, 0755}, {002, 0775}}) {
    const Umask mask(umask);
    const std::string out = scratch.path("out-" + std::to_string(umask));
    auto unpacked = unpack(scratch.path("t.zip"), out);
    ASSERT_TRUE(unpacked) << unpacked.error().text;
    std::map<std::string, unsigned> modes;
    for (const auto& [name, seconds] : dates) {
      modes[name] = mode_of(out + "/" + name);
      if (GetParam().keeps_seconds || seconds % 2 == 0) EXPECT_EQ(mtime_of(out + "/" + name), seconds) << name;
      else EXPECT_NEAR(mtime_of(out + "/" + name), seconds, 1) << name;
    }
    EXPECT_EQ(modes, (std::map<std::string, unsigned>{{"src", 0755},
                                                      {"src/private", 0700},
                                                      {"src/private/note.txt", 0644},
                                                      {"src/group", group},
                                                      {"src/group/shared.txt", 0644},
                                                      {"src/locked", 0555},
                                                      {"src/locked/inside.txt", 0644}}))
        << "umask " << umask;
    EXPECT_EQ(read_file(out + "/src/locked/inside.txt"), "kept");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, FoldersAndDates,
    testing::Values(DatingTool{"InfoZip", "zip -qr t.zip src", true},
                    DatingTool{"SevenZip", "7zz a -tzip -bso0 t.zip src", false},
                    DatingTool{"Bsdtar", "bsdtar -cf t.zip --format zip src", true},
                    DatingTool{"Python", "python3 -c \"import shutil; shutil.make_archive('t', 'zip', '.', 'src')\"",
                               false}),
    [](const auto& info) { return info.param.label; });

class DatesAfter2038 : public testing::TestWithParam<DatingTool> {};

// The extended timestamp's 32 bits hold 1901 to 2038 read signed, 1970 to 2106 unsigned: each
// file of 1970 to 2106 comes out dated as unzip restores it from the same archive. One of 1969
// keeps its own date too, where unzip falls back on the DOS date (1980) and bsdtar reads 2106.
TEST_P(DatesAfter2038, AreThoseUnzipRestores) {
  const FixedTimeZone zone("JST-9");
  ScratchFolder scratch;
  const std::map<std::string, long> dates = {
      {"src/now.txt", 1715026091}, {"src/late.txt", 2225039410}, {"src/last.txt", 4294967294}};
  const std::string early = "src/early.txt";
  for (const auto& [name, seconds] : dates) {
    scratch.write(name, name);
    test_support::set_mtime(scratch.path(name), seconds);
  }
  scratch.write(early, early);
  test_support::set_mtime(scratch.path(early), -86401);
  run_in(scratch.root(), GetParam().command);
  run_in(scratch.root(), "unzip -q t.zip -d by-unzip");
  auto unpacked = unpack(scratch.path("t.zip"), scratch.path("ours"));
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  for (const auto& [name, seconds] : dates) {
    EXPECT_EQ(mtime_of(scratch.path("by-unzip/" + name)), seconds) << name;
    EXPECT_EQ(mtime_of(scratch.path("ours/" + name)), seconds) << name;
  }
  EXPECT_EQ(mtime_of(scratch.path("ours/" + early)), -86401);
}

INSTANTIATE_TEST_SUITE_P(Tools, DatesAfter2038,
                         testing::Values(DatingTool{"InfoZip", "zip -qr t.zip src", true},
                                         DatingTool{"Bsdtar", "bsdtar -cf t.zip --format zip src", true}),
                         [](const auto& info) { return info.param.label; });

// An entry made on DOS, OS/2 or Windows has no mode of its own: the system's default, less the
// umask; a file marked read-only (0x01) loses its write bits, as a folder does not.
TEST(FileModes, AnEntryMadeOnWindowsGetsTheDefaultLessWriteBitsWhenReadOnly) {
  ScratchFolder scratch;
  run_in(scratch.root(), "python3 -c " + quoted(R"(
import zipfile
with zipfile.ZipFile('t.zip', 'w') as z:
    for name, system, attributes in [('doc.txt', 0, 0o100755 << 16), ('archived.txt', 0, 0x20),
                                     ('read-only.txt', 0, 0x01), ('os2.txt', 6, 0x21), ('ntfs.txt', 10, 0x01),
                                     ('info-zip-ntfs.txt', 11, 0x01), ('vfat.txt', 14, 0x01),
                                     ('folder/', 0, 0x11)]:
        info = zipfile.ZipInfo(name)
        info.create_system = system
        info.external_attr = attributes
        z.writestr(info, '' if name.endswith('/') else 'text')
)"));
  const Umask mask(022);
  ASSERT_TRUE(unpack(scratch.path("t.zip"), scratch.path("out")));
  std::map<std::string, unsigned> modes;
  for (const char* name :
       {"doc.txt", "archived.txt", "read-only.txt", "os2.txt", "ntfs.txt", "info-zip-ntfs.txt", "vfat.txt", "folder"})
    modes[name] = mode_of(scratch.path(std::string("out/") + name));
  EXPECT_EQ(modes, (std::map<std::string, unsigned>{{"doc.txt", 0644},
                                                    {"archived.txt", 0644},
                                                    {"read-only.txt", 0444},
                                                    {"os2.txt", 0444},
                                                    {"ntfs.txt", 0444},
                                                    {"info-zip-ntfs.txt", 0444},
                                                    {"vfat.txt", 0444},
                                                    {"folder", 0755}}));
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
