// A share that stopped answering holds only the calls made on it: as many calls stuck on it as
// a lane has threads, of one command or of several, and a call of the same lane elsewhere is
// still answered while they wait.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fs_services/commands.h"
#include "support/command_harness.h"
#include "support/hung_mount.h"
#include "support/scratch_folder.h"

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

}  // namespace
