// The debounced watch of a real folder on its own thread.
#include "shell/folder_watcher.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/inotify_instances.h"
#include "support/scratch_folder.h"

namespace {

using namespace std::chrono_literals;
using test_support::ScratchFolder;

// The notices a watcher sent, kept for the test thread. With `hold_first`, the watcher's thread
// stays in its first notice until `release`, so that changes made meanwhile wait in the
// system's queue and reach the watcher together.
class Notices {
 public:
  explicit Notices(bool hold_first = false) : holding_(hold_first) {}

  shell::FolderWatcher::Notify sink() {
    return [this](std::vector<std::string> paths) {
      std::unique_lock lock(mutex_);
      received_.push_back(std::move(paths));
      arrived_.notify_all();
      if (received_.size() == 1) arrived_.wait_for(lock, 60s, [&] { return !holding_; });
    };
  }
  void release() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    arrived_.notify_all();
  }
  // Waits until `count` notices came; the bound only keeps a broken watch from hanging the test.
  std::vector<std::vector<std::string>> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, 20s, [&] { return received_.size() >= count; });
    return received_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::vector<std::string>> received_;
  bool holding_;
};

TEST(FolderWatcher, ABurstOfChangesIsOneNoticeNamingEachEntryOnce) {
  ScratchFolder folder;
  Notices notices(true);
  auto watcher = shell::FolderWatcher::start(folder.root(), 0ms, notices.sink());
  ASSERT_TRUE(watcher.has_value()) << watcher.error().text;
  // A change the system reports as one event, so that none of it comes after its notice.
  folder.make_folder("first");
  const auto first = notices.wait_for(1);
  std::vector<std::string> expected;
  for (int i = 0; i < 10; ++i) {
    folder.write("file-" + std::to_string(i) + ".txt", "first");
    folder.write("file-" + std::to_string(i) + ".txt", "second");
    expected.push_back(folder.path("file-" + std::to_string(i) + ".txt"));
  }
  notices.release();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], std::vector<std::string>{folder.path("first")});
  auto received = notices.wait_for(2);
  ASSERT_GE(received.size(), 2u);
  EXPECT_EQ(received[1], expected);
}

TEST(FolderWatcher, TheFolderItselfIsNamedWhenItGoes) {
  ScratchFolder parent;
  parent.make_folder("watched");
  Notices notices;
  auto watcher = shell::FolderWatcher::start(parent.path("watched"), 0ms, notices.sink());
  ASSERT_TRUE(watcher.has_value()) << watcher.error().text;
  std::filesystem::remove(parent.path("watched"));
  auto received = notices.wait_for(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], std::vector<std::string>{parent.path("watched")});
}

TEST(FolderWatcher, AfterClosingNoNoticeComesAndTheWatchIsGivenBack) {
  ScratchFolder folder;
  const int before = test_support::open_inotify_instances();
  Notices closed_notices;
  auto closed = shell::FolderWatcher::start(folder.root(), 0ms, closed_notices.sink());
  ASSERT_TRUE(closed.has_value()) << closed.error().text;
  folder.write("seen.txt");
  ASSERT_EQ(closed_notices.wait_for(1).size(), 1u);
  closed->reset();
  EXPECT_EQ(test_support::open_inotify_instances(), before);

  // A second watch sees a later change; the closed one must not have.
  Notices open_notices;
  auto open = shell::FolderWatcher::start(folder.root(), 0ms, open_notices.sink());
  ASSERT_TRUE(open.has_value()) << open.error().text;
  folder.write("later.txt");
  ASSERT_GE(open_notices.wait_for(1).size(), 1u);
  EXPECT_EQ(closed_notices.wait_for(1).size(), 1u);
}

TEST(FolderWatcher, ANonFolderIsRefused) {
  ScratchFolder folder;
  folder.write("file.txt");
  Notices notices;
  auto watcher = shell::FolderWatcher::start(folder.path("file.txt"), 0ms, notices.sink());
  ASSERT_FALSE(watcher.has_value());
  EXPECT_EQ(watcher.error().text, "not a folder: " + folder.path("file.txt"));
}

}  // namespace
