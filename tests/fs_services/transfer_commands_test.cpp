// The transfer commands through the real dispatcher: answers, events and the registry.
#include <gtest/gtest.h>

#include <filesystem>

#include "fs_services/commands.h"
#include "fs_services/transfer_fixtures.h"
#include "support/command_harness.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::CommandHarness;
using test_support::ScratchFolder;

// Each test sends commands by name, with JSON arguments, through a CommandHarness built on a fresh
// table of the transfer commands, and works on real files in a ScratchFolder. What comes back is
// checked in up to three places: the answer, the events collected by harness.shell, and
// harness.transfer_ops, which holds the ids of operations under way. A call refused at the start
// has ok false and an error text; a transfer that fails later still has ok true and carries the
// failure in its value.
dispatch::CommandTable transfer_table() { return test_support::table_of(fs_services::add_transfer_commands); }

TEST(TransferCommands, TransferItemsAnswersItsResultAndForgetsItsId) {
  ScratchFolder scratch;
  const std::string a = scratch.write("a.txt", "a");
  const std::string b = scratch.write("b.txt", "b");
  // Takes the name a.txt in the destination, so that "skip" has something to skip: a.txt stays and
  // only b.txt is placed.
  scratch.write("out/a.txt", "old");
  CommandHarness harness(transfer_table());
  auto answer = harness.call("transfer_items", Json{{"opId", "op-7"},
                                                    {"sources", {a, b}},
                                                    {"destination", scratch.path("out")},
                                                    {"isMove", false},
                                                    {"conflict", "skip"}});
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(answer.value["cancelled"], false);
  EXPECT_EQ(answer.value["skipped"], 1);
  EXPECT_EQ(answer.value["stayed"], Json::array({a}));
  // The size is asserted first because the next lines index element 0.
  ASSERT_EQ(answer.value["placed"].size(), 1u);
  EXPECT_EQ(answer.value["placed"][0]["source"], b);
  EXPECT_EQ(answer.value["placed"][0]["path"], scratch.path("out/b.txt"));
  EXPECT_FALSE(answer.value.contains("failure"));
  EXPECT_EQ(answer.times, 1);
  // The id must be gone once the answer is there, or the registry would go on holding operations
  // that have ended.
  EXPECT_FALSE(harness.transfer_ops.contains("op-7"));
  // The opening and closing events; how many come between depends on the machine's speed.
  const auto events = harness.shell.events();
  // At least two, so that front and back are different events.
  ASSERT_GE(events.size(), 2u);
  for (const auto& [name, payload] : events) EXPECT_EQ(name, "transfer-progress");
  // Compared as text, which also fixes the order of the keys. The totals leave out the skipped
  // a.txt: one file of one byte, b.txt.
  EXPECT_EQ(events.front().second.dump(),
            R"({"op_id":"op-7","current":"","files_done":0,"files_total":1,"bytes_done":0,"bytes_total":1})");
  EXPECT_EQ(events.back().second.dump(),
            R"({"op_id":"op-7","current":"","files_done":1,"files_total":1,"bytes_done":1,"bytes_total":1})");
  EXPECT_EQ(test_support::read_file(scratch.path("out/a.txt")), "old");
}

TEST(TransferCommands, TransferItemsFailuresAreTheirTexts) {
  ScratchFolder scratch;
  // The folder is both source and destination, so the move is refused before anything is carried.
  // Unlike a failure part way, this gives ok false, and the id is forgotten here as well.
  const std::string tree = scratch.make_folder("tree");
  CommandHarness harness(transfer_table());
  auto answer = harness.call(
      "transfer_items",
      Json{{"opId", "op-8"}, {"sources", {tree}}, {"destination", tree}, {"isMove", true}, {"conflict", "overwrite"}});
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, "Cannot copy a folder into itself");
  EXPECT_FALSE(harness.transfer_ops.contains("op-8"));
}

// Once under way, a failure answers what was done beside its text: the page tells the user.
TEST(TransferCommands, TransferItemsAnswersAFailurePartWayWithWhatItDid) {
  ScratchFolder scratch;
  const std::string a = scratch.write("a.txt", "a");
  const std::string b = scratch.write("b.txt", "b");
  const std::string c = scratch.write("c.txt", "c");
  // One "Replace" only for a.txt; b.txt came after the question and stays.
  scratch.write("out/a.txt", "old");
  // b.txt is not in replaceNames, so it must keep this text and be listed as stayed, although the
  // conflict rule of the whole call is "overwrite". Different texts on both sides show which file
  // won.
  scratch.write("out/b.txt", "another call's");
  // The destination's name is taken by a file: c.txt cannot be made in it.
  scratch.write("blocked", "a file");
  CommandHarness harness(transfer_table());
  auto answer = harness.call("transfer_items", Json{{"opId", "op-10"},
                                                    {"sources", {a, b}},
                                                    {"destination", scratch.path("out")},
                                                    {"isMove", false},
                                                    {"conflict", "overwrite"},
                                                    {"replaceNames", {"a.txt"}}});
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(answer.value["stayed"], Json::array({b}));
  EXPECT_EQ(test_support::read_file(scratch.path("out/a.txt")), "a");
  EXPECT_EQ(test_support::read_file(scratch.path("out/b.txt")), "another call's");
  auto failed = harness.call("transfer_items", Json{{"opId", "op-11"},
                                                    {"sources", {c}},
                                                    {"destination", scratch.path("blocked")},
                                                    {"isMove", false},
                                                    {"conflict", "skip"}});
  // Nothing was copied, yet ok is true: the failure is part of the value, next to the counts. With
  // c.txt as the only source, carried is 0 and notCarried is 1. Only the start of the text is
  // compared, since what follows the colon is not fixed here.
  ASSERT_TRUE(failed.ok) << failed.error;
  EXPECT_TRUE(failed.value["failure"].get<std::string>().starts_with("Cannot create c.txt: ")) << failed.value.dump();
  EXPECT_EQ(failed.value["carried"], 0);
  EXPECT_EQ(failed.value["notCarried"], 1);
  EXPECT_EQ(failed.times, 1);
}

