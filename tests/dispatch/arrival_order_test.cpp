// Calls on the user's items sent together through the real dispatcher, as the page sends a
// change and the copy, move or archive job that follows it (or the other way round): those
// whose paths meet run in the order they came, however each names the place (a link, a bind
// mount, "./", "//", ".."), so no item is lost and no answer tells of work that is not on disk.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fs_services/commands.h"
#include "support/command_harness.h"
#include "support/scratch_folder.h"
#include "support/shell_command.h"

namespace {

using test_support::Answer;
using test_support::PendingCall;
using test_support::ScratchFolder;

// Pairs sent together, each in a folder of its own: enough that calls out of order would
// have met in some of them.
constexpr int kRounds = 24;
// Gives each deletion, copy or packing enough work for a call out of order to overlap it, and is
// the count the checks expect afterwards.
constexpr int kFiles = 200;

// The folder is relative to the scratch folder. Each file gets its own number in its name and
// content.
void fill(const ScratchFolder& scratch, const std::string& folder, int count) {
  for (int i = 0; i < count; ++i) scratch.write(folder + "/f" + std::to_string(i), "content " + std::to_string(i));
}

// Returns -1 for a missing folder, so that it can't be confused with an empty one, which gives 0.
// Files in subfolders count too, folders themselves don't.
int files_in(const std::string& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return -1;
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) files += entry.is_regular_file();
  return files;
}

// The inner braces make a list of one path. With toTrash false the items are really removed, so a
// call that runs too late finds nothing there.
Json deleting(const std::string& path) { return Json{{"paths", {path}}, {"toTrash", false}}; }

// One command serves both kinds of transfer: move true takes the source away, false leaves it in
// place.
Json transferring(const std::string& op_id, const std::string& source, const std::string& destination, bool move) {
  return Json{
      {"opId", op_id}, {"sources", {source}}, {"destination", destination}, {"isMove", move}, {"conflict", "rename"}};
}

struct Call {
  std::string command;
  Json args;
};

// One round's folder, and the answers of its two calls.
struct Round {
  // Absolute, unlike the folder name that Case::make receives.
  std::string folder;
  Answer first;
  Answer second;
};

// One pair of calls with its setup and its check. make gets the folder's name relative to the
// scratch folder, but first and second get its absolute path, as the commands need; mixing them up
// would put files in the wrong place. op_id goes to the calls that take one and is ignored by the
// others.
struct Case {
  const char* what;
  std::function<void(const ScratchFolder&, const std::string& folder)> make;
  std::function<Call(const std::string& folder, const std::string& op_id)> first;
  std::function<Call(const std::string& folder, const std::string& op_id)> second;
  std::function<void(const Round&)> check;
};

// Both groups of commands go into one table and so through one dispatcher, which is what lets a
// deletion and a transfer be ordered against each other.
dispatch::CommandTable item_commands() {
  dispatch::CommandTable table = test_support::table_of(fs_services::add_file_system_commands);
  fs_services::add_transfer_commands(table);
  return table;
}

