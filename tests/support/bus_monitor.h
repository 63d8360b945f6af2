// What the session bus carries that matches some rules, as `dbus-monitor` shows it: for tests
// that check which calls a facility makes on the bus (and which it never makes).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class BusMonitor {
 public:
  // Starts watching the calls that match `rules` (and the marker's calls) and waits until the
  // monitor is in place.
  explicit BusMonitor(std::vector<std::string> rules) {
    rules.push_back(kMarkerRule);
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<char*> argv{const_cast<char*>("dbus-monitor"), const_cast<char*>("--session")};
      for (auto& rule : rules) argv.push_back(rule.data());
      argv.push_back(nullptr);
      ::execvp("dbus-monitor", argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    reader_ = std::thread([this, fd = out[0]] { read_all(fd); });
    // The monitor hears of its own name going as soon as it watches.
    wait_for("member=NameLost");
  }
  BusMonitor(const BusMonitor&) = delete;
  BusMonitor& operator=(const BusMonitor&) = delete;
  ~BusMonitor() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
  }

  // Waits until the monitor has shown what was sent on the bus before this call.
  bool mark() {
    std::system(
        "dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.Peer.Ping >/dev/null");
    return wait_for("member=Ping", ++marks_);
  }
  // Waits until `count` shown lines hold `text`.
  bool wait_for(const std::string& text, int count = 1) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return count_locked(text) >= count; });
  }
  int count(const std::string& text) {
    std::lock_guard lock(mutex_);
    return count_locked(text);
  }

 private:
  static constexpr const char* kMarkerRule = "type='method_call',interface='org.freedesktop.DBus.Peer',member='Ping'";

  void read_all(int fd) {
    char buffer[4096];
    std::string pending;
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
      pending.append(buffer, static_cast<std::size_t>(got));
      std::lock_guard lock(mutex_);
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        lines_.push_back(pending.substr(0, end));
      }
      changed_.notify_all();
    }
    ::close(fd);
  }
  int count_locked(const std::string& text) const {
    int found = 0;
    for (const auto& line : lines_) found += line.find(text) != std::string::npos ? 1 : 0;
    return found;
  }

  pid_t pid_ = -1;
  int marks_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::thread reader_;
};

}  // namespace test_support
