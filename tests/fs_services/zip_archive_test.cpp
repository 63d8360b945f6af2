// Packing and unpacking zip archives in-process: entry names, dates and modes, duplicate
// names, names already taken (never replaced), cancellation, and archives that try to
// write outside the destination.
#include <gtest/gtest.h>
#include <zip.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>
#include <set>

#include "fs_services/archive_jobs.h"
#include "fs_services/transfer_fixtures.h"
#include "fs_services/zip_unpacking.h"
#include "platform/file_read.h"
#include "support/scratch_folder.h"
#include "support/system_error_text.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::ScratchFolder;
using test_support::TrackedRun;
using test_support::tree_of;
using Tree = std::map<std::string, std::string>;

// Runs packing and unpacking on real files in scratch folders and checks the resulting trees,
// error texts and progress events. The archives to unpack are mostly built by write_zip and those
// packed are inspected by read_zip; both use libzip directly, so neither side of the code under
// test is judged only by the other. declare_size then falsifies sizes in a finished archive, which
// libzip would not write itself. Each run gets a TrackedRun that records its events and can cancel
// it at a chosen reading.
struct ZipEntry {
  std::string name;
  std::string data;
  enum Kind { File, Folder, Link } kind = File;
  // Made by a Windows program: its "\" separates folders.
  bool from_windows = false;
};

// Builds an archive exactly as listed, names unchecked, as a hostile archive would be.
void write_zip(const std::string& path, const std::vector<ZipEntry>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // ASSERT leaves only this helper, not the calling test, and it is allowed here because the
  // function returns void.
  ASSERT_NE(archive, nullptr);
  for (const auto& entry : entries) {
    zip_int64_t index = -1;
    if (entry.kind == ZipEntry::Folder) {
      index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_RAW);
    } else {
      // The last argument 0 leaves the buffer with the caller. libzip reads it only in zip_close,
      // so the entries must stay alive and unchanged until then.
      zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
      index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
    }
    ASSERT_GE(index, 0) << entry.name;
    if (entry.kind == ZipEntry::Link) {
      // For a Unix entry the upper 16 bits hold the file mode. 0120777 is a symbolic link with
      // full permissions, and the entry's data is the link's target.
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, 0120777u << 16);
    }
    // Replaces any attributes set above, so an entry that is both a Link and from_windows would
    // lose its link mode.
    if (entry.from_windows)
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_DOS, 0);
  }
  // The archive is written to disk here, so a source that cannot be read shows up as a failure of
  // this call.
  ASSERT_EQ(zip_close(archive), 0);
}

// One entry as found in an archive, with its data unpacked in memory; mode is the Unix mode, taken
// from the upper half of the external attributes.
struct StoredEntry {
  std::string name;
  time_t mtime;
  zip_uint32_t mode;
  std::string data;
};

// Returns the entries in archive order. As the function returns a value it cannot use ASSERT: an
// archive that does not open is recorded as a failure and gives an empty list, so callers that
// index the result should check it first.
std::vector<StoredEntry> read_zip(const std::string& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  EXPECT_NE(archive, nullptr) << path;
  std::vector<StoredEntry> entries;
  if (archive == nullptr) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_index(archive, index, 0, &stat);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, index, 0, &system, &attributes);
    std::string data(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    // Folders and empty files have nothing to read, so the read is skipped for them.
    if (!data.empty()) zip_fread(file, data.data(), data.size());
    zip_fclose(file);
    entries.push_back({stat.name, stat.mtime, attributes >> 16, data});
  }
  // Closes the archive without writing anything back.
  zip_discard(archive);
  return entries;
}

// Order and repeats are lost in the set, so a comparison by names alone does not show an entry
// stored twice.
std::set<std::string> names_of(const std::vector<StoredEntry>& entries) {
  std::set<std::string> names;
  for (const auto& entry : entries) names.insert(entry.name);
  return names;
}

