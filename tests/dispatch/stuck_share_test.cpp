// A share that stopped answering holds only the calls made on it: as many calls stuck on it as
// a lane has threads, of one command or of several, and a call of the same lane elsewhere is
// still answered while they wait; what only reads the items a stuck call reads never waits for
// it, a call waiting behind a stuck one answers its cancel at once, and a change whose place
// the share cannot tell holds only the share.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fs_services/commands.h"
#include "support/command_harness.h"
#include "support/hung_mount.h"
#include "support/scratch_folder.h"
#include "support/shell_command.h"

namespace {

using test_support::PendingCall;

struct Call {
  std::string command;
  Json args;
};

// A call on the share's item `name`, its own for each call, so that none waits for another.
using StuckCall = std::function<Call(const std::string& name)>;

dispatch::CommandTable file_commands() {
  dispatch::CommandTable table = test_support::table_of(fs_services::add_file_system_commands);
  fs_services::add_transfer_commands(table);
  fs_services::add_viewing_commands(table);
  return table;
}

Json listing(const std::string& path) { return Json{{"path", path}, {"showHidden", false}}; }

Json copying(const std::string& op_id, const std::string& source, const std::string& destination) {
  return Json{
      {"opId", op_id}, {"sources", {source}}, {"destination", destination}, {"isMove", false}, {"conflict", "rename"}};
}

Json packing(const std::string& op_id, const std::string& source, const std::string& archive) {
  return Json{{"opId", op_id}, {"sources", {source}}, {"destPath", archive}, {"format", "zip"}};
}

TEST(StuckShare, CallsStuckOnAShareLeaveTheirLaneToCallsElsewhere) {
  test_support::ScratchFolder scratch;
  const std::string share = scratch.make_folder("share");
  const std::string local = scratch.make_folder("local");
  const std::string notes = scratch.write("local/notes.txt", "kept");
  const std::string out = scratch.make_folder("out");
  const struct {
    const char* what;
    std::vector<StuckCall> stuck;  // taken in turn
    Call elsewhere;
  } cases[] = {
      {"listings",
       {[&](const std::string&) {
         return Call{"read_directory", listing(share)};
       }},
       {"read_directory", listing(local)}},
      {"listings and folder sizes",
       {[&](const std::string& name) {
          return Call{"read_directory", listing(share + "/" + name)};
        },
        [&](const std::string& name) {
          return Call{"calculate_dir_size", Json{{"path", share + "/" + name}}};
        }},
       {"calculate_dir_size", Json{{"path", local}}}},
      {"previews",
       {[&](const std::string& name) {
         return Call{"get_file_content_preview", Json{{"path", share + "/" + name}, {"maxBytes", 64}}};
       }},
       {"get_file_content_preview", Json{{"path", notes}, {"maxBytes", 64}}}},
      {"thumbnails",
       {[&](const std::string& name) {
         return Call{"get_thumbnail", Json{{"path", share + "/" + name + ".jpg"}, {"size", 96}}};
       }},
       {"get_thumbnail", Json{{"path", local + "/missing.jpg"}, {"size", 96}}}},
      {"copies from it",
       {[&](const std::string& name) {
         return Call{"transfer_items", copying(name, share + "/" + name, out)};
       }},
       {"transfer_items", copying("local", notes, out)}},
      {"archives packed from it",
       {[&](const std::string& name) {
         return Call{"create_archive", packing(name, share + "/" + name, out + "/" + name + ".zip")};
       }},
       {"create_archive", packing("local", notes, out + "/notes.zip")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::HungMount mount(share);
    ASSERT_TRUE(mount.mounted()) << "the tests run as root, with /dev/fuse";
    test_support::CommandHarness harness(file_commands());
    std::vector<PendingCall> stuck;
    for (std::size_t i = 0; i < common::TaskRuntime::kDefaultMaxThreads; ++i) {
      const Call call = c.stuck[i % c.stuck.size()]("item" + std::to_string(i));
      stuck.push_back(harness.send(call.command, call.args));
    }
    EXPECT_EQ(harness.call(c.elsewhere.command, c.elsewhere.args).times, 1);
    for (const auto& waiting : stuck) EXPECT_FALSE(waiting.answered());

    mount.release();
    for (const auto& waiting : stuck) EXPECT_EQ(waiting.wait(std::chrono::seconds(120)).times, 1);
  }
}

Json moving(const std::string& op_id, const std::string& source, const std::string& destination) {
  Json args = copying(op_id, source, destination);
  args["isMove"] = true;
  return args;
}

// A share that stopped answering beside a local folder, and the dispatcher's commands.
class ShareStuckBeside : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mount.mounted()) << "the tests run as root, with /dev/fuse"; }

  test_support::ScratchFolder scratch;
  const std::string share = scratch.make_folder("share");
  const std::string local = scratch.make_folder("local");
  test_support::CommandHarness harness{file_commands()};
  // Last, so that it goes first: the calls stuck on it fail, and the harness's end waits for them.
  test_support::HungMount mount{share};
};

