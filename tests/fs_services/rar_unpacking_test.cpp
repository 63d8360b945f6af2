// RAR archives made by RAR itself (libarchive's test suite, see rar_archives/README.md),
// unpacked in-process by the rules of zips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fs_services/archive_tools.h"
#include "fs_services/archiver_detection.h"
#include "fs_services/rar_volumes.h"
#include "support/scoped_umask.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using fs_services::LeftOutReason;
using test_support::mode_of;
using test_support::mtime_of;
using test_support::ScratchFolder;
using test_support::tree_of;
using test_support::Umask;
using test_support::unpack;
using Tree = std::map<std::string, std::string>;

// The bytes of a uuencoded file ("begin", lines led by their length, "end").
std::string uudecoded(const std::string& path) {
  std::ifstream in(path);
  std::string line, bytes;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside) {
      inside = line.starts_with("begin ");
      continue;
    }
    if (line == "end" || line.empty()) break;
    const auto six_bits = [&](std::size_t at) { return at < line.size() ? (line[at] - 32) & 63 : 0; };
    const std::size_t length = static_cast<std::size_t>(six_bits(0));
    for (std::size_t at = 1, done = 0; done < length; at += 4) {
      const int group = (six_bits(at) << 18) | (six_bits(at + 1) << 12) | (six_bits(at + 2) << 6) | six_bits(at + 3);
      for (int shift = 16; shift >= 0 && done < length; shift -= 8, ++done)
        bytes.push_back(static_cast<char>((group >> shift) & 0xff));
    }
  }
  return bytes;
}

// The sample `name` as a .rar file in `scratch`; answers its path.
std::string sample(const ScratchFolder& scratch, const std::string& name) {
  const std::string path = scratch.path(name);
  test_support::write_raw(path,
                          uudecoded(std::string(FM_TEST_SOURCE_DIR) + "/fs_services/rar_archives/" + name + ".uu"));
  return path;
}

struct RarSample {
  const char* label;
  const char* file;
  Tree tree;               // what comes out
  std::uint64_t left_out;  // and how many entries stay out
};

class RarArchives : public testing::TestWithParam<RarSample> {};

TEST_P(RarArchives, ComeOutAsRarMadeThem) {
  ScratchFolder scratch;
  auto unpacked = unpack(sample(scratch, GetParam().file), scratch.path("out"));
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  EXPECT_EQ(tree_of(scratch.path("out")), GetParam().tree);
  EXPECT_EQ(unpacked->left_out(), GetParam().left_out);
}

const std::string test_text = "test text document\r\n";
const std::string kanji_folder = "\xe8\xa1\xa8\xe3\x81\xa0\xe3\x82\x88";  // 表だよ
const std::string kanji_file =
    "\xe6\xbc\xa2\xe5\xad\x97\xe9\x95\xb7\xe3\x81\x84\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab"
    "\xe5\x90\x8dlong-filename-in-\xe6\xbc\xa2\xe5\xad\x97.txt";
const std::string wave = "\xf0\x9f\x91\x8b\xf0\x9f\x8c\x8e.txt";  // 👋🌎.txt

