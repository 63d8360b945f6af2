// Command-line targets: the select forms, switches, existing paths; the second-launch hand-over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "host/cli_target.h"
#include "host/fresh_home.h"
#include "host/host_table.h"
#include "platform/process_arguments.h"
#include "support/command_harness.h"

namespace {

namespace fs = std::filesystem;

class CliTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir);
    fs::create_directories(spaced_dir);
    host_test::write_bytes(file, "x");
    host_test::write_bytes(root / "relative.txt", "x");
  }
  // Declared first because members are initialised in this order and the paths below are built
  // from it. SetUp creates all of them except `missing`, which has to stay absent for the rows
  // that need a path to be skipped.
  host_test::FreshHome home;
  const fs::path root = home.root();
  const std::string dir = (root / "folder").string();
  const std::string spaced_dir = (root / "a b").string();
  const std::string file = (root / "folder" / "b.txt").string();
  const std::string missing = (root / "missing").string();
};

TEST_F(CliTargetTest, ArgumentTable) {
  // A select form takes its path unseen, so even `missing` is accepted, while a plain argument
  // counts only if it exists: a folder is opened, a file is selected. The value starts after the
  // first comma, so "/select,x,y" gives "x,y", and its spaces are kept. A select form whose value
  // is only a pair of quotes is passed over, and the next argument is read as a plain path.
  struct Case {
    std::vector<std::string> args;  // after the program's path
    std::optional<host::CliTarget> target;
  } cases[] = {
      {{}, std::nullopt},
      {{"/select," + missing}, host::CliTarget{missing, true}},
      {{"/select", file}, host::CliTarget{file, true}},
      {{"/select,", file}, host::CliTarget{file, true}},
      {{"/SELECT,\"" + spaced_dir + "/c.txt\""}, host::CliTarget{spaced_dir + "/c.txt", true}},
      {{"/select,x,y"}, host::CliTarget{"x,y", true}},
      {{"/selection,x"}, host::CliTarget{"x", true}},
      {{"/select, a "}, host::CliTarget{" a ", true}},
      {{"/select"}, std::nullopt},
      {{"/select,\"\"", dir}, host::CliTarget{dir, false}},
      {{"/select", "\"\"", dir}, host::CliTarget{dir, false}},
      {{"/select", dir}, host::CliTarget{dir, true}},
      {{"/n", dir}, host::CliTarget{dir, false}},  // a Windows switch names no path here
      {{"--automation", "-n", dir}, host::CliTarget{dir, false}},
      {{missing, file}, host::CliTarget{file, true}},
      {{"\"" + dir + "\""}, host::CliTarget{dir, false}},
      {{"\"\"", "", spaced_dir}, host::CliTarget{spaced_dir, false}},
      {{dir, file}, host::CliTarget{dir, false}},
      {{"/"}, host::CliTarget{"/", false}},  // an absolute path, not a switch
      {{missing}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The first element stands for the program's own path and is no candidate for a target; the
    // empty row therefore expects none.
    std::vector<std::string> argv{"/opt/app/file-manager"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto target = host::parse_cli_target(argv);
    const std::string shown = ::testing::PrintToString(c.args);
    // Stops the test on a mismatch, since the lines below dereference both optionals after testing
    // only one.
    ASSERT_EQ(target.has_value(), c.target.has_value()) << shown;
    if (target) {
      EXPECT_EQ(target->path, c.target->path) << shown;
      EXPECT_EQ(target->select, c.target->select) << shown;
    }
  }
}

TEST_F(CliTargetTest, RelativePathsAreTestedAgainstTheWorkingDirectory) {
  const fs::path previous = fs::current_path();
  fs::current_path(root);
  const auto folder = host::parse_cli_target({"app", "folder"});
  const auto file_target = host::parse_cli_target({"app", "missing.txt", "relative.txt"});
  // The working directory belongs to the whole process. It is put back before the first assertion,
  // because a failed ASSERT returns at once and would leave later tests in this folder.
  fs::current_path(previous);
  ASSERT_TRUE(folder && file_target);
  // Without a launch folder the path comes back as it was typed, not made absolute.
  EXPECT_EQ(folder->path, "folder");
  EXPECT_FALSE(folder->select);
  EXPECT_EQ(file_target->path, "relative.txt");
  EXPECT_TRUE(file_target->select);
}

TEST_F(CliTargetTest, RelativePathsOfASecondLaunchAreReadAgainstItsFolder) {
  // This process's own folder holds none of these names; the launch's folder does.
  ASSERT_FALSE(fs::exists("folder"));
  const std::string launch_dir = root.string();
  // Quotes come off before the folder is put in front: "\"folder/b.txt\"" becomes the launch
  // folder plus "/folder/b.txt", which is `file`. The select form is resolved the same way,
  // although it does not need its path to exist.
  struct Case {
    std::vector<std::string> args;
    host::CliTarget target;
  } cases[] = {
      {{"folder"}, {launch_dir + "/folder", false}},
      {{"\"folder/b.txt\""}, {file, true}},
      {{"/select,relative.txt"}, {launch_dir + "/relative.txt", true}},
      {{dir}, {dir, false}},  // absolute paths stay as they are
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{"app"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto target = host::parse_cli_target(argv, launch_dir);
    ASSERT_TRUE(target) << ::testing::PrintToString(c.args);
    EXPECT_EQ(target->path, c.target.path);
    EXPECT_EQ(target->select, c.target.select);
  }
}

TEST(ProcessArguments, StartWithThisProgram) {
  const auto arguments = platform::process::own_arguments();
  ASSERT_FALSE(arguments.empty());
  // Only the file name is compared, as the program may be started by a relative or an absolute
  // path.
  EXPECT_EQ(fs::path(arguments[0]).filename(), "cli_target_test");
}

// A window that tells when the hand-over's thread has finished with it.
class RecordingWindow : public shell::Window {
 public:
  std::string label() const override { return "main"; }
  // The steps are joined into one string. Each but the last ends in a space, so a full run reads
  // "show unminimize focus" and both the order and the number of calls can be checked at once.
  void show() override { record("show "); }
  void unminimize() override { record("unminimize "); }
  // Reports a minimized window, the state in which raising it has to include the unminimize step
  // the test expects.
  std::optional<bool> is_minimized() override { return true; }
  void focus() override { record("focus"); }
  Result<void> set_icon_png(std::span<const std::uint8_t>) override { return {}; }

  // Focus is the last step, so it marks the end. The condition is tested before sleeping, so a
  // focus recorded earlier is not missed. After 10 seconds the steps so far are returned, and the
  // caller's comparison shows how far it came.
  std::string wait_for_focus() {
    std::unique_lock lock(mutex_);
    done_.wait_for(lock, std::chrono::seconds(10), [&] { return steps_.ends_with("focus"); });
    return steps_;
  }

 private:
  void record(const char* step) {
    std::lock_guard lock(mutex_);
    steps_ += step;
    done_.notify_all();
  }
  // Guards steps_, which the hand-over's thread writes while the test's thread reads it.
  std::mutex mutex_;
  std::condition_variable done_;
  std::string steps_;
};

class HandOverShell : public test_support::FakeShell {
 public:
  // With `main` unset this answers null for every label, which is how the test plays a closed
  // window.
  std::shared_ptr<shell::Window> find_window(const std::string& label) override {
    return label == "main" ? main : nullptr;
  }
  std::shared_ptr<RecordingWindow> main;
};

TEST_F(CliTargetTest, SecondLaunchRaisesMainAndSendsItsTarget) {
  HandOverShell shell;
  shell.main = std::make_shared<RecordingWindow>();
  dispatch::DetachPaths detach_paths;
  dispatch::TransferOps transfer_ops;
  dispatch::AppHandle app{detach_paths, transfer_ops, shell};

  // The switch is skipped and `dir` is absolute, so the unrelated launch folder must not change
  // the path.
  host::on_second_instance(app, {"app", "--flag", dir}, "/somewhere/else");
  // Waiting here also keeps the later change of shell.main from happening while the other thread
  // still raises the window.
  EXPECT_EQ(shell.main->wait_for_focus(), "show unminimize focus");
  const auto events = shell.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "open-target");
  EXPECT_EQ(common::to_compact_json(events[0].second), common::to_compact_json(Json{{"path", dir}, {"select", false}}));

  shell.main = nullptr;  // "main" closed: the target still goes out
  host::on_second_instance(app, {"app", "/select," + file}, "/");
  host::on_second_instance(app, {"app", missing}, "/");  // no target, no event
  // Events add up over the test: one from the first launch and one from the "/select," launch. A
  // third would mean the missing path had been sent.
  ASSERT_EQ(shell.events().size(), 2u);
  EXPECT_EQ(shell.events()[1].second, (Json{{"path", file}, {"select", true}}));
}

TEST(CliCommands, AnswerNullForThisProgramsSwitches) {
  test_support::CommandHarness harness(host_test::host_table());
  // The test program is started with switches only ("--gtest_..."), or with nothing.
  for (const char* command : {"get_cli_target", "get_cli_path"}) {
    auto answer = harness.call(command, Json::object());
    ASSERT_TRUE(answer.ok) << command;
    EXPECT_EQ(answer.value, Json(nullptr)) << command;
  }
}

}  // namespace