// Packing and unpacking as the commands run them.
Result<fs_services::PackReport> pack(const std::vector<std::string>& sources, const std::string& dest,
                                     TrackedRun& run) {
  return fs_services::create_archive_worker({sources, dest, "zip", std::nullopt}, run.tracker());
}

Result<fs_services::UnpackReport> unpack(const std::string& archive, const std::string& dest, TrackedRun& run,
                                         std::optional<std::string> tool = std::nullopt) {
  // Without a tool, only archives that need no outside program can be unpacked; the last test
  // relies on that default.
  return fs_services::extract_archive_worker(archive, dest, tool, run.tracker());
}

// Each entry carries its item's own date: libzip reads the DOS fields back as local time, to
// two seconds.
TEST(ZipPacking, NamesEntriesBelowEachSourcesParentWithTheirOwnDatesAndModes) {
  ScratchFolder scratch;
  scratch.write("Work/Report/a.txt", "report text");
  scratch.write("Work/Report/img/b.png", std::string(70000, 'p'));
  // Small files are compressed ahead, larger and empty ones stream through the writer.
  scratch.write("Work/Report/img/large.bin", std::string(1536 * 1024, 'l'));
  scratch.write("Work/Report/empty.txt", "");
  scratch.make_folder("Work/Empty");
  const std::string notes = scratch.write("Work/notes.txt", "notes");
  // The files from 2024-05-06 07:08:10 UTC on, a day and two seconds apart; the folders at the
  // dates they have (which the tests here cannot set everywhere), to two seconds.
  std::map<std::string, long> dates = {{"Report/a.txt", 1714979290},
                                       {"Report/empty.txt", 1715065692},
                                       {"Report/img/b.png", 1715152094},
                                       {"Report/img/large.bin", 1715238496},
                                       {"notes.txt", 1715324898}};
  // All these times are even seconds, because the DOS time field counts in steps of two and could
  // not give an odd one back.
  for (const auto& [name, seconds] : dates) test_support::set_mtime(scratch.path("Work/" + name), seconds);
  for (const std::string folder : {"Report/img", "Report", "Empty"}) {
    // Read only now that the files below are in place, because adding an entry moves a folder's
    // date. The archive goes beside Work, so writing it does not disturb these dates.
    const auto at =
        std::chrono::file_clock::to_sys(fs::last_write_time(test_support::fs_path(scratch.path("Work/" + folder))));
    const auto seconds = static_cast<long>(std::chrono::floor<std::chrono::seconds>(at).time_since_epoch().count());
    // Rounds down to an even second, for example 1714979291 to 1714979290, as the DOS field does.
    dates[folder + "/"] = seconds - seconds % 2;
  }
  const std::string archive = scratch.path("out.zip");
  TrackedRun run;
  ASSERT_TRUE(pack({scratch.path("Work/Report"), notes, scratch.path("Work/Empty")}, archive, run));

  const auto entries = read_zip(archive);
  // Work itself does not appear: each name starts at the chosen source, and folders end in a
  // slash.
  EXPECT_EQ(names_of(entries),
            (std::set<std::string>{"Report/", "Report/a.txt", "Report/empty.txt", "Report/img/", "Report/img/b.png",
                                   "Report/img/large.bin", "notes.txt", "Empty/"}));
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.mtime, dates.at(entry.name)) << entry.name;
    // 040755 is a folder and 0100644 a regular file, each with the type bits that tell them apart.
    EXPECT_EQ(entry.mode, entry.name.ends_with("/") ? 040755u : 0100644u) << entry.name;
  }
  // Everything is counted before the first entry, so every event carries the totals.
  const auto events = run.events();
  // At least an opening and a closing event, so that front and back below are two different ones.
  ASSERT_GE(events.size(), 2u);
  // "report text" is 11 bytes and "notes" is 5, which makes 1642880 in all. The empty file adds no
  // bytes but is one of the five files counted.
  const std::uint64_t bytes = 11 + 70000 + 1536 * 1024 + 5;
  for (const auto& event : events) {
    EXPECT_EQ(event["files_total"], 5);
    EXPECT_EQ(event["bytes_total"], bytes);
  }
  EXPECT_EQ(events.front()["current"], "");
  EXPECT_EQ(events.front()["files_done"], 0);
  EXPECT_EQ(events.back()["current"], "");
  EXPECT_EQ(events.back()["files_done"], 5);
  EXPECT_EQ(events.back()["bytes_done"], bytes);

  TrackedRun unpacking;
  ASSERT_TRUE(unpack(archive, scratch.path("again"), unpacking));
  Tree expected = tree_of(scratch.path("Work"));
  expected.erase("notes.txt");
  expected["notes.txt"] = "notes";
  EXPECT_EQ(tree_of(scratch.path("again")), expected);
  // Unpacking counts entries, folders included: five files and three folders make 8, where packing
  // counted only the 5 files.
  EXPECT_EQ(unpacking.events().back()["files_done"], 8);
  EXPECT_EQ(unpacking.events().back()["files_total"], 8);
}

