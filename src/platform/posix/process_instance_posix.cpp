#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "platform/process_instance.h"

namespace platform::process_instance {
namespace {

struct StatLine {
  char state = '?';
  std::uint64_t started = 0;  // clock ticks after the boot
};

// The state and start time in /proc/PID/stat; none when it cannot be read.
std::optional<StatLine> read_stat(std::uint64_t id) {
  std::ifstream file("/proc/" + std::to_string(id) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold spaces and parentheses itself.
  const auto name_end = text.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(name_end + 1));
  StatLine line;
  fields >> line.state;
  // After the state come 18 fields before the start time.
  std::string skipped;
  for (int i = 0; i < 18; ++i) fields >> skipped;
  if (!(fields >> line.started)) return std::nullopt;
  return line;
}

}  // namespace

Instance current() {
  thread_local Instance known;
  const auto id = static_cast<std::uint64_t>(getpid());
  if (known.id != id) {
    const auto line = read_stat(id);
    known = {id, line ? line->started : 0};
  }
  return known;
}

bool may_be_running(const Instance& instance) {
  if (kill(static_cast<pid_t>(instance.id), 0) != 0 && errno == ESRCH) return false;
  const auto line = read_stat(instance.id);
  if (!line) return true;
  // A zombie has ended; only its parent has not yet collected it.
  return line->started == instance.started && line->state != 'Z' && line->state != 'X';
}

}  // namespace platform::process_instance