INSTANTIATE_TEST_SUITE_P(
    Samples, RarArchives,
    testing::Values(
        RarSample{"Rar4",
                  "test_read_format_rar.rar",
                  {{"test.txt", test_text},
                   {"testlink", "-> test.txt"},
                   {"testdir", "<dir>"},
                   {"testdir/test.txt", test_text},
                   {"testemptydir", "<dir>"}},
                  0},
        RarSample{
            "Rar4Unicode",
            "test_read_format_rar_unicode.rar",
            {{kanji_folder, "<dir>"},
             {kanji_folder + "/" + kanji_file, "kanji"},
             {kanji_folder + "/\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab", "-> " + kanji_file},
             {kanji_folder + "/\xe6\x96\xb0\xe3\x81\x97\xe3\x81\x84\xe3\x83\x95\xe3\x82\xa9\xe3\x83\xab\xe3\x83\x80",
              "<dir>"},
             {kanji_folder + "/\xe6\x96\xb0\xe3\x81\x97\xe3\x81\x84\xe3\x83\x95\xe3\x82\xa9\xe3\x83\xab\xe3\x83\x80/"
                             "\xe6\x96\xb0\xe8\xa6\x8f\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\x88 "
                             "\xe3\x83\x89\xe3\x82\xad\xe3\x83\xa5\xe3\x83\xa1\xe3\x83\xb3\xe3\x83\x88.txt",
              ""},
             {"abcdefghijklmnopqrs\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.txt", "aaaaaaaaaaaaaaa\n"}},
            0},
        RarSample{"Rar5Links",
                  "test_read_format_rar5_symlink.rar",
                  {{"file.txt", "1234\n"}, {"symlink.txt", "-> file.txt"}, {"dir", "<dir>"}, {"dirlink", "-> dir"}},
                  0},
        // A hard link is left out: it names another entry, not a place.
        RarSample{
            "Rar5UnicodeAndHardLink",
            "test_read_format_rar5_unicode.rar",
            {{wave, "Hello, world!"},
             {"\xf0\x9d\x92\xae\xf0\x9d\x93\x8e\xf0\x9d\x93\x82\xf0\x9d\x92\xb7\xf0\x9d\x91\x9c\xf0\x9d\x93\x81"
              "\xf0\x9d\x92\xbe\xf0\x9d\x92\xb8 \xf0\x9d\x90\xbf\xf0\x9d\x92\xbe\xf0\x9d\x93\x83\xf0\x9d\x93\x80.txt",
              "-> " + wave}},
            1}),
    [](const auto& info) { return info.param.label; });

// No RAR maker is at hand for names that lead out: two names of the RAR 4 sample are rewritten
// in place (same length, the header's check sum made anew), one climbing out, one absolute.
TEST(RarArchives, NamesThatLeadOutAreLeftOutByName) {
  ScratchFolder scratch;
  sample(scratch, "test_read_format_rar.rar");
  test_support::run_in(scratch.root(), "python3 -c " + test_support::quoted(R"(
import struct, zlib
b = bytearray(open('test_read_format_rar.rar', 'rb').read())
names = {b'test.txt': b'../a.txt', b'testdir\\test.txt': b'\\tmp\\evil-ab.txt'}
at = 7
while at < len(b):
    _, kind, flags, size = struct.unpack_from('<HBHH', b, at)
    data = struct.unpack_from('<I', b, at + 7)[0] if flags & 0x8000 else 0
    if kind == 0x74:
        length = struct.unpack_from('<H', b, at + 26)[0]
        name = bytes(b[at + 32:at + 32 + length])
        if name in names:
            b[at + 32:at + 32 + length] = names[name]
            struct.pack_into('<H', b, at, zlib.crc32(b[at + 2:at + size]) & 0xffff)
    at += size + data
open('out.rar', 'wb').write(b)
)"));
  auto unpacked = unpack(scratch.path("out.rar"), scratch.path("out"));
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  EXPECT_EQ(tree_of(scratch.path("out")),
            (Tree{{"testlink", "-> test.txt"}, {"testdir", "<dir>"}, {"testemptydir", "<dir>"}}));
  EXPECT_EQ(unpacked->names(LeftOutReason::UnsafeName), (std::vector<std::string>{"../a.txt", "/tmp/evil-ab.txt"}));
  EXPECT_FALSE(std::filesystem::exists("/tmp/evil-ab.txt"));
}

// Files made on Windows keep their read-only mark as a mode without write bits.
TEST(RarArchives, ReadOnlyFilesStayReadOnly) {
  ScratchFolder scratch;
  auto unpacked = [&] {
    const Umask mask(022);
    return unpack(sample(scratch, "test_read_format_rar5_fileattr.rar"), scratch.path("out"));
  }();
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  EXPECT_EQ(mode_of(scratch.path("out/readonly.txt")), 0444u);
  EXPECT_EQ(mode_of(scratch.path("out/hidden.txt")), 0644u);
}

// Each path below `root` with its mode and modification time, links not followed.
std::map<std::string, std::pair<unsigned, long>> modes_and_dates(const std::string& root) {
  std::map<std::string, std::pair<unsigned, long>> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    found[path.substr(root.size() + 1)] = {mode_of(path), mtime_of(path)};
  }
  return found;
}

class RarDatesAndModes : public testing::TestWithParam<const char*> {};