// Names start below each source's parent, so one/a.txt and two/a.txt would both be stored as
// a.txt. The whole run fails, and neither the archive nor a temporary file may remain.
TEST(ZipPacking, DuplicateNamesFailAndLeaveNoArchive) {
  ScratchFolder scratch;
  const std::string first = scratch.write("one/a.txt", "first");
  const std::string second = scratch.write("two/a.txt", "second");
  TrackedRun run;
  auto packed = pack({first, second}, scratch.path("both.zip"), run);
  ASSERT_FALSE(packed);
  EXPECT_EQ(packed.error().text, "invalid Zip archive: Duplicate filename");
  EXPECT_FALSE(fs::exists(scratch.path("both.zip")));
  EXPECT_FALSE(test_support::has_partial_files(scratch.root()));
}

TEST(ZipPacking, NeverReplacesAnArchiveButTakesTheNextFreeName) {
  ScratchFolder scratch;
  write_zip(scratch.path("photos.zip"), {{"p.jpg", "pixels"}});
  const std::string original = read_file(scratch.path("photos.zip"));
  scratch.write("nested/top.txt", "top");
  // Packing the archive itself reads it intact; packing anything else under its name as well.
  for (const auto& [source, expected_name] :
       {std::pair{scratch.path("photos.zip"), "photos (2).zip"}, std::pair{scratch.path("nested"), "photos (3).zip"}}) {
    // The order of the two rounds matters: the first takes "photos (2).zip", so the second finds
    // two names taken and has to go on to "photos (3).zip".
    TrackedRun run;
    ASSERT_TRUE(pack({source}, scratch.path("photos.zip"), run));
    EXPECT_EQ(read_file(scratch.path("photos.zip")), original);
    const auto entries = read_zip(scratch.path(expected_name));
    ASSERT_FALSE(entries.empty()) << expected_name;
    // A folder's own entry comes before its content, so the first name tells which source was
    // packed.
    EXPECT_EQ(entries[0].name, source == scratch.path("photos.zip") ? "photos.zip" : "nested/");
  }
  // Checked after both rounds, so it also shows that the second one left the first one's archive
  // alone.
  EXPECT_EQ(read_zip(scratch.path("photos (2).zip"))[0].data, original);
  EXPECT_FALSE(test_support::has_partial_files(scratch.root()));
}

