// The error log under load: 8 writers in 4 processes append while the report upload runs
// again and again against a local endpoint. Every entry ends up exactly once: sent in one
// report or still in the log.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <map>
#include <thread>

#include "common/json.h"
#include "host/error_log.h"
#include "host/error_report.h"
#include "host/fresh_home.h"
#include "host/report_server.h"

namespace {

constexpr int processes = 4, writers_per_process = 2, entries_per_writer = 110;

// Appends "p<process>-w<writer>-<n>" entries from two threads, a little apart so that the
// appends overlap the uploads.
void write_entries(int process) {
  std::vector<std::thread> writers;
  for (int w = 0; w < writers_per_process; ++w) {
    writers.emplace_back([process, w] {
      for (int n = 0; n < entries_per_writer; ++n) {
        host::append_error_log("js", "p" + std::to_string(process) + "-w" + std::to_string(w) + "-" + std::to_string(n));
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
    });
  }
  for (auto& writer : writers) writer.join();
}

// How often each message was seen in `lines` (each line one log entry).
void count_messages(const std::vector<std::string>& lines, std::map<std::string, int>& seen) {
  for (const auto& line : lines) {
    ASSERT_TRUE(Json::accept(line)) << line;
    ++seen[Json::parse(line)["message"].get<std::string>()];
  }
}

TEST(ErrorLogUnderLoad, EightWritersInFourProcessesWhileUploadingLoseNothingAndSendNothingTwice) {
  host_test::FreshHome home;
  // The writers wait for the server to be up: until the pipe closes.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(go[1]);
      char ignored;
      (void)!read(go[0], &ignored, 1);
      write_entries(p);
      _exit(0);
    }
    children.push_back(child);
  }
  close(go[0]);
  host_test::ReportServer server(200);
  close(go[1]);

  int uploads = 0, running = processes;
  while (running > 0) {
    auto sent = host::send_error_reports(server.url());
    ASSERT_TRUE(sent) << sent.error();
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

  EXPECT_GT(server.bodies().size(), 2u) << "the uploads did not overlap the writes";
  EXPECT_EQ(seen.size(), std::size_t{processes * writers_per_process * entries_per_writer});
  for (const auto& [message, times] : seen) EXPECT_EQ(times, 1) << message;
  std::cout << "error log load: " << processes * writers_per_process * entries_per_writer << " entries, " << uploads
            << " uploads, " << server.bodies().size() << " reports sent\n";
}

}  // namespace