// Every entry keeps its date and mode as bsdtar restores them from the same archive, links and
// folders too; the read-only folders of the Windows sample stay read-only. No umask: bsdtar run
// by the administrator takes none. (The Unicode sample is not among them: bsdtar dates a folder
// anew when a link inside it comes after the folder's own entry.)
TEST_P(RarDatesAndModes, AreThoseBsdtarRestores) {
  ScratchFolder scratch;
  const std::string archive = sample(scratch, GetParam());
  const Umask mask(0);
  ASSERT_TRUE(unpack(archive, scratch.path("ours")));
  test_support::run_in(scratch.root(),
                       "mkdir by-bsdtar && bsdtar -xf " + test_support::quoted(archive) + " -C by-bsdtar");
  auto expected = modes_and_dates(scratch.path("by-bsdtar"));
  // Hard links are left out here.
  std::erase_if(expected, [&](const auto& entry) {
    return !fs::exists(fs::symlink_status(scratch.path("ours/" + entry.first)));
  });
  EXPECT_EQ(modes_and_dates(scratch.path("ours")), expected);
}

INSTANTIATE_TEST_SUITE_P(Samples, RarDatesAndModes,
                         testing::Values("test_read_format_rar.rar", "test_read_format_rar5_symlink.rar",
                                         "test_read_format_rar5_fileattr.rar"));

// Entries behind a password are left out by name, as zips' are; the others are unpacked. The
// reader here flags those of RAR 4, and those of RAR 5 only their headers tell.
TEST(RarArchives, EncryptedEntriesAreNamedAndTheOthersUnpacked) {
  for (const char* file : {"test_read_format_rar4_encrypted.rar", "test_read_format_rar5_encrypted.rar"}) {
    ScratchFolder scratch;
    auto unpacked = unpack(sample(scratch, file), scratch.path("out"));
    ASSERT_TRUE(unpacked) << file << ": " << unpacked.error().text;
    EXPECT_EQ(tree_of(scratch.path("out")), (Tree{{"a.txt", "This is from a.txt"}, {"c.txt", "This is from c.txt"}}))
        << file;
    EXPECT_EQ(unpacked->names(LeftOutReason::Unreadable), (std::vector<std::string>{"b.txt", "d.txt"})) << file;
    const Json answer = *unpacked;
    EXPECT_EQ(answer["reasons"][0]["reason"], "entries that cannot be read (Password required to decrypt file)");
  }
}

// Where a password guards the names, or a solid archive (whose every entry is decompressed on
// from the one before), nothing can be unpacked: the answer says so and nothing is made.
TEST(RarArchives, ArchivesAPasswordGuardsWholeFailSayingSo) {
  const std::string names = "encrypted RAR archive: even its names need a password";
  const std::string solid = "encrypted RAR archive: its entries are compressed as one stream that needs a password";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"test_read_format_rar4_encrypted_filenames.rar", names},
      {"test_read_format_rar5_encrypted_filenames.rar", names},
      {"test_read_format_rar4_solid_encrypted.rar", solid},
      {"test_read_format_rar5_solid_encrypted.rar", solid},
  };
  for (const auto& [file, error] : cases) {
    ScratchFolder scratch;
    auto unpacked = unpack(sample(scratch, file), scratch.path("out"));
    ASSERT_FALSE(unpacked) << file;
    EXPECT_EQ(unpacked.error().text, error) << file;
    EXPECT_FALSE(fs::exists(scratch.path("out"))) << file;
  }
}

// Damaged archives on which the reader stops advancing (it gives the same entry again, reads
// nothing more of the archive and writes nothing) fail saying so, and leave nothing behind.
TEST(RarArchives, ArchivesWhoseReadingMakesNoProgressFailAndLeaveNothing) {
  for (const char* file :
       {"test_read_format_rar5_dirdata.rar", "test_read_format_rar5_bad_window_sz_in_mltarc_file.rar"}) {
    ScratchFolder scratch;
    const std::string archive = sample(scratch, file);
    const auto answer = test_support::answer_within_cpu_time([&] {
      auto unpacked = unpack(archive, scratch.path("out"));
      return unpacked ? std::string("unpacked") : unpacked.error().text;
    });
    EXPECT_EQ(answer, "the archive is damaged: reading it makes no progress") << file;
    EXPECT_FALSE(fs::exists(scratch.path("out"))) << file;
  }
}