TEST(ZipPacking, CancelLeavesNoArchiveAndAnOldFileAsItWas) {
  ScratchFolder scratch;
  for (int i = 0; i < 10; ++i) scratch.write("tree/f" + std::to_string(i), std::string(1000, 'a'));
  scratch.write("old.zip", "old bytes");
  // Two moments of cancelling: before the run has begun, and at the fourth reading, when packing
  // is under way.
  for (int reading : {1, 4}) {
    for (const std::string& dest : {scratch.path("new.zip"), scratch.path("old.zip")}) {
      TrackedRun run;
      if (reading == 1) run.cancel_now();
      run.cancel_at_reading(reading);
      auto packed = pack({scratch.path("tree")}, dest, run);
      ASSERT_FALSE(packed);
      EXPECT_TRUE(packed.error().is(FailureKind::Cancelled)) << packed.error().text;
      // Only the opening event is blank: a cancelled run sends no closing one.
      const auto events = run.events();
      // Skips event 0, the opening one; with no events at all the loop simply does not run.
      for (std::size_t i = 1; i < events.size(); ++i) EXPECT_NE(events[i]["current"], "");
    }
    // Holds although old.zip was itself the requested destination of one of the runs.
    EXPECT_EQ(read_file(scratch.path("old.zip")), "old bytes");
    // Nothing but the sources and the old archive: no new archive, no temporary file.
    for (const auto& entry : fs::directory_iterator(scratch.root())) {
      EXPECT_TRUE(entry.path().filename() == "tree" || entry.path().filename() == "old.zip") << entry.path();
    }
  }
}

TEST(ZipPacking, MissingSourceOrFolderGivesTheSystemText) {
  ScratchFolder scratch;
  const std::string file = scratch.write("a.txt", "a");
  TrackedRun run;
  auto missing_source = pack({scratch.path("nothing")}, scratch.path("x.zip"), run);
  ASSERT_FALSE(missing_source);
  EXPECT_TRUE(
      test_support::answers_system_error(missing_source.error().text, "", "No such file or directory (os error 2)", 2));
  // Here the source exists and the destination's folder does not: packing reports this instead of
  // creating no/such.
  auto missing_folder = pack({file}, scratch.path("no/such/x.zip"), run);
  ASSERT_FALSE(missing_folder);
  EXPECT_TRUE(
      test_support::answers_system_error(missing_folder.error().text, "", "No such file or directory (os error 2)", 2));
}

TEST(ZipUnpacking, WritesOnlyBelowTheDestination) {
  ScratchFolder scratch;
  // The entry "/" plus this name aims at the root of the file system, outside the scratch folder.
  // A random number keeps a file from elsewhere or from an earlier run from being mistaken for a
  // result.
  const std::string probe = "fm-unpack-probe-" + std::to_string(std::random_device()());
  write_zip(scratch.path("evil.zip"), {
                                          {"../up.txt", "x"},
                                          {"/" + probe, "x"},
                                          {"a/../../up2.txt", "x"},
                                          {"..\\up3.txt", "x", ZipEntry::File, true},
                                          {"C:\\up4.txt", "x", ZipEntry::File, true},
                                          {"C:up5.txt", "x"},
                                          {"sneaky", "../../outside", ZipEntry::Link},
                                          {"docs/", "", ZipEntry::Folder},
                                          {"docs/a.txt", "a"},
                                          {"b.txt", "b"},
                                          {"c/../ok.txt", "ok"},
                                          {"deep\\win.txt", "w", ZipEntry::File, true},
                                      });
  TrackedRun run;
  // Neither out nor dest exists yet; unpacking makes both. The extra level keeps a file that
  // climbs one folder up inside out, where the tree comparison below sees it.
  auto unpacked = unpack(scratch.path("evil.zip"), scratch.path("out/dest"), run);
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  EXPECT_EQ(unpacked->count(fs_services::LeftOutReason::UnsafeName), 6u);
  EXPECT_EQ(unpacked->count(fs_services::LeftOutReason::LinkOutside), 1u);
  EXPECT_EQ(unpacked->left_out(), 7u);
  // c/../ok.txt stays inside once resolved, so it is written as ok.txt and no folder c is made.
  // The backslash in deep\win.txt separates folders because that entry is marked as made on
  // Windows.
  EXPECT_EQ(tree_of(scratch.path("out")), (Tree{{"dest", "<dir>"},
                                                {"dest/docs", "<dir>"},
                                                {"dest/docs/a.txt", "a"},
                                                {"dest/b.txt", "b"},
                                                {"dest/ok.txt", "ok"},
                                                {"dest/deep", "<dir>"},
                                                {"dest/deep/win.txt", "w"}}));
  EXPECT_EQ(tree_of(scratch.root()).size(), 9u) << "nothing beside out/ (8 entries) and the archive";
  EXPECT_FALSE(fs::exists("/" + probe));
  const auto closing = run.events().back();
  // Of the 12 entries 7 are left out, and the 5 done are docs/, docs/a.txt, b.txt, ok.txt and
  // deep/win.txt. The total still counts those left out.
  EXPECT_EQ(closing["files_done"], 5);
  EXPECT_EQ(closing["files_total"], 12);
}

