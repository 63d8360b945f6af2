// A copy or a move killed outright (SIGKILL, no clean-up runs) at seeded random moments: a
// child process does the transfer and kills itself just before a chosen one of its calls
// that change the file system. Afterwards every file is whole at its source or at its
// target, never in neither, and no file under its final name is half-written; the same
// transfer run again completes it and leaves none of the killed run's temporaries behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <random>
#include <vector>

#include "fs_services/transfer_engine.h"
#include "fs_services/transfer_fixtures.h"
#include "platform/fault_injection.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::ScratchFolder;
using test_support::TrackedRun;
using Tree = std::map<std::string, std::string>;

// Many small files (the parallel path) and a few over the chunk size (the chunked one), in
// folders two levels deep; each file's bytes tell its name apart.
Tree sample_files() {
  Tree files;
  for (int i = 0; i < 48; ++i) {
    files["tree/s" + std::to_string(i % 4) + "/f" + std::to_string(i)] = std::string(64 * 1024 + i, char('a' + i % 26));
  }
  for (int i = 0; i < 3; ++i)
    files["tree/s1/deep/big" + std::to_string(i)] = std::string(4 * 1024 * 1024 + i, char('A' + i));
  files["top.txt"] = "top";
  return files;
}

using platform::fault_injection::Call;

// A moment of a run: just before its `nth` call (counted from 1) of one kind.
struct KillPoint {
  std::size_t kind;  // in changing_calls
  std::uint64_t nth;
};

struct ChangingCall {
  Call call;
  const char* name;
};
constexpr ChangingCall changing_calls[] = {{Call::Create, "create"},
                                           {Call::Write, "write"},
                                           {Call::Rename, "rename"},
                                           {Call::Remove, "remove"},
                                           {Call::MakeFolder, "make folder"}};

// Every moment of `request`'s run, found by running it once to the end with its calls counted.
std::vector<KillPoint> moments_of(const fs_services::TransferRequest& request) {
  std::vector<std::size_t> counters;
  for (const auto& kind : changing_calls)
    counters.push_back(platform::fault_injection::inject({kind.call, "", 0, 0, {}, {}}));
  TrackedRun run;
  EXPECT_TRUE(fs_services::run_transfer(request, run.tracker()));
  std::vector<KillPoint> moments;
  for (std::size_t i = 0; i < counters.size(); ++i) {
    for (std::uint64_t nth = 1; nth <= platform::fault_injection::fired(counters[i]); ++nth) {
      moments.push_back({i, nth});
    }
  }
  platform::fault_injection::clear();
  return moments;
}

// Runs the transfer in a child process that kills itself at `moment`; answers whether it was
// killed there (rather than finishing, or failing).
bool transfer_killed_at(const fs_services::TransferRequest& request, const KillPoint& moment) {
  const pid_t child = fork();
  if (child == 0) {
    platform::fault_injection::inject(
        {changing_calls[moment.kind].call, "", moment.nth - 1, 1, {}, [] { kill(getpid(), SIGKILL); }});
    TrackedRun run;
    const auto result = fs_services::run_transfer(request, run.tracker());
    _exit(result ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// A source and a target folder holding `files` below "src/", and the request that copies
// or moves them into "dst".
struct Sides {
  ScratchFolder source_side;
  ScratchFolder target_side;
  fs_services::TransferRequest request;

  Sides(const Tree& files, bool moving, bool across_volumes)
      : source_side(across_volumes ? "/dev/shm" : fs::temp_directory_path().string()) {
    for (const auto& [name, bytes] : files) source_side.write("src/" + name, bytes);
    target_side.make_folder("dst");
    request = {{source_side.path("src/tree"), source_side.path("src/top.txt")},
               target_side.path("dst"),
               moving,
               fs_services::ConflictMode::Overwrite};
  }
};

struct KillCase {
  const char* label;
  bool moving;
  bool across_volumes;
};

class KilledTransfer : public testing::TestWithParam<KillCase> {};

TEST_P(KilledTransfer, LeavesEachFileWholeAtItsSourceOrItsTarget) {
  const auto& kill_case = GetParam();
  const Tree files = sample_files();
  std::vector<KillPoint> moments;
  {
    const Sides rehearsal(files, kill_case.moving, kill_case.across_volumes);
    moments = moments_of(rehearsal.request);
  }
  ASSERT_FALSE(moments.empty());
  std::mt19937 random(18);
  std::uniform_int_distribution<std::size_t> pick(0, moments.size() - 1);
  for (int round = 0; round < 12; ++round) {
    const KillPoint moment = moments[pick(random)];
    const std::string label = "round " + std::to_string(round) + ", killed before " + changing_calls[moment.kind].name +
                              " #" + std::to_string(moment.nth);
    Sides sides(files, kill_case.moving, kill_case.across_volumes);
    EXPECT_TRUE(transfer_killed_at(sides.request, moment)) << label << ": the child was not killed there";

    for (const auto& [name, bytes] : files) {
      const std::string at_source = sides.source_side.path("src/" + name);
      const std::string at_target = sides.target_side.path("dst/" + name);
      const bool in_source = fs::exists(at_source);
      const bool in_target = fs::exists(at_target);
      EXPECT_TRUE(in_source || in_target) << label << ": " << name << " is lost";
      if (!kill_case.moving) {
        EXPECT_TRUE(in_source) << label << ": " << name;
      }
      if (in_source) {
        EXPECT_TRUE(read_file(at_source) == bytes) << label << ": " << name << " changed at the source";
      }
      if (in_target) {
        EXPECT_TRUE(read_file(at_target) == bytes) << label << ": " << name << " is half-written";
      }
    }

    // The same transfer again, of what is still at its source, completes it and clears away
    // the killed run's temporaries.
    fs_services::TransferRequest again = sides.request;
    std::erase_if(again.sources, [](const std::string& source) { return !fs::exists(source); });
    TrackedRun rerun;
    if (!again.sources.empty()) {
      EXPECT_TRUE(fs_services::run_transfer(again, rerun.tracker())) << label;
    }
    for (const auto& [name, bytes] : files) {
      EXPECT_TRUE(read_file(sides.target_side.path("dst/" + name)) == bytes)
          << label << ": " << name << " after the rerun";
    }
    EXPECT_FALSE(test_support::has_partial_files(sides.target_side.root())) << label;
  }
  std::cout << kill_case.label << ": 12 runs killed at moments drawn from " << moments.size() << "\n";
}

INSTANTIATE_TEST_SUITE_P(CopyAndMove, KilledTransfer,
                         testing::Values(KillCase{"Copy", false, false}, KillCase{"MoveWithinAVolume", true, false},
                                         KillCase{"MoveAcrossVolumes", true, true}),
                         [](const auto& info) { return info.param.label; });

}  // namespace