// A header whose data size would carry the offset past 2^64 leads the walk through the headers
// back to where it stands: the walk ends there, and the reader is left to tell what is wrong.
// The RAR 5 file is the signature and one header of data size 2^64 - 17; the RAR 4 one a file
// header whose 64-bit data size is 2^64 less the header's.
TEST(RarLayout, AHeaderSizeThatWrapsTheOffsetEndsTheWalk) {
  const std::string rar5 = std::string("Rar!\x1a\x07\x01\x00", 8) + std::string(4, '\0') +
                           "\x0c\x03\x02\xef\xff\xff\xff\xff\xff\xff\xff\xff\x01";
  std::string rar4 = std::string("Rar!\x1a\x07\x00", 7) + std::string("\0\0\x74\x00\x81\x24\x00", 7) +
                     "\xdc\xff\xff\xff" + std::string(21, '\0') + "\xff\xff\xff\xff";
  for (const auto& [label, bytes] : {std::pair<const char*, std::string>{"Rar5", rar5}, {"Rar4", rar4}}) {
    ScratchFolder scratch;
    const std::string archive = scratch.path("wraps.rar");
    test_support::write_raw(archive, bytes);
    const auto answer = test_support::answer_within_cpu_time([&] {
      auto layout = fs_services::read_rar_layout(archive);
      if (!layout) return layout.error().text;
      return std::string(layout->rar && !layout->volume ? "a RAR file of one part" : "not read as RAR");
    });
    EXPECT_EQ(answer, "a RAR file of one part") << label << " (" << bytes.size() << " bytes)";
  }
}

struct VolumeSet {
  const char* label;
  std::vector<std::string> parts;               // the samples, in order
  std::map<std::string, std::uintmax_t> files;  // what comes out, by size
};

const std::string libarchive_bin = "home/antek/temp/build/unrar5/libarchive/bin/";

std::vector<std::string> numbered_parts(const std::string& stem, int count, int width) {
  std::vector<std::string> parts;
  for (int part = 1; part <= count; ++part) {
    std::string number = std::to_string(part);
    parts.push_back(stem + ".part" + std::string(width - number.size(), '0') + number + ".rar");
  }
  return parts;
}

const std::vector<VolumeSet> volume_sets = {
    {"Rar5",
     numbered_parts("test_read_format_rar5_multiarchive", 8, 2),
     {{libarchive_bin + "bsdcat_test", 144608}, {libarchive_bin + "bsdtar_test", 365672}}},
    {"Rar4", numbered_parts("test_rar_multivolume_single_file", 3, 1), {{"LibarchiveAddingTest.html", 20111}}},
};

std::map<std::string, std::uintmax_t> file_sizes(const std::string& folder) {
  std::map<std::string, std::uintmax_t> sizes;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) sizes[fs::relative(entry.path(), folder).string()] = entry.file_size();
  }
  return sizes;
}

// The first part of a multi-volume set is read with the parts beside it; without one of them,
// or given a later part, the answer names what is wrong and nothing is made.
TEST(RarArchives, MultiVolumeSetsAreReadWholeOrNotAtAll) {
  for (const auto& set : volume_sets) {
    ScratchFolder scratch;
    for (const auto& part : set.parts) sample(scratch, part);
    auto unpacked = unpack(scratch.path(set.parts.front()), scratch.path("out"));
    ASSERT_TRUE(unpacked) << set.label << ": " << unpacked.error().text;
    EXPECT_EQ(file_sizes(scratch.path("out")), set.files) << set.label;
    EXPECT_EQ(unpacked->left_out(), 0u) << set.label;

    auto later = unpack(scratch.path(set.parts[1]), scratch.path("later"));
    ASSERT_FALSE(later) << set.label;
    EXPECT_EQ(later.error().text,
              set.parts[1] + " is a later part of a multi-volume RAR archive: unpack its first part");
    const std::string& last = set.parts.back();
    fs::remove(scratch.path(last));
    auto missing = unpack(scratch.path(set.parts.front()), scratch.path("missing"));
    ASSERT_FALSE(missing) << set.label;
    EXPECT_EQ(missing.error().text, "multi-volume RAR archive: its part " + last + " is missing");
    EXPECT_FALSE(fs::exists(scratch.path("later"))) << set.label;
    EXPECT_FALSE(fs::exists(scratch.path("missing"))) << set.label;
  }
}