// Each case prepares all its rounds, sends all the pairs, and only then collects answers and looks
// at the disk. The second call's result depends on the first having finished, so a wrong order
// shows up as a missing file, a wrong count or a wrong answer.
TEST(ArrivalOrder, CopiesMovesAndArchivesKeepTheOrderOfTheChangesTheyMeet) {
  const Case cases[] = {
      {"a move into a folder deleted just before",
       [](const ScratchFolder& scratch, const std::string& d) {
         // keep.txt lies beside the target, so the deletion alone can't touch it.
         fill(scratch, d + "/target", kFiles);
         scratch.write(d + "/keep.txt", "kept");
       },
       [](const std::string& d, const std::string&) {
         return Call{"delete_items", deleting(d + "/target")};
       },
       [](const std::string& d, const std::string& op) {
         return Call{"transfer_items", transferring(op, d + "/keep.txt", d + "/target", true)};
       },
       [](const Round& r) {
         EXPECT_TRUE(r.first.ok) << r.first.error;
         // Its destination is gone: the answer says it failed, and carried nothing.
         ASSERT_TRUE(r.second.ok) << r.second.error;
         EXPECT_TRUE(r.second.value.contains("failure")) << r.second.value.dump();
         EXPECT_EQ(r.second.value["carried"], 0) << r.second.value.dump();
         // Had the move run first, keep.txt would have gone into the target and been deleted with
         // it.
         EXPECT_EQ(test_support::read_file(r.folder + "/keep.txt"), "kept");
       }},
      {"a rename of the copied folder's parent sent just after",
       [](const ScratchFolder& scratch, const std::string& d) {
         // The rename acts on the parent P, not on the copied folder, so the two calls meet only
         // because one path lies inside the other.
         fill(scratch, d + "/P/child", kFiles);
         scratch.make_folder(d + "/out");
       },
       [](const std::string& d, const std::string& op) {
         return Call{"transfer_items", transferring(op, d + "/P/child", d + "/out", false)};
       },
       [](const std::string& d, const std::string&) {
         return Call{"rename_item", Json{{"oldPath", d + "/P"}, {"newName", "Q"}}};
       },
       [](const Round& r) {
         ASSERT_TRUE(r.first.ok) << r.first.error;
         EXPECT_EQ(r.first.value["cancelled"], false);
         EXPECT_EQ(r.first.value["skipped"], 0);
         EXPECT_FALSE(r.first.value.contains("failure")) << r.first.value.dump();
         // A rename that slipped in during the copy would take the source away and leave fewer
         // than 200 files here.
         EXPECT_EQ(files_in(r.folder + "/out/child"), kFiles);
         EXPECT_TRUE(r.second.ok) << r.second.error;
         // The originals must all have followed their parent to its new name.
         EXPECT_EQ(files_in(r.folder + "/Q/child"), kFiles);
       }},
      {"an unpacking into a folder deleted just before",
       [](const ScratchFolder& scratch, const std::string& d) {
         fill(scratch, d + "/target", kFiles);
         fill(scratch, d + "/packed", kFiles);
         // Packing "." from inside the folder stores the files without a folder prefix, so they
         // unpack straight into the target.
         test_support::run_in(scratch.path(d + "/packed"), "zip -qr ../archive.zip .");
         // The sources go, so what is later found in the target can have come only from the
         // archive.
         std::filesystem::remove_all(scratch.path(d + "/packed"));
       },
       [](const std::string& d, const std::string&) {
         return Call{"delete_items", deleting(d + "/target")};
       },
       [](const std::string& d, const std::string& op) {
         return Call{"extract_archive",
                     Json{{"opId", op}, {"archivePath", d + "/archive.zip"}, {"destDir", d + "/target"}}};
       },
       [](const Round& r) {
         EXPECT_TRUE(r.first.ok) << r.first.error;
         EXPECT_TRUE(r.second.ok) << r.second.error;
         // The deletion clears the old target and the unpacking makes it again. In the wrong order
         // the new files would be deleted too, and files_in would give fewer than 200, or -1 with
         // the folder gone.
         EXPECT_EQ(files_in(r.folder + "/target"), kFiles);
         // A numbered folder beside it would mean that the unpacking still met the old target.
         EXPECT_FALSE(std::filesystem::exists(r.folder + "/target (2)"));
       }},
      {"a deletion of the packed folder sent just after",
       [](const ScratchFolder& scratch, const std::string& d) { fill(scratch, d + "/S", kFiles); },
       [](const std::string& d, const std::string& op) {
         return Call{"create_archive",
                     Json{{"opId", op}, {"sources", {d + "/S"}}, {"destPath", d + "/S.zip"}, {"format", "zip"}}};
       },
       [](const std::string& d, const std::string&) {
         return Call{"delete_items", deleting(d + "/S")};
       },
       [](const Round& r) {
         ASSERT_TRUE(r.first.ok) << r.first.error;
         // What Info-ZIP reads of it: the folder and every file in it.
         const std::string listed = test_support::run_in(r.folder, "zipinfo -1 S.zip | grep -c '^S/f'");
         // The pattern leaves out the entry for the folder itself, "S/", so the count is of files
         // alone; grep ends it with a newline.
         EXPECT_EQ(listed, std::to_string(kFiles) + "\n");
         EXPECT_TRUE(r.second.ok) << r.second.error;
         EXPECT_FALSE(std::filesystem::exists(r.folder + "/S"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the harness and so destroyed after it, which keeps the folder in place for
    // as long as the harness exists.
    ScratchFolder scratch;
    test_support::CommandHarness harness(item_commands());
    std::vector<std::string> folders;
    // All folders are ready before the first call is sent; making them in between would give
    // earlier calls time to finish and hide a wrong order.
    for (int i = 0; i < kRounds; ++i) {
      folders.push_back("round" + std::to_string(i));
      c.make(scratch, folders.back());
    }
    std::vector<std::pair<PendingCall, PendingCall>> sent;
    for (int i = 0; i < kRounds; ++i) {
      const std::string folder = scratch.path(folders[i]);
      const Call first = c.first(folder, "first-" + std::to_string(i));
      const Call second = c.second(folder, "second-" + std::to_string(i));
      // Sent in a statement of its own: C++ doesn't fix the order in which function arguments are
      // evaluated, so two sends inside one emplace_back could go out the wrong way round.
      PendingCall first_sent = harness.send(first.command, first.args);
      sent.emplace_back(std::move(first_sent), harness.send(second.command, second.args));
    }
    for (int i = 0; i < kRounds; ++i) {
      SCOPED_TRACE(folders[i]);
      // Braces evaluate from left to right. The wait is long because the calls of all 24 rounds
      // are in progress together.
      const Round round{scratch.path(folders[i]), sent[i].first.wait(std::chrono::seconds(120)),
                        sent[i].second.wait(std::chrono::seconds(120))};
      // A call must be answered exactly once; with no answer there would be nothing for the check
      // to read.
      ASSERT_EQ(round.first.times, 1);
      ASSERT_EQ(round.second.times, 1);
      c.check(round);
    }
  }
}

// A folder mounted again at a second folder for as long as the test needs it (the tests run
// as root).
class BindMount {
 public:
  BindMount(const std::string& folder, const std::string& at) : at_(at) {
    // A failed mount doesn't throw; the caller has to ask mounted().
    mounted_ = ::mount(folder.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0;
  }
  // A copy would unmount the same place a second time.
  BindMount(const BindMount&) = delete;
  BindMount& operator=(const BindMount&) = delete;
  ~BindMount() {
    // MNT_DETACH takes the mount out of the tree at once, even while something in it is still in
    // use, where a plain unmount would fail as busy.
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string at_;
  bool mounted_ = false;
};

// One round's folder: the folder `target` that one call names plainly, and the second name of
// it that the other call uses.
struct Named {
  std::string target;
  std::string second;
};

struct SecondName {
  const char* what;
  // Makes what the second name needs in the round's folder `d` (absolute), the target aside.
  std::function<Named(const ScratchFolder&, const std::string& d, std::vector<std::unique_ptr<BindMount>>&)> make;
  bool packed_as_itself;  // a link packed is a link, not what it leads to
};

// Repeats two of the orders above, but one call names the target plainly and the other by its
// second name. Comparing the paths as text would find nothing in common and let the calls overlap.
TEST(ArrivalOrder, ChangesMeetHoweverTheirPlaceIsNamed) {
  const SecondName names[] = {
      {"a link to it",
       [](const ScratchFolder&, const std::string& d, auto&) {
         // A relative link target is resolved from the link's own folder, so "target" leads to d +
         // "/target".
         std::filesystem::create_directory_symlink("target", d + "/lnk");
         return Named{d + "/target", d + "/lnk"};
       },
       true},
      {"a link to the folder above it",
       [](const ScratchFolder&, const std::string& d, auto&) {
         // The link leads to the round's own folder, so the second name passes through a link on
         // its way but doesn't end in one.
         std::filesystem::create_directory_symlink(".", d + "/here");
         return Named{d + "/target", d + "/here/target"};
       },
       false},
      {"./",
       [](const ScratchFolder&, const std::string& d, auto&) {
         return Named{d + "/target", d + "/./target"};
       },
       false},
      {"//",
       [](const ScratchFolder&, const std::string& d, auto&) {
         // With d = "/a/round0" this gives "//a/round0//target/", with doubled slashes at the
         // start and in the middle and one at the end.
         return Named{d + "/target", "/" + d + "//target/"};
       },
       false},
      {"..",
       [](const ScratchFolder&, const std::string& d, auto&) {
         // With d = "/a/round0" this gives "/a/round0/../round0/target".
         return Named{d + "/target", d + "/../" + std::filesystem::path(d).filename().string() + "/target"};
       },
       false},
      {"a bind mount",
       [](const ScratchFolder& scratch, const std::string& d, std::vector<std::unique_ptr<BindMount>>& mounts) {
         // The target moves one level down, so that its parent "real" can be mounted elsewhere.
         // make_folder is evaluated before the rename runs, so the new parent exists by then.
         std::filesystem::rename(
             d + "/target", scratch.make_folder(std::filesystem::path(d).filename().string() + "/real") + "/target");
         // A mount point has to exist before something is mounted on it.
         scratch.make_folder(std::filesystem::path(d).filename().string() + "/bound");
         // There is no link to resolve here: the two paths stay different in full, yet lead to the
         // same folder on disk.
         mounts.push_back(std::make_unique<BindMount>(d + "/real", d + "/bound"));
         EXPECT_TRUE(mounts.back()->mounted());
         return Named{d + "/real/target", d + "/bound/target"};
       },
       false},
  };
  for (const auto& name : names) {
    // The first pass deletes the target and then moves a file into its second name; the other
    // packs it by the second name and then deletes it.
    for (const bool packing : {false, true}) {
      // Packing the link would store the link alone, so there would be no files to count.
      if (packing && name.packed_as_itself) continue;
      SCOPED_TRACE(std::string(name.what) + (packing ? ", packed then deleted" : ", deleted then moved into"));
      ScratchFolder scratch;
      std::vector<std::unique_ptr<BindMount>> mounts;  // let go of before the scratch folder
      // The last declared of the three goes first: the harness is gone before the mounts are let
      // go and the folder is removed.
      test_support::CommandHarness harness(item_commands());
      std::vector<Named> named;
      for (int i = 0; i < kRounds; ++i) {
        const std::string folder = "round" + std::to_string(i);
        fill(scratch, folder + "/target", kFiles);
        scratch.write(folder + "/keep.txt", "kept");
        // Called after the files are written, because the bind mount case moves the finished
        // target. Unlike Case::make, this make gets the absolute path.
        named.push_back(name.make(scratch, scratch.path(folder), mounts));
      }
      std::vector<std::pair<PendingCall, PendingCall>> sent;
      for (int i = 0; i < kRounds; ++i) {
        const std::string d = scratch.path("round" + std::to_string(i));
        const std::string op = "op-" + std::to_string(i);
        if (packing) {
          // As in the test above, the first call is sent in its own statement to fix the order in
          // which the two arrive.
          PendingCall packed = harness.send(
              "create_archive",
              Json{{"opId", op}, {"sources", {named[i].second}}, {"destPath", d + "/T.zip"}, {"format", "zip"}});
          sent.emplace_back(std::move(packed), harness.send("delete_items", deleting(named[i].target)));
        } else {
          // The deletion uses the plain name, the move that follows uses the second one as its
          // destination.
          PendingCall deleted = harness.send("delete_items", deleting(named[i].target));
          sent.emplace_back(std::move(deleted),
                            harness.send("transfer_items", transferring(op, d + "/keep.txt", named[i].second, true)));
        }
      }
      for (int i = 0; i < kRounds; ++i) {
        const std::string d = scratch.path("round" + std::to_string(i));
        SCOPED_TRACE(d);
        const Answer first = sent[i].first.wait(std::chrono::seconds(120));
        const Answer second = sent[i].second.wait(std::chrono::seconds(120));
        ASSERT_EQ(first.times, 1);
        ASSERT_EQ(second.times, 1);
        // Holds for both passes, since each of them deletes the target. After a move it also shows
        // that the destination was not created again.
        EXPECT_FALSE(std::filesystem::exists(named[i].target));
        // Both calls must succeed here: the archive is complete before the deletion takes its
        // source away. The count goes by "/f" and doesn't depend on the name the folder has in the
        // archive.
        if (packing) {
          EXPECT_TRUE(first.ok) << first.error;
          EXPECT_TRUE(second.ok) << second.error;
          // What Info-ZIP reads of it: every file of the folder.
          EXPECT_EQ(test_support::run_in(d, "zipinfo -1 T.zip | grep -c '/f'"), std::to_string(kFiles) + "\n");
        } else {
          EXPECT_TRUE(first.ok) << first.error;
          // Its destination is gone: it fails, having carried nothing.
          EXPECT_TRUE(second.ok) << second.error;
          EXPECT_TRUE(second.value.contains("failure")) << second.value.dump();
          // An answer without "carried" is read as 1 and fails the check, so the count has to be
          // stated as 0.
          EXPECT_EQ(second.value.value("carried", 1), 0) << second.value.dump();
          // The file must still be in its old place; a move that ran before the deletion would
          // have lost it.
          EXPECT_EQ(test_support::read_file(d + "/keep.txt"), "kept");
        }
      }
    }
  }
}

}  // namespace