TEST_F(ShareStuckBeside, WhatReadsTheItemsAStuckCopyReadsDoesNotWaitForIt) {
  const std::string copied = scratch.write("local/a.txt", "a");
  scratch.write("local/b.txt", "b");
  const std::string out = scratch.make_folder("out");
  const std::string packed = scratch.path("out/local.zip");
  const PendingCall stuck = harness.send("transfer_items", copying("stuck", copied, share));

  const struct {
    const char* what;
    Call call;
  } readers[] = {
      {"a copy of the same file", {"transfer_items", copying("file", copied, out)}},
      {"a copy of its folder", {"transfer_items", copying("folder", local, scratch.make_folder("out2"))}},
      {"an archive packed from its folder", {"create_archive", packing("packed", local, packed)}},
  };
  for (const auto& reader : readers) {
    const auto answer = harness.call(reader.call.command, reader.call.args);
    EXPECT_TRUE(answer.ok) << reader.what << ": " << answer.error;
  }
  EXPECT_TRUE(harness.call("rename_item", Json{{"oldPath", local + "/b.txt"}, {"newName", "c.txt"}}).ok);
  EXPECT_EQ(test_support::read_file(out + "/a.txt"), "a");
  EXPECT_EQ(test_support::read_file(scratch.path("out2/local/a.txt")), "a");
  EXPECT_EQ(test_support::run_in(out, "zipinfo -1 local.zip | sort | tr '\\n' ' '"), "local/ local/a.txt local/b.txt ");
  EXPECT_FALSE(stuck.answered());

  mount.release();
  EXPECT_EQ(stuck.wait(std::chrono::seconds(120)).times, 1);
}

TEST_F(ShareStuckBeside, ACancelAnswersACallWaitingBehindAStuckOneAtOnce) {
  const std::string copied = scratch.write("local/a.txt", "a");
  const std::string out = scratch.make_folder("out");
  scratch.make_folder("packed");
  scratch.write("packed/p.txt", "p");
  test_support::run_in(scratch.path("packed"), "zip -q ../p.zip p.txt");
  const PendingCall stuck = harness.send("transfer_items", copying("stuck", copied, share));
  // Each changes the folder the stuck copy reads from, so waits for it.
  const PendingCall moved = harness.send("transfer_items", moving("move", local, out));
  const PendingCall unpacked = harness.send(
      "extract_archive", Json{{"opId", "unpack"}, {"archivePath", scratch.path("p.zip")}, {"destDir", local}});
  // Meets only the move: it waits for the move, and for nothing once the move is cancelled.
  const PendingCall behind = harness.send("create_folder", Json{{"path", out}, {"name", "local"}});

  EXPECT_TRUE(harness.call("cancel_transfer", Json{{"opId", "move"}}).ok);
  EXPECT_TRUE(harness.call("cancel_transfer", Json{{"opId", "unpack"}}).ok);
  const auto move_answer = moved.wait();
  ASSERT_EQ(move_answer.times, 1);
  EXPECT_EQ(move_answer.value.value("cancelled", false), true) << move_answer.value.dump();
  EXPECT_EQ(move_answer.value.value("placed", Json::array()), Json::array()) << move_answer.value.dump();
  const auto unpack_answer = unpacked.wait();
  ASSERT_EQ(unpack_answer.times, 1);
  EXPECT_EQ(unpack_answer.error, "CANCELLED");
  const auto behind_answer = behind.wait();
  ASSERT_EQ(behind_answer.times, 1);
  EXPECT_TRUE(behind_answer.ok) << behind_answer.error;
  // Nothing of either was written: the folder stays as it was, and the new one is empty.
  EXPECT_EQ(test_support::run_in(scratch.root(), "find local out | sort | tr '\\n' ' '"),
            "local local/a.txt out out/local ");
  EXPECT_FALSE(stuck.answered());
  EXPECT_FALSE(harness.transfer_ops.contains("move"));

  mount.release();
  EXPECT_EQ(stuck.wait(std::chrono::seconds(120)).times, 1);
}

TEST_F(ShareStuckBeside, AChangeWhoseFolderTheShareCannotTellHoldsOnlyTheShare) {
  // Where share/sub leads cannot be asked: each is told as the whole share.
  const PendingCall deleted = harness.send("delete_items", Json{{"paths", {share + "/sub/x"}}, {"toTrash", false}});
  const PendingCall created = harness.send("create_folder", Json{{"path", share + "/other"}, {"name", "new"}});

  const auto answer = harness.call("create_folder", Json{{"path", local}, {"name", "new"}});
  EXPECT_TRUE(answer.ok) << answer.error;
  EXPECT_TRUE(std::filesystem::is_directory(local + "/new"));
  EXPECT_FALSE(deleted.answered());
  EXPECT_FALSE(created.answered());

  mount.release();
  EXPECT_EQ(deleted.wait(std::chrono::seconds(120)).times, 1);
  EXPECT_EQ(created.wait(std::chrono::seconds(120)).times, 1);
}

}  // namespace
