// What the copy, move and archive tests share: a picture of a folder tree, a tracker whose
// clock the test controls, and the events it sent.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "dispatch/transfer_progress.h"
#include "platform/temporary_name.h"
#include "support/fake_shell.h"
#include "support/scratch_folder.h"

namespace test_support {

// Every entry below `root` by relative path ("/" between its names): a file's contents,
// "<dir>" for a folder, "-> target" for a link.
inline std::map<std::string, std::string> tree_of(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> tree;
  const fs::path top = fs_path(root);
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = utf8_path(it->path().lexically_relative(top).generic_u8string());
    if (it->is_symlink()) {
      tree[relative] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      tree[relative] = "<dir>";
    } else if (!it->is_regular_file()) {
      tree[relative] = "<other>";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      tree[relative] = bytes.str();
    }
  }
  return tree;
}

// A tracker over a recording shell. Its clock stands still unless a test moves it, and can
// raise the cancel flag at a chosen clock reading, which lands inside the run's work.
class TrackedRun {
 public:
  explicit TrackedRun(std::string op_id = "op-1")
      : flag_(std::make_shared<std::atomic<bool>>(false)),
        tracker_(shell_, std::move(op_id), flag_, [this] { return read_clock(); }) {}

  dispatch::ProgressTracker& tracker() { return tracker_; }
  void cancel_at_reading(int reading) { cancel_at_ = reading; }
  // Called at every reading of the clock, which the run takes as each item or piece is done
  // (one at a time, under the tracker's lock).
  void at_each_reading(std::function<void()> look) { look_ = std::move(look); }
  void cancel_now() { flag_->store(true); }
  void advance_clock(std::chrono::milliseconds by) { now_ += by; }
  std::vector<Json> events() {
    std::vector<Json> payloads;
    for (const auto& [name, payload] : shell_.events()) {
      if (name == "transfer-progress") payloads.push_back(payload);
    }
    return payloads;
  }

 private:
  std::chrono::steady_clock::time_point read_clock() {
    if (++readings_ == cancel_at_) flag_->store(true);
    if (look_) look_();
    return now_;
  }

  FakeShell shell_;
  dispatch::CancelFlag flag_;
  std::chrono::steady_clock::time_point now_{};
  int readings_ = 0;
  int cancel_at_ = -1;
  std::function<void()> look_;
  dispatch::ProgressTracker tracker_;
};

// True when some name below `root` is a hidden temporary left by an unfinished write.
inline bool has_partial_files(const std::string& root) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().filename().string().find(".partial") != std::string::npos) return true;
  }
  return false;
}

#ifndef _WIN32
// What the forked `child` wrote into `channel` until it ended, once it has been collected, and
// its wait status.
inline std::pair<std::string, int> output_of_child(int channel[2], pid_t child) {
  close(channel[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
    output.append(buffer, static_cast<std::size_t>(got));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {output, status};
}

// What `body` answers, run in a forked child that may use `cpu_seconds` of processor time, far
// more than it needs; none when the child did not end by itself. A body that would never end
// is stopped there, so that its test fails instead of hanging.
inline std::optional<std::string> answer_within_cpu_time(const std::function<std::string()>& body,
                                                         rlim_t cpu_seconds = 30) {
  int channel[2];
  if (pipe(channel) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    const rlimit no_core{0, 0};
    const rlimit cpu{cpu_seconds, cpu_seconds + 1};
    if (setrlimit(RLIMIT_CORE, &no_core) != 0 || setrlimit(RLIMIT_CPU, &cpu) != 0) _exit(2);
    const std::string answer = body();
    const bool told = write(channel[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    _exit(told ? 0 : 1);
  }
  const auto [answer, status] = output_of_child(channel, child);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return answer;
}

// The hidden temporary that a writer of `target` leaves when it is killed: made by another
// process, which has ended (and been collected) by the answer. Answers its path.
inline std::string temporary_of_ended_writer(const std::string& target) {
  int channel[2];
  if (pipe(channel) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    const std::string path = platform::temporary_path_for(target);
    std::ofstream(path) << "half";
    const bool told = write(channel[1], path.data(), path.size()) == static_cast<ssize_t>(path.size());
    _exit(told ? 0 : 1);
  }
  return output_of_child(channel, child).first;
}
#endif

}  // namespace test_support
