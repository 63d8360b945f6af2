// Sending to the trash and restoring from it, in the layout other desktop programs share:
// the home trash under XDG_DATA_HOME and the per-volume trash of another device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "fs_services/commands.h"
#include "fs_services/item_commands.h"
#include "fs_services/trash_items.h"
#include "platform/process.h"
#include "platform/trash.h"
#include "scoped_env.h"
#include "support/command_harness.h"
#include "support/hung_mount.h"
#include "support/scratch_folder.h"

namespace {

using test_support::exists_no_follow;
using test_support::read_file;
using test_support::ScratchFolder;

// Leaves the item `name` in the trash folder `root` as another program (or a planted volume)
// would: files/NAME with `content`, and its info file with the Path= value `path_value`.
void leave_in_trash(const std::string& root, const std::string& name, const std::string& path_value,
                    const std::string& content, const std::string& date = "2999-01-01T00:00:00") {
  std::filesystem::create_directories(root + "/files");
  std::filesystem::create_directories(root + "/info");
  std::ofstream(root + "/files/" + name) << content;
  std::ofstream(root + "/info/" + name + ".trashinfo")
      << "[Trash Info]\nPath=" << path_value << "\nDeletionDate=" << date << "\n";
}

// Runs an outside program; its output when it ends with 0, else a failed test.
std::string run_tool(const std::vector<std::string>& argv) {
  auto finished = platform::process::run_and_wait(argv);
  EXPECT_TRUE(finished) << argv[0] << ": " << (finished ? "" : finished.error().text);
  if (!finished) return {};
  EXPECT_EQ(finished->exit_code, 0) << argv[0] << ": " << finished->output;
  return finished->output;
}

// How many items trash-list lists from `path`, by its lines "YYYY-MM-DD HH:MM:SS PATH" (the
// same line twice when the mount table has a volume twice, as containers may).
std::size_t trash_list_count(const std::string& path) {
  static const std::regex date("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ");
  std::istringstream lines(run_tool({"trash-list"}));
  std::set<std::string> listed;
  for (std::string line; std::getline(lines, line);) {
    if (line.size() > 20 && line.substr(20) == path && std::regex_match(line.substr(0, 20), date)) listed.insert(line);
  }
  return listed.size();
}

// Every item of every bin: what a restore of an item without a handle looks among.
Result<std::vector<platform::trash::Item>> every_item() { return fs_services::trash_items_for({std::string()}); }

// How many items of the trash come from `original_path`.
std::size_t listed_from(const std::string& original_path) {
  auto items = every_item();
  EXPECT_TRUE(items);
  return items ? std::count_if(items->begin(), items->end(),
                               [&](const platform::trash::Item& item) { return item.original_path == original_path; })
               : 0;
}

class HomeTrash : public ::testing::Test {
 protected:
  std::string trash(const std::string& relative) const { return scratch.path("data/Trash/" + relative); }

