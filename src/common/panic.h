// Unrecoverable internal failures. `panic` reports through the program-wide hook (the error
// log, once) and then unwinds as a `Panic`, which the command boundary and thread entries catch.
#pragma once

#include <exception>
#include <functional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace common {

struct PanicInfo {
  std::string payload;
  std::string file;
  unsigned line = 0;
};

// Thrown by `panic` after the hook ran; carries the same information.
class Panic : public std::runtime_error {
 public:
  explicit Panic(PanicInfo info);
  const PanicInfo& info() const { return info_; }

 private:
  PanicInfo info_;
};

using PanicHook = std::function<void(const PanicInfo&)>;

// Installs the hook that every later panic reports to; replaces any earlier one.
void set_panic_hook(PanicHook hook);

// Reports `payload` at `where` to the hook, then throws `Panic`.
[[noreturn]] void panic(std::string_view payload, std::source_location where = std::source_location::current());

// Reports a foreign exception (or a non-text failure) the way a panic is reported, without
// throwing: used where such an exception is caught at a boundary.
void report_as_panic(std::string_view payload, std::string_view file, unsigned line);

// Reports `error` the way a panic is: a `Panic` reported itself already, another exception is
// reported by its text, anything else (or no exception) as "panic".
void report_exception_as_panic(std::exception_ptr error, std::source_location where = std::source_location::current());

// Runs `body` at a boundary that nothing may unwind past (a thread's entry, a command's answer):
// whatever it throws is reported once as above and goes no further. True when `body` returned.
template <typename Body>
bool run_reporting_panics(Body&& body, std::source_location where = std::source_location::current()) {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (...) {
    report_exception_as_panic(std::current_exception(), where);
    return false;
  }
}

}  // namespace common
