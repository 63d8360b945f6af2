// The channel between launches of one user's program: the running instance listens, a later
// launch sends it one frame and waits for its acknowledgement. A Unix socket in a private
// per-user folder here; on Windows a named pipe whose name is made of the folder and the
// user's SID, open to the current user only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"

namespace platform::instance_channel {

// Room for the longest argument list Linux starts a program with (a quarter of the default
// 8 MiB stack limit), twice over; Windows allows far less.
inline constexpr std::uint32_t kMaxFrameBytes = 4 << 20;
// A whole frame must arrive within this; one that dribbles in is dropped when it runs out.
inline constexpr auto kFrameDeadline = std::chrono::seconds(5);
// Clients read at once; more are refused until one is done. A real launch takes milliseconds.
inline constexpr std::size_t kMaxClients = 16;
// How long a sender waits for the listener at each step (connect, write, acknowledgement).
inline constexpr auto kSendTimeout = std::chrono::seconds(5);

// The private folder where launches of `identifier` meet: `$XDG_RUNTIME_DIR/<identifier>`,
// else `/tmp/<identifier>-<uid>`, mode 0700 and refused unless ours (the local application
// data folder's `<identifier>` on Windows); created when missing.
Result<std::string> private_dir(std::string_view identifier);

// Held while a launch finds out whether an instance listens in `dir` and, if none does,
// starts listening itself: two launches at once never both listen.
class ClaimLock {
 public:
  static Result<ClaimLock> take(const std::string& dir);
  ClaimLock(ClaimLock&&) noexcept;
  ClaimLock& operator=(ClaimLock&&) noexcept;
  ~ClaimLock();

 private:
  struct Held;
  explicit ClaimLock(std::unique_ptr<Held> held);
  std::unique_ptr<Held> held_;
};

enum class Delivery {
  taken,        // the listener acknowledged the frame
  no_listener,  // nobody listens in the folder (nothing there, or what is left of a gone one)
  unanswered,   // something of this user's listens but did not take it, or not in time
};

// Sends `body` (with its u32 big-endian length before it) to the listener of `dir`.
Delivery send_frame(const std::string& dir, std::string_view body);

// The listening end, on a thread of its own. Several clients are read at once, so one that
// sends slowly (or not at all) holds up no other; each must deliver its whole frame within
// kFrameDeadline and under kMaxFrameBytes. Only the same user's clients are read.
class Listener {
 public:
  // Gets each whole frame body on the listener's thread; true acknowledges it to its sender.
  using OnFrame = std::function<bool(std::string_view body)>;

  // Listens in `dir`, replacing what a gone listener left there; fails when that cannot be.
  static Result<std::unique_ptr<Listener>> open(const std::string& dir, OnFrame on_frame);
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  // Stops listening; the channel's name is free again afterwards.
  ~Listener();

 private:
  struct Loop;
  explicit Listener(std::unique_ptr<Loop> loop);
  std::unique_ptr<Loop> loop_;
};

}  // namespace platform::instance_channel