// RAR 4 names the parts of a set made the old way name.rar, name.r00, name.r01: the RAR 4 set's
// main headers are rewritten without their mark of the new naming (the header's check sum made
// anew), and the parts named so.
TEST(RarArchives, OldStyleVolumeNamesAreFollowed) {
  ScratchFolder scratch;
  const auto& set = volume_sets[1];
  const std::vector<std::string> old_names = {"old.rar", "old.r00", "old.r01"};
  for (std::size_t at = 0; at < set.parts.size(); ++at) {
    sample(scratch, set.parts[at]);
    test_support::run_in(scratch.root(), "python3 -c " + test_support::quoted(R"(
import struct, sys, zlib
b = bytearray(open(sys.argv[1], 'rb').read())
at = 7
flags, size = struct.unpack_from('<HH', b, at + 3)
assert b[at + 2] == 0x73 and flags & 0x10
struct.pack_into('<H', b, at + 3, flags & ~0x10)
struct.pack_into('<H', b, at, zlib.crc32(b[at + 2:at + size]) & 0xffff)
open(sys.argv[2], 'wb').write(b)
)") + " " + set.parts[at] + " " + old_names[at]);
  }
  auto unpacked = unpack(scratch.path("old.rar"), scratch.path("out"));
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  EXPECT_EQ(file_sizes(scratch.path("out")), set.files);

  // A later part is named as one, whether 7-Zip is given or none; a file of another kind named
  // so is still left to the archiver.
  for (const auto& tool : {std::optional<std::string>(), std::optional<std::string>("/usr/bin/7zz")}) {
    for (const std::string later : {"old.r00", "old.r01"}) {
      auto refused = unpack(scratch.path(later), scratch.path("later"), tool);
      ASSERT_FALSE(refused) << later;
      EXPECT_EQ(refused.error().text, later + " is a later part of a multi-volume RAR archive: unpack its first part");
      EXPECT_FALSE(fs::exists(scratch.path("later"))) << later;
    }
  }
  scratch.write("split.z01", "not a RAR file");
  auto other = unpack(scratch.path("split.z01"), scratch.path("other"));
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().text, "Archiver not available");
}

TEST(RarVolumeNames, FollowTheNewAndTheOldNaming) {
  const std::vector<std::tuple<std::string, bool, std::optional<std::string>>> cases = {
      {"/d/a.part1.rar", true, "/d/a.part2.rar"},
      {"/d/a.part09.rar", true, "/d/a.part10.rar"},
      {"/d/a.part99.rar", true, "/d/a.part100.rar"},
      {"/d/A.PART1.RAR", true, "/d/A.PART2.RAR"},
      {"/d/a.rar", true, std::nullopt},
      {"/d/a.rar", false, "/d/a.r00"},
      {"/d/a.r00", false, "/d/a.r01"},
      {"/d/a.r99", false, "/d/a.s00"},
      {"/d/A.RAR", false, "/d/A.R00"},
      {"/d/a.zip", false, std::nullopt},
      {"/d/a.z99", false, std::nullopt},
  };
  for (const auto& [path, new_numbering, next] : cases)
    EXPECT_EQ(fs_services::next_volume_name(path, new_numbering), next) << path << " " << new_numbering;
}

// With the user's RAR archiver given, that archiver unpacks; with 7-Zip or none, the reader here.
TEST(RarArchives, AreReadInProcessUnlessARarArchiverIsGiven) {
  ScratchFolder scratch;
  const std::string archive = sample(scratch, "test_read_format_rar5_symlink.rar");
  auto unpacked = unpack(archive, scratch.path("out"), scratch.path("no-such-7z"));
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  EXPECT_EQ(tree_of(scratch.path("out")).at("file.txt"), "1234\n");
}

// Debian's unrar-free takes the name "unrar" but none of RAR's switches: it is not taken for
// RAR's own archiver, and the archive is read in-process.
TEST(RarArchives, UnrarFreeIsNotTakenForRarsOwnArchiver) {
  ScratchFolder scratch;
  const std::string bin = scratch.make_folder("bin");
  fs::create_symlink("/usr/bin/unrar-free", bin + "/unrar");
  const std::string old_path = std::getenv("PATH");
  setenv("PATH", bin.c_str(), 1);
  const auto found = fs_services::detect_archivers();
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(found.winrar, std::nullopt);
}

}  // namespace
