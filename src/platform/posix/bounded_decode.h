// Decoding within a time bound whatever the decoder does: some loaders do all their work in one
// call that nothing stops between pieces (a short file is decoded only when its loader is closed).
// The decode runs on a thread of its own, and the caller stops waiting at the bound and leaves
// it to end alone. A file left so is not decoded again, while it is unchanged, by this run of the
// program; and no decode begins while a few left so still run, so that a folder of such files
// holds only that many cores.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <tl/expected.hpp>

#include "common/call_within.h"

namespace platform::posix {

// Why a bounded decode gives no answer.
enum class Unfinished {
  TooSlow,     // it went past the bound, and is left to end alone
  SlowBefore,  // one of the file as it is now went past it before
  Busy,        // too many decodes left at their bound still run: none begins
};

// The failure the user is shown.
std::string unfinished_text(Unfinished why, std::chrono::milliseconds most_time);

// How many decodes left at their bound may still run when another is to begin.
inline constexpr int kMostLeftRunning = 2;

struct DecodeAttempt;

// The attempt to decode the file at `path`, or why none may begin.
tl::expected<std::shared_ptr<DecodeAttempt>, Unfinished> begin_decode(const std::string& path);
// The caller stops waiting: the file is remembered, and the decode counted while it runs on.
void leave_decode(DecodeAttempt& attempt);
// The decode returned (or never ran); a second call changes nothing.
void end_decode(DecodeAttempt& attempt);

// Held by the decode's thread only: when it goes, the decode has ended, even one that never ran.
class DecodeEnding {
 public:
  explicit DecodeEnding(std::shared_ptr<DecodeAttempt> attempt) : attempt_(std::move(attempt)) {}
  DecodeEnding(const DecodeEnding&) = delete;
  DecodeEnding& operator=(const DecodeEnding&) = delete;
  ~DecodeEnding() { end_decode(*attempt_); }
  void now() { end_decode(*attempt_); }

 private:
  std::shared_ptr<DecodeAttempt> attempt_;
};

template <typename T>
struct DecodeJob {
  std::function<T()> decode;
  // Declared last, gone first: what the decode holds is let go after its end is noted.
  std::shared_ptr<DecodeEnding> ending;

  T operator()() const {
    struct EndOnReturn {
      DecodeEnding& ending;
      ~EndOnReturn() { ending.now(); }
    } end_on_return{*ending};
    return decode();
  }
};

// `decode`'s answer (it opens and reads the file at `path` itself, and owns all it uses), or why
// there is none within `most_time`.
template <typename T>
tl::expected<T, Unfinished> decode_within(const std::string& path, std::chrono::milliseconds most_time,
                                          std::function<T()> decode) {
  auto attempt = begin_decode(path);
  if (!attempt) return tl::unexpected(attempt.error());
  auto answer =
      common::call_within<T>(most_time, DecodeJob<T>{std::move(decode), std::make_shared<DecodeEnding>(*attempt)});
  if (answer) return std::move(*answer);
  leave_decode(**attempt);
  return tl::unexpected(Unfinished::TooSlow);
}

}  // namespace platform::posix
