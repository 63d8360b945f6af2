// A test seam under the platform layer: chosen calls to the system fail the way a full disk,
// a refused permission or a vanished entry makes them fail, or run an action just before
// they go on (a folder vanishing or growing while it is read). It acts on every call of the
// process, the standard library's and archive library's included, so that no command needs
// a hook of its own. Only test programs link it (`fm_fault_injection`); CI runs as root,
// which never meets a permission error otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform::fault_injection {

enum class Call {
  Open,           // opening an existing file to read it
  Create,         // opening a file to write it (created or not), temporary files included, or linking
                  // an unnamed file into place
  Read,           // reading a file's bytes
  Write,          // writing a file's bytes
  Sync,           // flushing a file to disk
  Close,          // closing a file (the file is closed all the same)
  Rename,         // renaming an entry (the new path is matched as well)
  Remove,         // removing a file or an empty folder
  MakeFolder,     // creating a folder
  ListFolder,     // opening a folder to read its entries
  Status,         // reading an entry's metadata
  CreateUnnamed,  // opening an unnamed file in a folder, to be linked into place once written
};

// Unsupported: the file system does not offer what was asked (as where it has no unnamed files).
enum class Error { NoSpace, AccessDenied, NotFound, IoError, Unsupported };

struct Fault {
  Call call;
  // Only calls on a path that holds this text; empty: every path.
  std::string path_part;
  // Matching calls that go through untouched before the fault acts.
  std::uint64_t after = 0;
  // Matching calls it acts on after those; 0: every one from then on.
  std::uint64_t times = 1;
  // The failure the call answers; none lets the call go on once `before` has run.
  std::optional<Error> error;
  // Run just before the call, with faults off on this thread.
  std::function<void()> before;
};

// Arms `fault`; answers its number for `fired`.
std::size_t inject(Fault fault);

// How often fault number `number` has acted so far.
std::uint64_t fired(std::size_t number);

// Disarms every fault.
void clear();

}  // namespace platform::fault_injection
