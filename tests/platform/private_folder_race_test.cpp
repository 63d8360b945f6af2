// A private folder of the program's that something swaps, again and again, for a link to
// another of the user's folders: the folder closed to other accounts (0700), and the one the
// instance channel makes its lock and socket in, is only ever the one that was looked at, never
// what the link leads to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/confined_folder.h"
#include "platform/instance_channel.h"
#include "platform/posix/posix_fd.h"
#include "platform/posix/thumbnail_folders.h"
#include "support/scoped_umask.h"
#include "support/scratch_folder.h"

namespace {

using platform::UniqueFd;
using platform::confined_folder::PrivateRule;
using test_support::ScratchFolder;

// Enough turns for the swap to land between a look and a repair by name, many times over.
constexpr int kTurns = 20000;

unsigned mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return static_cast<unsigned>(info.st_mode & 07777);
}

// Exchanges the entries `a` and `b` (a folder and a link) on a thread of its own until it goes.
class Swapper {
 public:
  Swapper(const std::string& a, const std::string& b)
      : thread_([this, a, b] {
          while (!stop_) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
        }) {}
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;
  ~Swapper() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(PrivateFolderRace, OnlyTheFolderLookedAtIsClosed) {
  struct Case {
    const char* label;
    const char* folder;  // the one swapped, below the scratch folder
    // Asks for the folder, and the program closes it to others.
    std::function<void(const ScratchFolder&)> ask;
  } cases[] = {
      {"the thumbnail cache's folders", "cache/thumbnails",
       [](const ScratchFolder& scratch) {
         (void)platform::posix::open_thumbnail_folder(scratch.path("cache"), {"normal"});
       }},
      {"a folder the program made", "run/program",
       [](const ScratchFolder& scratch) {
         (void)platform::confined_folder::private_folder_objection(scratch.path("run/program"),
                                                                   PrivateRule::RepairOpen);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const ScratchFolder scratch;
    const test_support::Umask usual(022);
    const std::string folder = scratch.make_folder(c.folder);
    scratch.make_folder(std::string(c.folder) + "/normal");
    // The user's own folder, with a folder of the same name inside as the one below the cache.
    const std::string victim = scratch.make_folder("Documents/victim");
    scratch.make_folder("Documents/victim/normal");
    const std::string link = scratch.make_link(std::string(c.folder) + "-link", victim);
    // Held, to open the real folders up again wherever the swaps have put them.
    const UniqueFd real(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const UniqueFd real_inner(::open((folder + "/normal").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(real.valid() && real_inner.valid());
    {
      const Swapper swapper(folder, link);
      for (int turn = 0; turn < kTurns && mode_of(victim) == 0755 && mode_of(victim + "/normal") == 0755; ++turn) {
        ASSERT_EQ(::fchmod(real.get(), 0755), 0);
        ASSERT_EQ(::fchmod(real_inner.get(), 0755), 0);
        c.ask(scratch);
      }
    }
    EXPECT_EQ(mode_of(victim), 0755u);
    EXPECT_EQ(mode_of(victim + "/normal"), 0755u);
  }
}

// The channel's folder is as private as the user's own: only the descriptor checked tells them apart.
TEST(PrivateFolderRace, TheInstanceChannelStaysInTheFolderLookedAt) {
  namespace channel = platform::instance_channel;
  const ScratchFolder scratch;
  const std::string folder = scratch.make_folder("run/program");
  const std::string victim = scratch.make_folder("Documents/victim");
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(victim.c_str(), 0700), 0);
  const std::string notes = scratch.write("Documents/victim/instance.sock", "the user's notes");
  const std::string link = scratch.make_link("run/program-link", victim);
  const auto untouched = [&] {
    return test_support::read_file(notes) == "the user's notes" && !std::filesystem::exists(victim + "/instance.lock");
  };
  {
    const Swapper swapper(folder, link);
    for (int turn = 0; turn < kTurns / 10 && untouched(); ++turn) {
      // Either may find the link in the folder's place and refuse.
      [[maybe_unused]] auto lock = channel::ClaimLock::take(folder);
      [[maybe_unused]] auto listener = channel::Listener::open(folder, [](std::string_view) { return true; });
    }
  }
  EXPECT_TRUE(untouched());
}

}  // namespace
