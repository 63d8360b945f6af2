// A running process told apart from every other that had or will have its process id: what a
// file names to say which process is writing it.
#pragma once

#include <cstdint>

namespace platform::process_instance {

struct Instance {
  std::uint64_t id = 0;       // the system's process id
  std::uint64_t started = 0;  // when it started, in the system's own units
  friend bool operator==(const Instance&, const Instance&) = default;
};

// This process (in a forked child, the child).
Instance current();

// False only when `instance` has surely ended: no process has its id, or the one that has it
// started at another time. A process the system will not tell about counts as running.
bool may_be_running(const Instance& instance);

}  // namespace platform::process_instance
