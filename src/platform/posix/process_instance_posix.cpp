#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "platform/process_instance.h"

namespace platform::process_instance {
namespace {

std::string read_text(const char* path) {
  std::ifstream file(path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The machine, and the space of process ids this process sees: a container has its own.
std::uint32_t machine_tag() {
  std::string identity = read_text("/etc/machine-id");
  if (identity.empty()) identity = read_text("/var/lib/dbus/machine-id");
  if (identity.empty()) {
    std::array<char, HOST_NAME_MAX + 1> host{};
    gethostname(host.data(), host.size() - 1);
    identity = host.data();
  }
  std::array<char, 64> space{};
  const ssize_t length = readlink("/proc/self/ns/pid", space.data(), space.size() - 1);
  if (length > 0) identity.append(space.data(), static_cast<std::size_t>(length));
  return tag_of(identity);
}

struct StatLine {
  char state = '?';
  std::uint64_t started = 0;  // clock ticks after the boot
};

// The state and start time in /proc/PID/stat; none when it cannot be read.
std::optional<StatLine> read_stat(std::uint64_t id) {
  const std::string text = read_text(("/proc/" + std::to_string(id) + "/stat").c_str());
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

// This process's id, asked of the system once and again in a forked child, whose id differs.
std::atomic<std::uint64_t> known_id{0};
void forget_id() { known_id.store(0, std::memory_order_relaxed); }

std::uint64_t own_id() {
  static const bool forgotten_at_fork = pthread_atfork(nullptr, nullptr, forget_id) == 0;
  std::uint64_t id = known_id.load(std::memory_order_relaxed);
  if (id == 0 || !forgotten_at_fork) {
    id = static_cast<std::uint64_t>(getpid());
    known_id.store(id, std::memory_order_relaxed);
  }
  return id;
}

}  // namespace

Instance current() {
  static const std::uint32_t machine = machine_tag();
  static const std::uint32_t boot = tag_of(read_text("/proc/sys/kernel/random/boot_id"));
  thread_local Instance known;
  const auto id = own_id();
  if (known.id != id) {
    const auto line = read_stat(id);
    known = {machine, boot, id, line ? line->started : 0};
  }
  return known;
}

Liveness liveness_of(const Instance& instance) {
  const Instance self = current();
  if (instance.machine != self.machine) return Liveness::MayBeRunning;
  if (instance.boot != self.boot) return Liveness::EndedUnlessCloned;
  // No process has such an id: the name was not made by one.
  if (instance.id == 0 || instance.id > static_cast<std::uint64_t>(INT_MAX)) return Liveness::MayBeRunning;
  if (kill(static_cast<pid_t>(instance.id), 0) != 0 && errno == ESRCH) return Liveness::Ended;
  const auto line = read_stat(instance.id);
  if (!line) return Liveness::MayBeRunning;
  // A zombie has ended; only its parent has not yet collected it.
  const bool running = line->started == instance.started && line->state != 'Z' && line->state != 'X';
  return running ? Liveness::MayBeRunning : Liveness::Ended;
}

}  // namespace platform::process_instance