TEST(ZipUnpacking, NeverWritesThroughLinksAlreadyInTheDestination) {
  ScratchFolder scratch;
  scratch.make_folder("outside");
  scratch.write("outside/target.txt", "untouched");
  scratch.make_folder("dest");
  // One link stands where a folder of the archive goes and one where a file goes, because the two
  // cases end differently: entries below the first are left out, the second is replaced.
  fs::create_directory_symlink(scratch.path("outside"), scratch.path("dest/out"));
  fs::create_symlink(scratch.path("outside/target.txt"), scratch.path("dest/name.txt"));
  write_zip(scratch.path("a.zip"), {{"out/evil.txt", "x"}, {"out/sub/", "", ZipEntry::Folder}, {"name.txt", "inside"}});
  // Unpacking makes a folder of its own; links may still be put into it while it runs.
  TrackedRun run;
  // Calls unpack_zip directly: extract_archive_worker would pick a free name beside the existing
  // dest, and the links prepared there would never be met.
  auto unpacked = fs_services::unpack_zip(scratch.path("a.zip"), scratch.path("dest"), run.tracker());
  ASSERT_TRUE(unpacked);
  // Both entries below out/, the file and the folder, since their parent is a link.
  EXPECT_EQ(unpacked->count(fs_services::LeftOutReason::InTheWay), 2u);
  EXPECT_EQ(tree_of(scratch.path("outside")), (Tree{{"target.txt", "untouched"}}));
  // A link standing where a file goes is replaced by the file, not written through.
  EXPECT_FALSE(fs::is_symlink(scratch.path("dest/name.txt")));
  EXPECT_EQ(read_file(scratch.path("dest/name.txt")), "inside");
}

// Rewrites the uncompressed size that the archive declares for each of `names`.
void declare_size(const std::string& archive, const std::set<std::string>& names, std::uint32_t size) {
  std::string bytes = read_file(archive);
  auto patch = [&](const std::string& signature, std::size_t size_at, std::size_t name_length_at, std::size_t name_at) {
    for (auto at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1)) {
      // The name length is two bytes, low byte first. The casts to unsigned char keep a byte above
      // 127 from turning negative and spoiling the sum.
      const auto length = static_cast<unsigned char>(bytes[at + name_length_at]) |
                          static_cast<unsigned char>(bytes[at + name_length_at + 1]) << 8;
      // Leaves the other entries as they are, and skips a signature that merely turns up inside
      // data, where no listed name follows.
      if (names.count(bytes.substr(at + name_at, static_cast<std::size_t>(length))) == 0) continue;
      // Written low byte first as zip files store it: 1048576, or 0x00100000, becomes the bytes 00
      // 00 10 00.
      for (int i = 0; i < 4; ++i) bytes[at + size_at + i] = static_cast<char>((size >> (8 * i)) & 0xff);
    }
  };
  // A zip gives the size twice, in the local header before the data and in the central directory
  // at the end. Both are changed so that they agree; the numbers are the offsets of size, name
  // length and name in each kind of header.
  patch(std::string("PK\x03\x04", 4), 22, 26, 30);
  patch(std::string("PK\x01\x02", 4), 24, 28, 46);
  // The temporary stream is closed at the end of this statement, so the file is complete when the
  // function returns.
  std::ofstream(archive, std::ios::binary) << bytes;
}

