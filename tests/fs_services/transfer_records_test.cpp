// What the start clears after a transfer whose process ended: the temporaries it left where it
// wrote, and nothing that only lies where a record's path leads by now.
#include "fs_services/transfer_records.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "fs_services/transfer_fixtures.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::ScratchFolder;

// Another account, as the tests run as root.
constexpr uid_t kOtherAccount = 65534;

void give_to_other_account(const std::string& path, mode_t mode) {
  ASSERT_EQ(::chown(path.c_str(), kOtherAccount, kOtherAccount), 0) << "the tests run as root";
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// The record of a transfer into `destination` and `trees`, kept in `records` by a process that
// ends without removing it, as a killed one does.
void record_of_ended_transfer(const std::string& records, const std::string& destination,
                              const std::vector<std::string>& trees) {
  const pid_t child = fork();
  if (child == 0) {
    fs_services::keep_transfer_records_in(records);
    const fs_services::TransferRecord record(destination, trees);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A temporary of an ended writer in the folder `folder`, answered by path.
std::string temporary_in(const std::string& folder) {
  return test_support::temporary_of_ended_writer(folder + "/big.bin");
}

// Moves the folder `path` aside and makes a new one in its place.
void replace_by_another_folder(const std::string& path) {
  fs::rename(path, path + " before");
  fs::create_directory(path);
}

TEST(TransferRecords, ClearOnlyTheUsersTemporariesInTheFoldersTheTransferWroteIn) {
  struct Case {
    const char* label;
    std::vector<std::string> trees;                    // below the scratch folder, as recorded with "dst"
    std::function<void(const ScratchFolder&)> before;  // before the record
    // After the transfer ended: answers the temporary that is cleared or kept.
    std::function<std::string(const ScratchFolder&)> after;
    bool cleared;
  } cases[] = {
      {"in the destination", {}, {}, [](const ScratchFolder& s) { return temporary_in(s.path("dst")); }, true},
      {"at a level below a tree the transfer made",
       {"dst/tree"},
       {},
       [](const ScratchFolder& s) { return temporary_in(s.make_folder("dst/tree/sub")); },
       true},
      {"in a tree that was there",
       {"dst/tree"},
       [](const ScratchFolder& s) { s.make_folder("dst/tree"); },
       [](const ScratchFolder& s) { return temporary_in(s.path("dst/tree")); },
       true},
      {"behind a link where the transfer was to make its tree",
       {"dst/tree"},
       {},
       [](const ScratchFolder& s) {
         s.make_link("dst/tree", s.make_folder("elsewhere"));
         return temporary_in(s.path("elsewhere"));
       },
       false},
      {"behind a link that took the destination's place",
       {},
       {},
       [](const ScratchFolder& s) {
         fs::rename(s.path("dst"), s.path("dst before"));
         s.make_link("dst", s.make_folder("elsewhere"));
         return temporary_in(s.path("elsewhere"));
       },
       false},
      {"in another folder that took the destination's place",
       {},
       {},
       [](const ScratchFolder& s) {
         replace_by_another_folder(s.path("dst"));
         return temporary_in(s.path("dst"));
       },
       false},
      {"in another folder that took a tree's place",
       {"dst/tree"},
       [](const ScratchFolder& s) { s.make_folder("dst/tree"); },
       [](const ScratchFolder& s) {
         replace_by_another_folder(s.path("dst/tree"));
         return temporary_in(s.path("dst/tree"));
       },
       false},
      {"another account's, in its open folder in a tree",
       {"dst/tree"},
       {},
       [](const ScratchFolder& s) {
         const std::string theirs = s.make_folder("dst/tree/theirs");
         give_to_other_account(theirs, 0777);
         const std::string temporary = temporary_in(theirs);
         give_to_other_account(temporary, 0644);
         return temporary;
       },
       false},
      {"another account's, in the destination",
       {},
       {},
       [](const ScratchFolder& s) {
         const std::string temporary = temporary_in(s.path("dst"));
         give_to_other_account(temporary, 0644);
         return temporary;
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const ScratchFolder scratch;
    const ScratchFolder records;
    scratch.make_folder("dst");
    if (c.before) c.before(scratch);
    std::vector<std::string> trees;
    for (const auto& tree : c.trees) trees.push_back(scratch.path(tree));
    record_of_ended_transfer(records.root(), scratch.path("dst"), trees);
    ASSERT_FALSE(fs::is_empty(records.root()));
    const std::string temporary = c.after(scratch);
    ASSERT_TRUE(fs::exists(temporary));

    fs_services::keep_transfer_records_in(records.root());
    fs_services::clear_after_ended_transfers();
    fs_services::keep_transfer_records_in({});
    EXPECT_EQ(fs::exists(temporary), !c.cleared);
    EXPECT_TRUE(fs::is_empty(records.root())) << "the record goes either way";
  }
}

// A record of the earlier form names its folders by path alone, which cannot tell whether they
// are still the folders its transfer wrote in: nothing is cleared for it, and it goes.
TEST(TransferRecords, ARecordOfTheEarlierFormClearsNothing) {
  const ScratchFolder scratch;
  const ScratchFolder records;
  const std::string temporary = temporary_in(scratch.make_folder("dst"));
  const std::string record = test_support::temporary_of_ended_writer(records.path("transfer"));
  std::ofstream(record, std::ios::binary) << scratch.path("dst") << '\0' << scratch.path("dst") << '\0';

  fs_services::keep_transfer_records_in(records.root());
  fs_services::clear_after_ended_transfers();
  fs_services::keep_transfer_records_in({});
  EXPECT_TRUE(fs::exists(temporary));
  EXPECT_TRUE(fs::is_empty(records.root()));
}

}  // namespace
