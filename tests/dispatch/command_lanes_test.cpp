// The lanes commands run on, through the real dispatcher and the real commands: long waits of
// one kind never hold the threads another kind needs, walks of trees never hold a quick call on
// their disk, a cancel reaches an operation from the moment its command arrived, the
// one-at-a-time lanes keep their arrival order, and the end waits for the stores only so long.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <vector>

#include "cloud_drive/cloud_fixture.h"
#include "dispatch/command_lanes.h"
#include "fs_services/item_change_scopes.h"
#include "host/host_table.h"
#include "install/commands.h"
#include "support/gate.h"
#include "support/scratch_folder.h"

namespace {

using test_support::Answer;
using test_support::CommandHarness;
using test_support::Gate;
using test_support::LoopbackServer;
using test_support::PendingCall;
using test_support::ScratchFolder;

Json copy_args(const std::string& op_id, const std::string& source, const std::string& destination) {
  return Json{{"opId", op_id},
              {"sources", {source}},
              {"destination", destination},
              {"isMove", false},
              {"conflict", "overwrite"}};
}

// Every thread a lane may have is taken by downloads from a server that holds them: a local
// copy, its cancel and an update check that fails at once still answer meanwhile.
class WaitsTest : public cloud_test::CloudTest {
 protected:
  static void add_commands(dispatch::CommandTable& table) {
    cloud_test::add_commands_under_test(table);
    install::add_install_commands(table);
  }
  CommandHarness all{test_support::table_of(add_commands)};
};

TEST_F(WaitsTest, DownloadsFromAServerThatHoldsThemNeverHoldFileWorkOrRequests) {
  Gate held_answers;
  LoopbackServer provider([&](httplib::Server& server) {
    server.Get(R"(/drive/v3/files/(.+))", [&](const httplib::Request&, httplib::Response& response) {
      held_answers.pass();
      response.set_content("late", "application/octet-stream");
    });
  });
  point_at(provider);
  // An address where nothing listens any more: the update check fails at once.
  std::string refusing;
  {
    LoopbackServer gone([](httplib::Server&) {});
    refusing = gone.url("/manifest.json");
  }

  const std::string folder =
      all.call("google_dest_path", Json{{"kind", "temp"}, {"fileName", "x"}}).value.get<std::string>();
  std::vector<PendingCall> downloads;
  for (std::size_t i = 0; i < common::TaskRuntime::kDefaultMaxThreads; ++i) {
    const std::string name = "d" + std::to_string(i);
    downloads.push_back(all.send("google_download_file",
                                 Json{{"opId", "gd-" + name},
                                      {"fileId", name},
                                      {"fileName", name},
                                      {"accessToken", "t"},
                                      {"destPath", std::filesystem::path(folder).replace_filename(name).string()}}));
  }
  held_answers.wait_for_waiters(1);

  ScratchFolder scratch;
  const std::string source = scratch.write("local.bin", std::string(4096, 'l'));
  const std::string destination = scratch.make_folder("out");
  const Answer copied = all.call("transfer_items", copy_args("copy-2", source, destination));
  ASSERT_TRUE(copied.ok) << copied.error;
  EXPECT_EQ(copied.value["cancelled"], false);
  EXPECT_TRUE(std::filesystem::exists(scratch.path("out/local.bin")));

  const PendingCall copy = all.send("transfer_items", copy_args("copy-3", source, scratch.make_folder("out3")));
  EXPECT_TRUE(all.call("cancel_transfer", Json{{"opId", "copy-3"}}).ok);
  EXPECT_EQ(copy.wait().times, 1);

  const Answer checked = all.call("check_for_updates", Json{{"url", refusing}});
  EXPECT_FALSE(checked.ok);
  EXPECT_EQ(checked.times, 1);
  for (const auto& download : downloads) EXPECT_FALSE(download.answered());

  held_answers.open();
  for (const auto& download : downloads) EXPECT_EQ(download.wait(std::chrono::seconds(60)).times, 1);
}

// While folder sizes and searches of one disk run as many as one disk may hold (and more wait),
// each quick call there (a listing, a conflict check, a preview's head, a reveal) still starts,
// on the lanes the real commands' rows name.
TEST(CommandLanes, QuickCallsNeverWaitBehindWalksOfTheirDisk) {
  dispatch::CommandTable table = test_support::table_of(fs_services::add_file_system_commands);
  fs_services::add_viewing_commands(table);
  const char* const quick_calls[] = {"read_directory", "check_conflicts", "get_file_content_preview",
                                     "resolve_reveal_target"};
  std::vector<std::promise<void>> started(std::size(quick_calls));
  Gate walks;
  std::atomic<std::size_t> walking{0};
  dispatch::CommandLanes lanes;
  const dispatch::ChangeScope on_disk{{"/home/user/tree"}, {}, {"/"}};
  for (const char* walk : {"calculate_dir_size", "search_files"}) {
    for (std::size_t i = 0; i < dispatch::VolumeCappedRuntime::kDefaultPerVolumes; ++i) {
      lanes.spawn(*table.find(walk), on_disk, [&] {
        ++walking;
        walks.pass();
      });
    }
  }
  walks.wait_for_waiters(dispatch::VolumeCappedRuntime::kDefaultPerVolumes);

  for (std::size_t i = 0; i < std::size(quick_calls); ++i) {
    SCOPED_TRACE(quick_calls[i]);
    lanes.spawn(*table.find(quick_calls[i]), on_disk, [&started, i] { started[i].set_value(); });
    EXPECT_EQ(started[i].get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  }
  EXPECT_EQ(walking, dispatch::VolumeCappedRuntime::kDefaultPerVolumes);
  walks.open();
}

// Saves and loads of one store, sent without waiting, are answered in the order they were sent.
TEST(CommandLanes, StoresKeepTheArrivalOrder) {
  host_test::FreshHome home;
  CommandHarness harness(host_test::host_table());
  std::vector<PendingCall> loads;
  for (int i = 0; i < 20; ++i) {
    harness.send("save_session", Json{{"data", "session " + std::to_string(i)}});
    loads.push_back(harness.send("load_session", Json::object()));
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(loads[i].wait().value, "session " + std::to_string(i));
}

// A long operation that waits behind a change of its source is cancelled by its «opId» from
// the moment its command arrived, before it starts: it is answered at once, while the change
// still holds it, and makes nothing.
TEST(CommandLanes, ACancelStopsALongOperationStillWaiting) {
  const struct {
    const char* command;
    std::function<Json(const std::string& source, const std::string& destination)> args;
    Json answer;  // none: answered as a cancel
  } cases[] = {
      {"transfer_items",
       [](const std::string& source, const std::string& out) { return copy_args("op-1", source, out); },
       Json{{"cancelled", true},
            {"skipped", 0},
            {"placed", Json::array()},
            {"stayed", Json::array()},
            {"otherItems", Json::array()}}},
      {"copy_items",
       [](const std::string& source, const std::string& out) {
         return Json{{"opId", "op-1"}, {"sources", {source}}, {"destination", out}};
       },
       nullptr},
      {"move_items",
       [](const std::string& source, const std::string& out) {
         return Json{{"opId", "op-1"}, {"sources", {source}}, {"destination", out}};
       },
       nullptr},
      {"create_archive",
       [](const std::string& source, const std::string& out) {
         return Json{{"opId", "op-1"}, {"sources", {source}}, {"destPath", out + "/packed.zip"}, {"format", "zip"}};
       },
       nullptr},
      {"extract_archive",
       [](const std::string& source, const std::string& out) {
         return Json{{"opId", "op-1"}, {"archivePath", source}, {"destDir", out + "/unpacked"}};
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Gate gate;
    dispatch::CommandTable table = test_support::table_of(fs_services::add_file_system_commands);
    fs_services::add_transfer_commands(table);
    table.add_item_change("hold_change", fs_services::item_change_scopes::created,
                          [&gate](dispatch::ArgReader& a) { return a.answer([&] { gate.pass(); }); });
    CommandHarness harness(std::move(table));

    ScratchFolder scratch;
    const std::string packed = scratch.write("big.bin", std::string(1 << 20, 'b'));
    const std::string source = scratch.path("big.zip");
    ASSERT_TRUE(harness
                    .call("create_archive",
                          Json{{"opId", "make"}, {"sources", {packed}}, {"destPath", source}, {"format", "zip"}})
                    .ok);
    std::filesystem::remove(packed);
    const std::string destination = scratch.make_folder("out");
    const PendingCall held = harness.send("hold_change", Json{{"path", scratch.root()}, {"name", "big.zip"}});
    gate.wait_for_waiters(1);
    const PendingCall operation = harness.send(c.command, c.args(source, destination));
    EXPECT_TRUE(harness.transfer_ops.contains("op-1"));
    EXPECT_TRUE(harness.call("cancel_transfer", Json{{"opId", "op-1"}}).ok);
    // Answered while the change it waits for is still held.
    const Answer answer = operation.wait();
    EXPECT_FALSE(gate.is_open());
    gate.open();

    EXPECT_EQ(answer.times, 1);
    if (c.answer.is_null()) {
      EXPECT_EQ(answer.error, "CANCELLED");
    } else {
      EXPECT_EQ(answer.value, c.answer) << answer.error;
    }
    EXPECT_TRUE(std::filesystem::exists(source));
    EXPECT_TRUE(std::filesystem::is_empty(destination));
    EXPECT_FALSE(harness.transfer_ops.contains("op-1"));
    EXPECT_TRUE(held.wait().ok);
  }
}

// At the end the stores' last writes are waited for only so long: one on a data folder that
// stopped answering is named, and the rest of the end goes on.
TEST(CommandLanes, TheEndWaitsForTheStoresOnlySoLong) {
  Gate gate;
  dispatch::CommandLanes lanes;
  const dispatch::CommandRow save{"save_session", dispatch::Runs::Stores, nullptr, dispatch::OpRegistration::None,
                                  nullptr};
  const dispatch::CommandRow mark{"mark_clean_exit", dispatch::Runs::Stores, nullptr, dispatch::OpRegistration::None,
                                  nullptr};
  lanes.spawn(save, {}, [&gate] { gate.pass(); });
  lanes.spawn(mark, {}, [] {});
  gate.wait_for_waiters(1);
  EXPECT_EQ(lanes.finish_stores(std::chrono::milliseconds(1)),
            (std::vector<std::string>{"save_session", "mark_clean_exit"}));
  gate.open();
  EXPECT_EQ(lanes.finish_stores(std::chrono::seconds(60)), std::vector<std::string>{});
}

}  // namespace