// An entry that yields more (or less) than it announced is damaged: the run stops there, with
// the entry named, before more than the announced size is written. So the room checked before
// writing bounds the whole run.
TEST(ZipUnpacking, StopsAtAnEntryThatDoesNotHoldItsAnnouncedSize) {
  // The entry really holds 2 MiB, so 200 MiB announces too much and 1 MiB too little. Both must
  // give the same error, and small.txt, finished before it, stays while nothing of big.txt does.
  for (std::uint32_t declared : {200u * 1024 * 1024, 1024u * 1024}) {
    ScratchFolder scratch;
    write_zip(scratch.path("bomb.zip"), {{"small.txt", "s"}, {"big.txt", std::string(2 * 1024 * 1024, 'a')}});
    declare_size(scratch.path("bomb.zip"), {"big.txt"}, declared);
    TrackedRun run;
    auto unpacked = unpack(scratch.path("bomb.zip"), scratch.path("dest"), run);
    ASSERT_FALSE(unpacked) << declared;
    EXPECT_EQ(unpacked.error().text, "invalid Zip archive: big.txt does not hold the size the archive gives for it");
    EXPECT_EQ(tree_of(scratch.path("dest")), (Tree{{"small.txt", "s"}})) << declared;
  }
}

// What the entries announce, added up, is compared with the free space where they go before
// anything is written: here entries of 4 GiB each, together twice the free space and more.
TEST(ZipUnpacking, RefusesAnArchiveLargerThanTheFreeSpaceBeforeWritingAnything) {
  ScratchFolder scratch;
  const std::uint64_t free_bytes = fs::space(test_support::fs_path(scratch.root())).available;
  // Just under 4 GiB. The full value 0xffffffff is avoided, as in a zip it means that the real
  // size stands in a zip64 field.
  constexpr std::uint32_t announced = 0xfffffff0u;
  std::vector<ZipEntry> entries{{"first.txt", "small"}};
  std::set<std::string> big;
  // With 100 GiB free the division gives 25, so 52 entries are made, which announce about 208 GiB.
  // The added 2 makes up for the rounding down and leaves two entries even on a full disk. Each
  // really holds one byte, so the archive itself stays small.
  for (std::uint64_t i = 0; i < free_bytes / announced * 2 + 2; ++i) {
    entries.push_back({"big-" + std::to_string(i) + ".img", "x"});
    big.insert(entries.back().name);
  }
  write_zip(scratch.path("big.zip"), entries);
  declare_size(scratch.path("big.zip"), big, announced);
  TrackedRun run;
  auto unpacked = unpack(scratch.path("big.zip"), scratch.path("out/big"), run);
  ASSERT_FALSE(unpacked);
  EXPECT_TRUE(unpacked.error().text.starts_with("Not enough free space: the archive holds ")) << unpacked.error().text;
  EXPECT_TRUE(unpacked.error().text.ends_with(" are free where it goes")) << unpacked.error().text;
  // The archive is the only thing in the scratch folder: not even the folder out was left behind.
  EXPECT_EQ(tree_of(scratch.root()), (Tree{{"big.zip", read_file(scratch.path("big.zip"))}}));
}

TEST(ZipUnpacking, CancelBetweenEntriesKeepsWhatWasWritten) {
  ScratchFolder scratch;
  write_zip(scratch.path("five.zip"), {{"1.txt", "1"}, {"2.txt", "2"}, {"3.txt", "3"}, {"4.txt", "4"}, {"5.txt", "5"}});
  TrackedRun run;
  // Readings: creation, then one per entry written.
  run.cancel_at_reading(3);
  // Reading 1 is at creation, reading 2 after 1.txt and reading 3 after 2.txt, so the run ends
  // with two files written. Unlike a cancelled packing, it does not take back what is finished.
  auto unpacked = unpack(scratch.path("five.zip"), scratch.path("dest"), run);
  ASSERT_FALSE(unpacked);
  EXPECT_TRUE(unpacked.error().is(FailureKind::Cancelled)) << unpacked.error().text;
  EXPECT_EQ(tree_of(scratch.path("dest")), (Tree{{"1.txt", "1"}, {"2.txt", "2"}}));
}

