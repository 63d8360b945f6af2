// The disk filling up part-way: during a copy or a move, an unpack, a pack, and each write of
// a store. What was finished stays whole, nothing is left half-written under its final name,
// and a store keeps its old content.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "fs_services/archive_jobs.h"
#include "fs_services/transfer_engine.h"
#include "fs_services/transfer_fixtures.h"
#include "host/error_log.h"
#include "host/user_stores.h"
#include "support/fault_scope.h"
#include "support/scratch_folder.h"
#include "host/fresh_home.h"

namespace {

namespace fs = std::filesystem;
using platform::fault_injection::Call;
using platform::fault_injection::Error;
using test_support::FaultScope;
using test_support::read_file;
using test_support::ScratchFolder;
using test_support::TrackedRun;
using test_support::tree_of;
using Tree = std::map<std::string, std::string>;

// The system's message for ENOSPC, error 28 on Linux. Some tests expect it as the whole error
// text, others after a prefix.
constexpr const char* no_space = "No space left on device (os error 28)";

// A tree of many small files and two over the chunk size, each named after its content.
Tree sample_tree(const ScratchFolder& scratch, const std::string& folder) {
  // The keys are relative to `folder`, so they can be compared directly with what tree_of gives
  // for the copied folder.
  Tree files;
  // Sizes run from 100 to 123 bytes and letters from 'a' to 'x', so f0.txt is 100 times 'a' and no
  // two small files are alike.
  for (int i = 0; i < 24; ++i) files["f" + std::to_string(i) + ".txt"] = std::string(100 + i, char('a' + i));
  files["sub/deep/big.bin"] = std::string(3 * 1024 * 1024 + 11, 'B');
  files["sub/huge.bin"] = std::string(2 * 1024 * 1024 + 5, 'H');
  for (const auto& [name, bytes] : files) scratch.write(folder + "/" + name, bytes);
  return files;
}

// Every file found below `root` is one of `files`, whole.
void expect_only_whole_files(const std::string& root, const Tree& files, const std::string& label) {
  // Looks only at files that exist; a missing one is not noticed here, so callers that care must
  // check for it themselves.
  for (const auto& [name, bytes] : tree_of(root)) {
    if (bytes == "<dir>") continue;
    const auto wanted = files.find(name);
    // A failed ASSERT leaves this helper only, not the test that called it. It also guards the use
    // of `wanted` below.
    ASSERT_NE(wanted, files.end()) << label << ": stray " << name;
    EXPECT_EQ(bytes.size(), wanted->second.size()) << label << ": " << name;
    EXPECT_TRUE(bytes == wanted->second) << label << ": " << name;
  }
}

class DiskFullDuringTransfer : public testing::TestWithParam<bool> {};

TEST_P(DiskFullDuringTransfer, KeepsEveryFileWholeInOnePlace) {
  const bool moving = GetParam();
  // The n-th write into the destination finds the disk full: early, among the small files,
  // and inside the large ones.
  for (const std::uint64_t writes_before : {0, 3, 12, 25, 27}) {
    const std::string label = "after " + std::to_string(writes_before) + " writes";
    // From memory to disk: a move copies and deletes instead of renaming.
    ScratchFolder memory("/dev/shm");
    ScratchFolder scratch;
    const Tree files = sample_tree(memory, "src/tree");
    scratch.make_folder("dst");
    TrackedRun run;
    FaultScope faults;
    // The limit of 0 keeps the fault in force, so the disk stays full once it fills. With 3 writes
    // before, the first three succeed and every later one below "dst/" fails.
    faults.inject({Call::Write, scratch.path("dst/"), writes_before, 0, Error::NoSpace, {}});
    auto result = fs_services::run_transfer(
        {{memory.path("src/tree")}, scratch.path("dst"), moving, fs_services::ConflictMode::Overwrite}, run.tracker());
    faults.disarm();
    ASSERT_FALSE(result) << label;
    // Only the start and the end of the message are pinned; the part between them is left open.
    EXPECT_TRUE(result.error().text.starts_with("Write error ")) << result.error().text;
    EXPECT_TRUE(result.error().text.ends_with(no_space)) << result.error().text;
    EXPECT_FALSE(test_support::has_partial_files(scratch.root())) << label;
    expect_only_whole_files(scratch.path("dst/tree"), files, label);
    // The source is checked as well, since a move that fails must not have damaged the files it
    // had yet to hand over.
    expect_only_whole_files(memory.path("src/tree"), files, label);
    for (const auto& [name, bytes] : files) {
      const bool at_source = fs::exists(memory.path("src/tree/" + name));
      const bool at_target = fs::exists(scratch.path("dst/tree/" + name));
      // A copy keeps every source; a move has each file in exactly one of the two places.
      EXPECT_TRUE(moving ? at_source != at_target : at_source) << label << ": " << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CopyAndMove, DiskFullDuringTransfer, testing::Bool(),
                         [](const auto& info) { return info.param ? "Move" : "Copy"; });

// The archive is packed once with no fault set, then unpacked in each round into a fresh folder,
// so no round sees files of an earlier one.
TEST(DiskFullDuringArchives, UnpackKeepsWhatWasFinishedAndNoHalfWrittenFile) {
  ScratchFolder scratch;
  const Tree files = sample_tree(scratch, "src/tree");
  TrackedRun packing;
  ASSERT_TRUE(fs_services::create_archive_worker({{scratch.path("src/tree")}, scratch.path("tree.zip"), "zip", {}},
                                                 packing.tracker()));
  for (const std::uint64_t writes_before : {0, 5, 26}) {
    const std::string label = "after " + std::to_string(writes_before) + " writes";
    ScratchFolder out;
    TrackedRun run;
    FaultScope faults;
    // Matching on the root of the output folder counts every write below it, whatever name the
    // file has while it is being written.
    faults.inject({Call::Write, out.root(), writes_before, 0, Error::NoSpace, {}});
    auto result = fs_services::extract_archive_worker(scratch.path("tree.zip"), out.path("x"), {}, run.tracker());
    faults.disarm();
    ASSERT_FALSE(result) << label;
    EXPECT_EQ(result.error().text, no_space) << label;
    EXPECT_FALSE(test_support::has_partial_files(out.root())) << label;
    expect_only_whole_files(out.path("x/tree"), files, label);
  }
}

TEST(DiskFullDuringArchives, PackLeavesTheOldArchiveAsItWas) {
  ScratchFolder scratch;
  sample_tree(scratch, "src/tree");
  const std::string archive = scratch.write("out/tree.zip", "old archive");
  TrackedRun run;
  FaultScope faults;
  // Two writes below "out/" succeed before the disk fills, so the packing has begun its output
  // when it fails.
  faults.inject({Call::Write, scratch.path("out/"), 2, 0, Error::NoSpace, {}});
  auto result = fs_services::create_archive_worker({{scratch.path("src/tree")}, archive, "zip", {}}, run.tracker());
  faults.disarm();
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().text.find("No space left on device"), std::string::npos) << result.error().text;
  // Comparing the whole folder checks two things at once: the old archive is unchanged, and no
  // temporary file lies beside it.
  EXPECT_EQ(tree_of(scratch.path("out")), (Tree{{"tree.zip", "old archive"}}));
}

// What the test needs to treat the stores alike: how to save and load one, the file it lives in
// and the words that come before the system's message when a save fails.
struct StoreCase {
  const char* label;
  const char* file_name;
  std::function<Result<void>(const std::string&)> save;
  std::function<Result<std::string>()> load;
  const char* error_prefix;
};

class DiskFullDuringStoreWrite : public testing::TestWithParam<std::tuple<StoreCase, Call>> {};

TEST_P(DiskFullDuringStoreWrite, KeepsTheOldContentWhole) {
  const auto& [store, call] = GetParam();
  host_test::FreshHome home;
  // This first save runs with no fault set and gives the store the old content that must survive.
  ASSERT_TRUE(store.save("{\"old\":true}"));
  FaultScope faults;
  faults.inject({call, store.file_name, 0, 0, Error::NoSpace, {}});
  // Over 10,000 bytes against 12 of old content, so a partly replaced store could not pass for the
  // old one.
  auto saved = store.save("{\"new\":true,\"padding\":\"" + std::string(10000, 'x') + "\"}");
  faults.disarm();
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().text, std::string(store.error_prefix) + no_space);
  EXPECT_EQ(store.load(), "{\"old\":true}");
  // Nothing but the store itself is left in the data folder.
  for (const auto& entry : fs::directory_iterator(home.data_dir())) {
    // A temporary file left by the failed save would show up here under another name.
    EXPECT_EQ(entry.path().filename(), store.file_name);
  }
}

const StoreCase session_store{"Session", "session.json", host::save_session, host::load_session,
                              "Cannot save session: "};
const StoreCase bookmark_store{"Bookmarks", "bookmarks.json", host::save_bookmarks, host::load_bookmarks,
                               "Cannot save bookmarks: "};

std::string store_case_name(const testing::TestParamInfo<std::tuple<StoreCase, Call>>& info) {
  static const char* const steps[] = {"Open", "Create", "Read", "Write", "Sync", "Close", "Rename"};
  // The number of the call is used as the index, so `steps` must follow the order of the Call
  // enum, and a call beyond the end of the list must not be passed in.
  return std::string(std::get<0>(info.param).label) + steps[static_cast<int>(std::get<1>(info.param))];
}

// Two stores times five steps give ten tests, with names such as SessionCreate and
// BookmarksRename.
INSTANTIATE_TEST_SUITE_P(EachStoreAndStep, DiskFullDuringStoreWrite,
                         testing::Combine(testing::Values(session_store, bookmark_store),
                                          testing::Values(Call::Create, Call::Write, Call::Sync, Call::Close,
                                                          Call::Rename)),
                         store_case_name);

TEST(DiskFullDuringErrorLog, AnAppendOrATrimThatFailsKeepsEveryEarlierLine) {
  host_test::FreshHome home;
  // Past the trim threshold, so that the next append also rewrites the log.
  std::string lines;
  // 700 lines of more than 400 bytes each come to over 280,000 bytes, above the 262,144 that the
  // check below asks for.
  for (int i = 0; i < 700; ++i)
    lines += Json{{"kind", "js"}, {"message", std::to_string(i) + std::string(400, '.')}}.dump() + "\n";
  // Written straight to the file, because appending line by line could trim the log while it is
  // being built.
  host_test::write_bytes(home.log_file(), lines);
  const std::string before = host::read_error_log();
  ASSERT_GT(before.size(), 256u * 1024u);

  // `before` stays the baseline for all three rounds, so lines that one round manages to add count
  // as added in the next ones too.
  for (const Call call : {Call::Write, Call::Create, Call::Rename}) {
    FaultScope faults;
    faults.inject({call, "errors.log", 0, 0, Error::NoSpace, {}});
    host::append_error_log("js", "lost to a full disk");
    faults.disarm();
    const std::string after = host::read_error_log();
    // The old lines stay, and whatever was added is whole lines.
    ASSERT_TRUE(after.starts_with(before)) << static_cast<int>(call);
    EXPECT_TRUE(after.ends_with("\n"));
    // Relies on the ASSERT above: substr throws if the log has become shorter than `before`.
    const std::string added = after.substr(before.size());
    for (const auto line : host::split_log_lines(added)) {
      // A line cut off by the full disk would not parse as JSON. accept answers false for it
      // instead of throwing.
      EXPECT_TRUE(Json::accept(line)) << line;
    }
  }
}

}  // namespace
