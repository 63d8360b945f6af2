// A running process told apart from every other that had or will have its process id, on
// this machine or another one writing to the same folder: what a file names to say which
// process is writing it.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::process_instance {

struct Instance {
  std::uint32_t machine = 0;  // a hash of the machine's identity (and its space of process ids)
  std::uint32_t boot = 0;     // a hash of the machine's current boot; 0 where start times tell boots apart
  std::uint64_t id = 0;       // the system's process id
  std::uint64_t started = 0;  // when it started, in the system's own units
  friend bool operator==(const Instance&, const Instance&) = default;
};

// The tag of an identity's text (a machine's, a boot's), the same in every build.
std::uint32_t tag_of(std::string_view identity);

// This process (in a forked child, the child).
Instance current();

enum class Liveness {
  // A process of another machine, or one the system will not tell about.
  MayBeRunning,
  // Surely ended: it ran in this boot of this machine, under an id that no process, or a process
  // started at another time, has now.
  Ended,
  // It ran under this machine's identity but is not running here: in an earlier boot, or (where
  // boots are not told apart) before this process's id was taken again. A machine cloned from
  // this one carries the same identity, so it may still be running there.
  EndedUnlessCloned,
};

Liveness liveness_of(const Instance& instance);

}  // namespace platform::process_instance