TEST(ZipUnpacking, IntoAnExistingFolderTakesTheNextFreeName) {
  ScratchFolder scratch;
  write_zip(scratch.path("archive.zip"), {{"sub/top.txt", "packed"}});
  // A plain file blocks a name just as a folder does, so the second run below has to pass over
  // "archive (2)" and use "archive (3)".
  scratch.write("archive (2)", "a file in the way");
  TrackedRun run;
  ASSERT_TRUE(unpack(scratch.path("archive.zip"), scratch.path("archive"), run));
  // The edit between the two runs makes an overwritten file show, since the archive would bring
  // back "packed".
  scratch.write("archive/sub/top.txt", "edited since");
  ASSERT_TRUE(unpack(scratch.path("archive.zip"), scratch.path("archive"), run));
  EXPECT_EQ(read_file(scratch.path("archive/sub/top.txt")), "edited since");
  EXPECT_EQ(read_file(scratch.path("archive (2)")), "a file in the way");
  EXPECT_EQ(read_file(scratch.path("archive (3)/sub/top.txt")), "packed");
}

// A named pipe in the file system is POSIX's.
#ifndef _WIN32
TEST(ZipUnpacking, APipeInPlaceOfTheArchiveIsRefusedAtOnce) {
  ScratchFolder scratch;
  // Opening a pipe for reading normally waits for a writer, and none ever comes here, so code that
  // opened it plainly would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(scratch.path("a.zip").c_str(), 0600), 0);
  TrackedRun run;
  auto unpacked = fs_services::unpack_zip(scratch.path("a.zip"), scratch.path("dest"), run.tracker());
  ASSERT_FALSE(unpacked);
  EXPECT_EQ(unpacked.error().text, platform::kNotARegularFile);
  // The refusal comes before the destination folder is made.
  EXPECT_FALSE(fs::exists(scratch.path("dest")));
}
#endif

TEST(ZipUnpacking, ChoosesByTheNameAndReportsBrokenArchives) {
  ScratchFolder scratch;
  write_zip(scratch.path("ARCHIVE.ZIP"), {{"x.txt", "x"}});
  scratch.write("data.7z", "not looked at");
  scratch.write("broken.zip", "this is no archive");
  TrackedRun run;
  // The ending is in capitals and a tool is offered, and the archive must still unpack as any zip
  // does.
  ASSERT_TRUE(unpack(scratch.path("ARCHIVE.ZIP"), scratch.path("a"), run, "/usr/bin/7zz"));
  EXPECT_EQ(tree_of(scratch.path("a")), (Tree{{"x.txt", "x"}}));

  // A failed run takes back the folders it made and wrote nothing into, so none piles up.
  auto no_tool = unpack(scratch.path("data.7z"), scratch.path("b/c"), run);
  ASSERT_FALSE(no_tool);
  EXPECT_EQ(no_tool.error().text, "Archiver not available");
  // Looking for b covers both levels, since c could not exist without it.
  EXPECT_FALSE(fs::exists(scratch.path("b")));
  scratch.make_folder("d");
  for (int again = 0; again < 2; ++again) {
    // As d already exists, each run works in a new folder beside it, "d (2)". Two rounds show that
    // a failed run frees that name again.
    auto broken = unpack(scratch.path("broken.zip"), scratch.path("d"), run);
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().text.starts_with("invalid Zip archive: ")) << broken.error().text;
  }
  // d was there before the runs, so it must remain, still empty, while only the folders made by a
  // run are taken back.
  EXPECT_TRUE(fs::is_empty(scratch.path("d")));
  EXPECT_FALSE(fs::exists(scratch.path("d (2)")));

  auto missing = unpack(scratch.path("missing.zip"), scratch.path("e"), run);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(
      test_support::answers_system_error(missing.error().text, "", "No such file or directory (os error 2)", 2));
}

}  // namespace