  ScratchFolder scratch;
  test_support::ScopedEnv data_home{"XDG_DATA_HOME", scratch.path("data").c_str()};
};

TEST_F(HomeTrash, SendListsInInfoAndRestores) {
  const std::string file = scratch.write("docs/a b%ё.txt", "content");
  ASSERT_TRUE(fs_services::delete_items({file}, true));
  EXPECT_FALSE(exists_no_follow(file));
  EXPECT_EQ(read_file(trash("files/a b%ё.txt")), "content");
  const std::string info = read_file(trash("info/a b%ё.txt.trashinfo"));
  const std::regex shape("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(info, parts, shape)) << info;
  EXPECT_EQ(parts[1].str(), scratch.root() + "/docs/a%20b%25%D1%91.txt");

  // Other tests' items on other volumes may be listed meanwhile.
  auto listed = every_item();
  ASSERT_TRUE(listed);
  const auto own = std::find_if(listed->begin(), listed->end(),
                                [&](const platform::trash::Item& item) { return item.original_path == file; });
  ASSERT_NE(own, listed->end());
  EXPECT_EQ(own->name, "a b%ё.txt");

  ASSERT_TRUE(fs_services::restore_from_trash({"a b%ё.txt"}));
  EXPECT_EQ(read_file(file), "content");
  EXPECT_FALSE(exists_no_follow(trash("info/a b%ё.txt.trashinfo")));
  EXPECT_FALSE(exists_no_follow(trash("files/a b%ё.txt")));
}

TEST_F(HomeTrash, FoldersTravelWhole) {
  scratch.write("box/inner/x", "x");
  ASSERT_TRUE(fs_services::delete_items({scratch.path("box")}, true));
  EXPECT_EQ(read_file(trash("files/box/inner/x")), "x");
  ASSERT_TRUE(fs_services::restore_from_trash({"box"}));
  EXPECT_EQ(read_file(scratch.path("box/inner/x")), "x");
}

TEST_F(HomeTrash, RestoreNeverOverwrites) {
  const std::string file = scratch.write("a.txt", "trashed");
  ASSERT_TRUE(fs_services::delete_items({file}, true));
  scratch.write("a.txt", "newer");
  auto restored = fs_services::restore_from_trash({"a.txt"});
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error().text, "Cannot restore: " + file + ": File exists (os error 17)");
  EXPECT_EQ(read_file(file), "newer");
  EXPECT_EQ(read_file(trash("files/a.txt")), "trashed");
}

TEST_F(HomeTrash, LaterDeletionOfANameWins) {
  const std::string file = scratch.write("a.txt", "first");
  ASSERT_TRUE(fs_services::delete_items({file}, true));
  scratch.write("a.txt", "second");
  ASSERT_TRUE(fs_services::delete_items({file}, true));
  EXPECT_TRUE(exists_no_follow(trash("files/a.txt.2")));
  ASSERT_TRUE(fs_services::restore_from_trash({"a.txt", "a.txt"}));
  EXPECT_EQ(read_file(file), "second");
  EXPECT_EQ(read_file(trash("files/a.txt")), "first");
}

TEST_F(HomeTrash, OriginalPathPicksThatItemAmongItsNamesakes) {
  const std::string older = scratch.write("one/a.txt", "from one");
  ASSERT_TRUE(fs_services::delete_items({older}, true));
  const std::string newer = scratch.write("two/a.txt", "from two");
  ASSERT_TRUE(fs_services::delete_items({newer}, true));
  ASSERT_TRUE(fs_services::restore_from_trash({"a.txt"}, std::vector<std::string>{older}));
  EXPECT_EQ(read_file(older), "from one");
  EXPECT_FALSE(exists_no_follow(newer));
  auto elsewhere = fs_services::restore_from_trash({"a.txt"}, std::vector<std::string>{scratch.path("three/a.txt")});
  ASSERT_FALSE(elsewhere);
  EXPECT_EQ(elsewhere.error().text, "Cannot restore: Not in the trash");
}

TEST_F(HomeTrash, RestoreOfNoKnownNameFails) {
  scratch.write("other.txt");
  ASSERT_TRUE(fs_services::delete_items({scratch.path("other.txt")}, true));
  auto restored = fs_services::restore_from_trash({"never-deleted.txt"});
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error().text, "Cannot restore: Not in the trash");
  EXPECT_TRUE(exists_no_follow(trash("files/other.txt")));
}

TEST_F(HomeTrash, UndoGivesBackTheItemItSentNotALaterDatedNamesake) {
  // An older draft trashed where the clock reads 14 hours ahead: its deletion date, a local
  // time without a zone, is later than that of today's file.
  const std::string file = scratch.write("notes.txt", "older draft");
  run_tool({"env", "TZ=Etc/GMT-14", "trash-put", file});
  ASSERT_FALSE(exists_no_follow(file));
  scratch.write("notes.txt", "today");
  test_support::CommandHarness harness{test_support::table_of(fs_services::add_file_system_commands)};
  const auto sent = harness.call("delete_items", Json{{"paths", Json::array({file})}, {"toTrash", true}});
  ASSERT_TRUE(sent.ok) << sent.error;
  ASSERT_EQ(sent.value.size(), 1u);
  EXPECT_TRUE(exists_no_follow(sent.value[0].get<std::string>())) << sent.value;  // the item's info file

  const Json undo{{"names", {"notes.txt"}}, {"originalPaths", {file}}, {"trashHandles", sent.value}};
  const auto restored = harness.call("restore_from_trash", undo);
  ASSERT_TRUE(restored.ok) << restored.error;
  EXPECT_EQ(read_file(file), "today");
  EXPECT_EQ(listed_from(file), 1u);  // the draft stays in the trash

  // Once back, that handle names nothing in the trash, and no namesake stands in for it.
  std::filesystem::remove(file);
  EXPECT_EQ(harness.call("restore_from_trash", undo).error, "Cannot restore: Not in the trash");
  EXPECT_FALSE(exists_no_follow(file));
  EXPECT_EQ(listed_from(file), 1u);
}

