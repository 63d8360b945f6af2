/*
 * Keeps account of decodes whose callers stopped waiting. begin_decode refuses a file known to be
 * too slow, or any file while too many abandoned decodes run; leave_decode and end_decode note the
 * two ends of an attempt. These may come in either order from two threads, so the flags and the
 * count change only under the one mutex.
 */
#include "platform/posix/bounded_decode.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

#include "platform/file_info.h"

namespace platform::posix {

// A file as it is now: another content gets another size or time.
using FileState = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, FileTime>;

// An attempt is counted in `left_running` exactly while `left` is set and `ended` is not.
struct DecodeAttempt {
  std::optional<FileState> file;
  bool left = false;
  bool ended = false;
};

namespace {

struct Decodes {
  std::mutex mutex;
  std::set<FileState> too_slow;
  int left_running = 0;
};

// Never destroyed: a decode left running may end while the program exits.
Decodes& decodes() {
  static auto* const all = new Decodes;
  return *all;
}

std::optional<FileState> state_of(const std::string& path) {
  const auto info = query_file_info(path, Links::Follow);
  if (!info) return std::nullopt;
  return FileState{info->id.device, info->id.node, info->size, info->modified};
}

}  // namespace

std::string unfinished_text(Unfinished why, std::chrono::milliseconds most_time) {
  const std::string bound = std::to_string(most_time.count()) + " ms";
  switch (why) {
    case Unfinished::TooSlow: return "Cannot read the picture: its decoding took longer than " + bound;
    case Unfinished::SlowBefore:
      return "Cannot read the picture: its decoding took longer than " + bound +
             " before, and it has not changed since";
    case Unfinished::Busy: break;
  }
  return "Cannot read the picture now: earlier pictures that took too long to decode are still being decoded";
}

tl::expected<std::shared_ptr<DecodeAttempt>, Unfinished> begin_decode(const std::string& path) {
  auto attempt = std::make_shared<DecodeAttempt>();
  // Unknown, it is not remembered: the decode itself says why it cannot be read.
  attempt->file = state_of(path);
  // The file was looked at before the lock is taken, so a slow disk holds up no other caller.
  auto& all = decodes();
  const std::lock_guard lock(all.mutex);
  if (attempt->file && all.too_slow.contains(*attempt->file)) return tl::unexpected(Unfinished::SlowBefore);
  // Only abandoned decodes count: with two of them running a third picture is refused, however
  // many others are decoding within their time.
  if (all.left_running >= kMostLeftRunning) return tl::unexpected(Unfinished::Busy);
  return attempt;
}

void leave_decode(DecodeAttempt& attempt) {
  auto& all = decodes();
  const std::lock_guard lock(all.mutex);
  if (attempt.file) all.too_slow.insert(*attempt.file);
  attempt.left = true;
  // The decode may have ended just after the wait did; counted now, it would never be taken off
  // again.
  if (!attempt.ended) ++all.left_running;
}

void end_decode(DecodeAttempt& attempt) {
  auto& all = decodes();
  const std::lock_guard lock(all.mutex);
  // The ending is noted on return and again when its holder goes; a second pass would lower the
  // count twice.
  if (attempt.ended) return;
  attempt.ended = true;
  if (attempt.left) --all.left_running;
}

}  // namespace platform::posix
