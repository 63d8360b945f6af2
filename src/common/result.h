// Values or why there is none: every fallible operation returns one. A failure carries a kind,
// which callers branch on, beside the text the user is shown; no caller compares texts.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <tl/expected.hpp>

// What a caller tells apart about a failure. Only kinds that some caller branches on, or that
// the page is answered with a fixed text for, are named; everything else is Failed.
enum class FailureKind {
  Failed,           // nothing to tell apart: the text says what went wrong
  Cancelled,        // the user stopped the operation
  Unauthorized,     // the cloud provider refused the access token
  KeyringLocked,    // the desktop's keyring stayed locked
  RenewalOutdated,  // a token renewal ended after a disconnect or a new sign-in
  TooLong,          // the disk refused a name or a path as longer than it takes
};

// Deliberately without a comparison: ask `is(kind)`, never match the text. Only the dispatcher
// turns a kind into the fixed answer the page looks for (see dispatch/failure_answer.h).
struct Failure {
  FailureKind kind = FailureKind::Failed;
  std::string text;

  // The failure of an operation the user stopped.
  static Failure cancel() { return {FailureKind::Cancelled, "Cancelled"}; }

  bool is(FailureKind wanted) const { return kind == wanted; }
  // The same failure told as part of a larger step: `context` before the text, the kind kept.
  Failure within(std::string_view context) const { return {kind, std::string(context) + text}; }
};

// A result nobody looks at is a failure nobody hears of: dropping one does not compile. Where a
// failure truly changes nothing, the caller says so by name:
// `[[maybe_unused]] auto ignored = platform::remove_file(path);`.
template <typename T>
class [[nodiscard]] Result : public tl::expected<T, Failure> {
 public:
  using tl::expected<T, Failure>::expected;
  Result(tl::expected<T, Failure> other) : tl::expected<T, Failure>(std::move(other)) {}
};

// A general failure: `return fail("Cannot read session: " + why);`
inline tl::unexpected<Failure> fail(std::string text) {
  return tl::unexpected(Failure{FailureKind::Failed, std::move(text)});
}
// A failure of a kind that a caller tells apart: `return fail(FailureKind::Unauthorized, why);`
inline tl::unexpected<Failure> fail(FailureKind kind, std::string text) {
  return tl::unexpected(Failure{kind, std::move(text)});
}
// Passes a failure on, kind and all: `if (!read) return fail(read.error());`
inline tl::unexpected<Failure> fail(Failure failure) { return tl::unexpected(std::move(failure)); }