TEST(TransferCommands, TransferItemsRefusesAnUnknownConflictTextAndTouchesNothing) {
  for (const bool is_move : {false, true}) {
    // Near misses of the three accepted words: other case, a trailing space or line break, a
    // hyphenated word and the empty text. None may be trimmed or folded into a valid rule, because
    // a wrong guess could overwrite files. With copy and move that makes 14 runs, each in its own
    // scratch folder.
    for (const char* conflict : {"Skip", "skip ", "SKIP", "keep-both", "", "Overwrite", "rename\n"}) {
      SCOPED_TRACE(std::string(is_move ? "move " : "copy ") + conflict);
      ScratchFolder scratch;
      const std::string source = scratch.write("a.txt", "new");
      scratch.write("out/a.txt", "old");
      CommandHarness harness(transfer_table());
      auto answer = harness.call("transfer_items", Json{{"opId", "op-9"},
                                                        {"sources", {source}},
                                                        {"destination", scratch.path("out")},
                                                        {"isMove", is_move},
                                                        {"conflict", conflict}});
      ASSERT_FALSE(answer.ok);
      // dump() puts the text in quotes and escapes it, so the line break in the last case appears
      // in the message as a backslash and an n.
      EXPECT_EQ(answer.error, "invalid args `conflict` for command `transfer_items`: invalid value: string " +
                                  Json(conflict).dump() + R"(, expected one of "overwrite", "rename", "skip")");
      // The whole tree is compared, not just the target: for a move, the source must still be
      // there too.
      EXPECT_EQ(test_support::tree_of(scratch.root()),
                (std::map<std::string, std::string>{{"a.txt", "new"}, {"out", "<dir>"}, {"out/a.txt", "old"}}));
      EXPECT_FALSE(harness.transfer_ops.contains("op-9"));
    }
  }
}

TEST(TransferCommands, CancelTransferIgnoresUnknownIds) {
  CommandHarness harness(transfer_table());
  // Asked twice, so that a first cancel of an unknown id is also shown to leave nothing behind
  // that changes the second answer.
  for (int i = 0; i < 2; ++i) {
    auto answer = harness.call("cancel_transfer", Json{{"opId", "op-none"}});
    ASSERT_TRUE(answer.ok);
    EXPECT_TRUE(answer.value.is_null());
  }
  // Registered by hand, so the flag can be watched without a transfer running. Ids match by exact
  // case: "OP-LIVE" must leave the flag down, and only "op-live" raises it. Cancelling raises the
  // flag and does nothing else that this test relies on.
  const auto flag = harness.transfer_ops.register_op("op-live");
  harness.call("cancel_transfer", Json{{"opId", "OP-LIVE"}});
  EXPECT_FALSE(flag->load());
  harness.call("cancel_transfer", Json{{"opId", "op-live"}});
  EXPECT_TRUE(flag->load());
}

TEST(TransferCommands, ArchivesRoundTripAndDetectionAnswersBothKeys) {
  ScratchFolder scratch;
  scratch.write("docs/a.txt", "a");
  CommandHarness harness(transfer_table());
  // A null toolPath is enough for zip, while the 7z call further down, which gives no toolPath at
  // all, is refused.
  auto packed = harness.call("create_archive", Json{{"opId", "arc-1"},
                                                    {"sources", {scratch.path("docs")}},
                                                    {"destPath", scratch.path("docs.zip")},
                                                    {"format", "zip"},
                                                    {"toolPath", nullptr}});
  ASSERT_TRUE(packed.ok) << packed.error;
  EXPECT_EQ(packed.value, (Json{{"path", scratch.path("docs.zip")}, {"left_out", 0}, {"reasons", Json::array()}}));
  auto unpacked = harness.call(
      "extract_archive",
      Json{{"opId", "ext-1"}, {"archivePath", scratch.path("docs.zip")}, {"destDir", scratch.path("out")}});
  ASSERT_TRUE(unpacked.ok) << unpacked.error;
  EXPECT_EQ(unpacked.value, (Json{{"left_out", 0}, {"reasons", Json::array()}, {"path", scratch.path("out")}}));
  // The folder itself was the source, so its name is kept in the archive and comes back as docs/
  // under the destination.
  EXPECT_EQ(test_support::read_file(scratch.path("out/docs/a.txt")), "a");

  auto no_tool = harness.call("create_archive", Json{{"opId", "arc-2"},
                                                     {"sources", {scratch.path("docs")}},
                                                     {"destPath", scratch.path("docs.7z")},
                                                     {"format", "7z"}});
  ASSERT_FALSE(no_tool.ok);
  EXPECT_EQ(no_tool.error, "Archiver not available");
  // The refusal must not leave a started archive under the requested name.
  EXPECT_FALSE(fs::exists(scratch.path("docs.7z")));

  auto detected = harness.call("detect_archivers", Json::object());
  ASSERT_TRUE(detected.ok);
  // The count is asserted before the lookups, so both keys must be there whether or not each
  // archiver is installed. winrar comes first although sevenzip sorts before it, so the order of
  // the answer is kept as well. The path below needs 7zz at that place on the machine running the
  // tests.
  ASSERT_EQ(detected.value.size(), 2u);
  EXPECT_EQ(detected.value.begin().key(), "winrar");
  EXPECT_EQ(detected.value["sevenzip"], "/usr/bin/7zz");
}

}  // namespace