TEST_F(HomeTrash, RelativePathsStartFromTheFolderHoldingTheTrash) {
  struct Case {
    const char* path_value;
    const char* restored_to;  // below the scratch folder, where "data" holds the trash
  };
  for (const Case& c : {Case{"docs/rel%20a.txt", "data/docs/rel a.txt"}, Case{"./b.txt", "data/b.txt"},
                        Case{"../elsewhere/c.txt", "elsewhere/c.txt"}}) {
    const std::string name = std::filesystem::path(c.restored_to).filename().string();
    leave_in_trash(trash(""), name, c.path_value, c.path_value, "2024-03-05T10:00:00");
    ASSERT_EQ(listed_from(scratch.path(c.restored_to)), 1u) << c.path_value;
    ASSERT_TRUE(fs_services::restore_from_trash({name})) << c.path_value;
    EXPECT_EQ(read_file(scratch.path(c.restored_to)), c.path_value);
  }
}

TEST_F(HomeTrash, RestoresWhatAnotherProgramTrashed) {
  // As another file manager leaves it: files/NAME and info/NAME.trashinfo.
  scratch.write("data/Trash/files/report.odt", "theirs");
  scratch.write("data/Trash/info/report.odt.trashinfo",
                "[Trash Info]\nPath=" + scratch.root() + "/gone/report%2Eodt\nDeletionDate=2024-03-05T10:00:00\n");
  ASSERT_TRUE(fs_services::restore_from_trash({"report.odt"}));
  EXPECT_EQ(read_file(scratch.path("gone/report.odt")), "theirs");  // missing parent folder made again
}

// A volume that stops answering while it is mounted (a stick whose driver stalls): a delete to
// the home bin and its undo are answered, and so are changes elsewhere sent after the undo; a
// restore by name alone asks that volume's bin only until the deadline a listing gives it.
TEST_F(HomeTrash, AVolumeThatStopsAnsweringHoldsNoRestoreFromTheHomeBin) {
  const std::string documents = scratch.make_folder("Documents");
  const std::string letter = scratch.write("Documents/letter.txt", "dear");
  const std::string draft = scratch.write("Documents/draft.txt", "first");
  const std::string old = scratch.write("Documents/old.txt", "old");
  test_support::HungMount stick(scratch.make_folder("stick"));
  ASSERT_TRUE(stick.mounted()) << "the tests run as root, with /dev/fuse";
  test_support::CommandHarness harness{test_support::table_of(fs_services::add_file_system_commands)};

  const auto sent = harness.call("delete_items", Json{{"paths", {letter}}, {"toTrash", true}});
  ASSERT_TRUE(sent.ok) << sent.error;
  const test_support::PendingCall undo = harness.send(
      "restore_from_trash", Json{{"names", {"letter.txt"}}, {"originalPaths", {letter}}, {"trashHandles", sent.value}});
  EXPECT_TRUE(harness.call("create_folder", Json{{"path", documents}, {"name", "New"}}).ok);
  EXPECT_TRUE(harness.call("rename_item", Json{{"oldPath", draft}, {"newName", "final.txt"}}).ok);
  EXPECT_TRUE(harness.call("delete_items", Json{{"paths", {old}}, {"toTrash", false}}).ok);
  const test_support::Answer undone = undo.wait();
  EXPECT_TRUE(undone.ok) << undone.error;
  EXPECT_EQ(read_file(letter), "dear");

  ASSERT_TRUE(harness.call("delete_items", Json{{"paths", {letter}}, {"toTrash", true}}).ok);
  const test_support::Answer by_name = harness.call("restore_from_trash", Json{{"names", {"letter.txt"}}});
  EXPECT_TRUE(by_name.ok) << by_name.error;
  EXPECT_EQ(read_file(letter), "dear");
  stick.release();
}

