// The error log under load: 8 writers in 4 processes append while the report upload runs
// again and again against a local endpoint. Every entry ends up exactly once: sent in one
// report or still in the log.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "common/json.h"
#include "host/error_log.h"
#include "host/error_report.h"
#include "host/fresh_home.h"
#include "host/report_server.h"
#include "support/eventually.h"

namespace {

constexpr int processes = 4, writers_per_process = 2, writers = processes * writers_per_process;
constexpr int rounds_per_writer = 11, entries_per_round = 10,
              entries_per_writer = rounds_per_writer * entries_per_round;

// Lets the writers of every process go one round of entries further at a time: each byte in
// the pipe is one round for whichever writer reads it.
class Rounds {
 public:
  Rounds() {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  Rounds(const Rounds&) = delete;
  Rounds& operator=(const Rounds&) = delete;
  // Closing the pipe also ends writers still waiting, should the test end early.
  ~Rounds() {
    close(fds_[0]);
    close(fds_[1]);
  }
  bool valid() const { return fds_[0] >= 0; }

  // In a writer's process: its own copy of the releasing end goes.
  void become_writer() { close(fds_[1]); }
  // In a writer: waits for its next round; false when the pipe was closed instead.
  bool wait_for_round() const {
    char round;
    return read(fds_[0], &round, 1) == 1;
  }
  // In the test: a round for every writer, as long as rounds are left; false when none was.
  bool release() {
    std::lock_guard lock(mutex_);
    const int count = std::min(writers, left_);
    const std::string bytes(static_cast<std::size_t>(count), 'r');
    if (count == 0 || write(fds_[1], bytes.data(), bytes.size()) != count) return false;
    left_ -= count;
    return true;
  }

 private:
  int fds_[2];
  std::mutex mutex_;
  int left_ = writers * rounds_per_writer;
};

// Appends "p<process>-w<writer>-<n>" entries from two threads, a round at a time.
void write_entries(int process, const Rounds& rounds) {
  std::vector<std::thread> threads;
  for (int w = 0; w < writers_per_process; ++w) {
    threads.emplace_back([process, w, &rounds] {
      for (int n = 0; n < entries_per_writer; ++n) {
        if (n % entries_per_round == 0 && !rounds.wait_for_round()) return;
        host::append_error_log("js",
                               "p" + std::to_string(process) + "-w" + std::to_string(w) + "-" + std::to_string(n));
      }
    });
  }
  for (auto& thread : threads) thread.join();
}

std::string message_of(std::string_view line) { return Json::parse(line)["message"].get<std::string>(); }

// How often each message was seen in `lines` (each line one log entry).
void count_messages(const std::vector<std::string>& lines, std::map<std::string, int>& seen) {
  for (const auto& line : lines) {
    ASSERT_TRUE(Json::accept(line)) << line;
    ++seen[message_of(line)];
  }
}

// Whether the log holds an entry that the report `body` did not carry.
bool log_has_entry_beyond(const std::string& body) {
  std::set<std::string> sent;
  for (const auto& line : Json::parse(body)["reports"].get<std::vector<std::string>>()) sent.insert(message_of(line));
  const std::string log = host::read_error_log();
  for (const auto line : host::split_log_lines(log)) {
    if (!line.empty() && !sent.contains(message_of(line))) return true;
  }
  return false;
}

TEST(ErrorLogUnderLoad, EightWritersInFourProcessesWhileUploadingLoseNothingAndSendNothingTwice) {
  host_test::FreshHome home;
  Rounds rounds;
  ASSERT_TRUE(rounds.valid());
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      rounds.become_writer();
      write_entries(p, rounds);
      _exit(0);
    }
    children.push_back(child);
  }
  // Each upload, between reading the log and removing what it sent, lets the writers go a round
  // further and waits until one of them has written: every upload but the last overlaps writes.
  std::atomic<int> overlapping_uploads = 0;
  host_test::ReportServer server(200, [&](const std::string& body) {
    if (rounds.release() && test_support::eventually([&] { return log_has_entry_beyond(body); })) ++overlapping_uploads;
  });
  ASSERT_TRUE(rounds.release());

  // The limit only keeps a broken log (one that loses what the writers wait on) from hanging.
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  int uploads = 0, running = processes;
  while (running > 0) {
    if (std::chrono::steady_clock::now() > until) {
      for (const pid_t child : children) kill(child, SIGKILL);
      FAIL() << "the writers never finished";
    }
    auto sent = host::send_error_reports(server.url());
    ASSERT_TRUE(sent) << sent.error().text;
    ++uploads;
    for (const pid_t child : children) {
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        --running;
      }
    }
  }
  // A last upload sends what came after the one before.
  ASSERT_TRUE(host::send_error_reports(server.url()));

  std::map<std::string, int> seen;
  for (const auto& body : server.bodies()) {
    const Json report = Json::parse(body);
    count_messages(report["reports"].get<std::vector<std::string>>(), seen);
  }
  const auto left = host::split_log_lines(host::read_error_log());
  count_messages(std::vector<std::string>(left.begin(), left.end()), seen);

  EXPECT_EQ(overlapping_uploads, rounds_per_writer - 1) << "the uploads did not overlap the writes";
  EXPECT_EQ(seen.size(), std::size_t{writers * entries_per_writer});
  for (const auto& [message, times] : seen) EXPECT_EQ(times, 1) << message;
  std::cout << "error log load: " << writers * entries_per_writer << " entries, " << uploads << " uploads, "
            << server.bodies().size() << " reports sent\n";
}

}  // namespace
