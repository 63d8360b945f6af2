// A copy or a move killed outright (SIGKILL, no clean-up runs) at seeded random moments: a
// child process does the transfer and the test kills it. Afterwards every file is whole at
// its source or at its target, never in neither, and no file under its final name is
// half-written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "fs_services/transfer_engine.h"
#include "fs_services/transfer_fixtures.h"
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
  for (int i = 0; i < 3; ++i) files["tree/s1/deep/big" + std::to_string(i)] = std::string(4 * 1024 * 1024 + i, char('A' + i));
  files["top.txt"] = "top";
  return files;
}

// Runs the transfer in a child process and kills it after `delay`; answers whether the child
// had already finished by then.
bool transfer_killed_after(const fs_services::TransferRequest& request, std::chrono::microseconds delay) {
  const pid_t child = fork();
  if (child == 0) {
    TrackedRun run;
    const auto result = fs_services::run_transfer(request, run.tracker());
    _exit(result ? 0 : 1);
  }
  std::this_thread::sleep_for(delay);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) { EXPECT_EQ(WEXITSTATUS(status), 0); }
  return WIFEXITED(status);
}

struct KillCase {
  const char* label;
  bool moving;
  bool across_volumes;
};

class KilledTransfer : public testing::TestWithParam<KillCase> {};

TEST_P(KilledTransfer, LeavesEachFileWholeAtItsSourceOrItsTarget) {
  const auto& kill_case = GetParam();
  const Tree files = sample_files();
  std::mt19937 random(18);
  std::uniform_int_distribution<int> delay_us(0, 60000);
  int finished = 0;
  for (int round = 0; round < 12; ++round) {
    const int delay = delay_us(random);
    const std::string label = "round " + std::to_string(round) + ", killed after " + std::to_string(delay) + " us";
    ScratchFolder source_side(kill_case.across_volumes ? "/dev/shm" : fs::temp_directory_path().string());
    ScratchFolder target_side;
    for (const auto& [name, bytes] : files) source_side.write("src/" + name, bytes);
    target_side.make_folder("dst");
    const fs_services::TransferRequest request{
        {source_side.path("src/tree"), source_side.path("src/top.txt")}, target_side.path("dst"), kill_case.moving,
        fs_services::ConflictMode::Overwrite};
    finished += transfer_killed_after(request, std::chrono::microseconds(delay)) ? 1 : 0;

    for (const auto& [name, bytes] : files) {
      const std::string at_source = source_side.path("src/" + name);
      const std::string at_target = target_side.path("dst/" + name);
      const bool in_source = fs::exists(at_source);
      const bool in_target = fs::exists(at_target);
      EXPECT_TRUE(in_source || in_target) << label << ": " << name << " is lost";
      if (!kill_case.moving) { EXPECT_TRUE(in_source) << label << ": " << name; }
      if (in_source) { EXPECT_TRUE(read_file(at_source) == bytes) << label << ": " << name << " changed at the source"; }
      if (in_target) { EXPECT_TRUE(read_file(at_target) == bytes) << label << ": " << name << " is half-written"; }
    }
  }
  // The moments must fall inside the work, not all after it.
  EXPECT_LT(finished, 12);
  std::cout << kill_case.label << ": " << 12 - finished << " of 12 runs killed part-way\n";
}

INSTANTIATE_TEST_SUITE_P(CopyAndMove, KilledTransfer,
                         testing::Values(KillCase{"Copy", false, false}, KillCase{"MoveWithinAVolume", true, false},
                                         KillCase{"MoveAcrossVolumes", true, true}),
                         [](const auto& info) { return info.param.label; });

}  // namespace