// The trash of a second device: /dev/shm is another file system than /tmp here. The volume's
// trash folders are shared, so these tests take turns (test programs may run side by side).
class VolumeTrash : public ::testing::Test {
 protected:
  void SetUp() override {
    lock_ = open("/dev/shm/.fs-volume-trash-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock_, 0);
    ASSERT_EQ(flock(lock_, LOCK_EX), 0);
    struct stat here {
    }, there{};
    stat(home.root().c_str(), &here);
    stat("/dev/shm", &there);
    if (here.st_dev == there.st_dev) GTEST_SKIP() << "/dev/shm is on the same device";
    if (exists_no_follow(own_trash)) GTEST_SKIP() << own_trash << " is in use";
    if (exists_no_follow("/dev/shm/.Trash")) GTEST_SKIP() << "/dev/shm/.Trash is in use";
  }
  void TearDown() override {
    if (!IsSkipped()) {
      std::error_code ignored;
      std::filesystem::remove_all(own_trash, ignored);
      std::filesystem::remove_all("/dev/shm/.Trash", ignored);
    }
    if (lock_ >= 0) close(lock_);
  }

  int lock_ = -1;
  ScratchFolder home;
  test_support::ScopedEnv data_home{"XDG_DATA_HOME", home.path("data").c_str()};
  ScratchFolder volume{"/dev/shm"};
  const std::string own_trash = "/dev/shm/.Trash-" + std::to_string(getuid());
};

TEST_F(VolumeTrash, ItemsStayOnTheirVolume) {
  const std::string file = volume.write("v.txt", "on shm");
  ASSERT_TRUE(fs_services::delete_items({file}, true));
  EXPECT_EQ(read_file(own_trash + "/files/v.txt"), "on shm");
  const std::string relative = volume.root().substr(std::string("/dev/shm/").size()) + "/v.txt";
  EXPECT_NE(read_file(own_trash + "/info/v.txt.trashinfo").find("\nPath=" + relative + "\n"), std::string::npos);
  EXPECT_FALSE(exists_no_follow(home.path("data/Trash/files/v.txt")));
  ASSERT_TRUE(fs_services::restore_from_trash({"v.txt"}));
  EXPECT_EQ(read_file(file), "on shm");
}

TEST_F(VolumeTrash, StickySharedTrashIsUsedFirst) {
  ASSERT_EQ(mkdir("/dev/shm/.Trash", 01777), 0);
  chmod("/dev/shm/.Trash", 01777);
  const std::string file = volume.write("s.txt", "shared");
  ASSERT_TRUE(fs_services::delete_items({file}, true));
  EXPECT_EQ(read_file("/dev/shm/.Trash/" + std::to_string(getuid()) + "/files/s.txt"), "shared");
  EXPECT_FALSE(exists_no_follow(own_trash));
  ASSERT_TRUE(fs_services::restore_from_trash({"s.txt"}));
  EXPECT_EQ(read_file(file), "shared");
}

// The undo of a delete on the volume finds the item by its handle in the volume's bin, the
// user's own there or the shared sticky one.
TEST_F(VolumeTrash, UndoFindsTheItemInItsVolumesBin) {
  test_support::CommandHarness harness{test_support::table_of(fs_services::add_file_system_commands)};
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "the shared bin" : "the own bin");
    if (shared) {
      ASSERT_EQ(mkdir("/dev/shm/.Trash", 01777), 0);
      chmod("/dev/shm/.Trash", 01777);
    }
    const std::string file = volume.write("u.txt", "undone");
    const auto sent = harness.call("delete_items", Json{{"paths", {file}}, {"toTrash", true}});
    ASSERT_TRUE(sent.ok) << sent.error;
    const std::string bin = shared ? "/dev/shm/.Trash/" + std::to_string(getuid()) : own_trash;
    EXPECT_EQ(sent.value, Json::array({bin + "/info/u.txt.trashinfo"}));
    const auto undone = harness.call(
        "restore_from_trash", Json{{"names", {"u.txt"}}, {"originalPaths", {file}}, {"trashHandles", sent.value}});
    EXPECT_TRUE(undone.ok) << undone.error;
    EXPECT_EQ(read_file(file), "undone");
    std::filesystem::remove(file);
  }
}

// Trash folders that must not be used, and Path= values that name places off the volume: an
// item planted there with a later date is neither listed nor restored in place of the user's.
struct PlantCase {
  const char* label;
  bool own_item_on_volume;  // else in the home trash
  bool trash_cli_skips_it;  // trash-list takes absolute and climbing paths anywhere
  // Plants an item of the own item's name and place; `volume` is a scratch folder on the volume.
  std::function<void(const ScratchFolder& volume, const std::string& own_path)> plant;
};

const std::string uid = std::to_string(getuid());

std::string below_shm(const std::string& path) { return path.substr(std::string("/dev/shm/").size()); }

const PlantCase plant_cases[] = {
    {"a linked .Trash", true, true,
     [](const ScratchFolder& volume, const std::string& own) {
       const std::string elsewhere = volume.make_folder("elsewhere");
       chmod(elsewhere.c_str(), 01777);
       symlink(elsewhere.c_str(), "/dev/shm/.Trash");
       leave_in_trash(elsewhere + "/" + uid, "notes.txt", below_shm(own), "planted");
     }},
    {"a .Trash that is not sticky", true, true,
     [](const ScratchFolder&, const std::string& own) {
       mkdir("/dev/shm/.Trash", 0777);
       chmod("/dev/shm/.Trash", 0777);
       leave_in_trash("/dev/shm/.Trash/" + uid, "notes.txt", below_shm(own), "planted");
     }},
    {"an absolute path in the volume's trash", false, false,
     [](const ScratchFolder&, const std::string& own) {
       leave_in_trash("/dev/shm/.Trash-" + uid, "notes.txt", own, "planted");
     }},
    {"a relative path that climbs off the volume", false, false,
     [](const ScratchFolder&, const std::string& own) {
       leave_in_trash("/dev/shm/.Trash-" + uid, "notes.txt", "../.." + own, "planted");
     }},
};

TEST_F(VolumeTrash, PlantedItemsAreNeverChosen) {
  for (const PlantCase& c : plant_cases) {
    SCOPED_TRACE(c.label);
    const std::string own = (c.own_item_on_volume ? volume : home).write("notes.txt", "own");
    ASSERT_TRUE(fs_services::delete_items({own}, true));
    c.plant(volume, own);
    EXPECT_EQ(listed_from(own), 1u);
    if (c.trash_cli_skips_it) {
      EXPECT_EQ(trash_list_count(own), 1u);
    }
    EXPECT_TRUE(fs_services::restore_from_trash({"notes.txt"}, std::vector<std::string>{own}));
    EXPECT_EQ(read_file(own), "own");
    std::error_code ignored;
    std::filesystem::remove(own);
    std::filesystem::remove_all("/dev/shm/.Trash", ignored);
    std::filesystem::remove_all(own_trash, ignored);
  }
}

TEST_F(VolumeTrash, TrashCliListsAndRestoresWhatWasSent) {
  const std::string on_volume = volume.write("a b ё%.txt", "on shm");
  const std::string at_home = home.write("docs/c d ё%.txt", "at home");
  for (const std::string& file : {on_volume, at_home}) ASSERT_TRUE(fs_services::delete_items({file}, true));
  ASSERT_FALSE(exists_no_follow(home.path("data/Trash/files/a b ё%.txt")));  // each in the trash of its volume
  for (const std::string& file : {on_volume, at_home}) {
    EXPECT_EQ(trash_list_count(file), 1u) << file;
    run_tool({"sh", "-c", "echo 0 | trash-restore \"$1\"", "sh", file});
  }
  EXPECT_EQ(read_file(on_volume), "on shm");
  EXPECT_EQ(read_file(at_home), "at home");
  EXPECT_EQ(listed_from(on_volume) + listed_from(at_home), 0u);
}

TEST_F(VolumeTrash, AVolumesTopFolderStaysPut) {
  auto sent = fs_services::delete_items({"/dev/shm"}, true);
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().text, "Cannot move to trash: Device or resource busy (os error 16)");
  EXPECT_TRUE(std::filesystem::is_directory("/dev/shm"));
}

TEST_F(VolumeTrash, NoTrashMeansNoDelete) {
  // A file where the volume's trash folder would go: no trash can be had there.
  { std::ofstream(own_trash) << "not a folder"; }
  const std::string file = volume.write("keep.txt", "still here");
  auto sent = fs_services::delete_items({file}, true);
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().text,
            "Cannot move to trash: No trash on this volume: " + own_trash + ": Operation not permitted (os error 1)");
  EXPECT_EQ(read_file(file), "still here");
}

}  // namespace
