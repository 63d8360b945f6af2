#include "panic.h"

#include <mutex>

namespace common {

namespace {
// The hook is set once at start-up before other threads exist; the mutex only makes a
// late replacement (tests) safe against concurrent panics.
std::mutex hook_mutex;
PanicHook installed_hook;

void run_hook(const PanicInfo& info) {
  PanicHook hook;
  {
    std::lock_guard lock(hook_mutex);
    hook = installed_hook;
  }
  if (hook) hook(info);
}

std::string file_name_of(std::string_view path) {
  // Locations name the source file relative to the tree, not the build machine's absolute path.
  for (std::string_view root : {"/src/", "/context/", "/tests/"}) {
    if (auto at = path.rfind(root); at != std::string_view::npos) return std::string(path.substr(at + 1));
  }
  return std::string(path);
}
}  // namespace

Panic::Panic(PanicInfo info) : std::runtime_error(info.payload), info_(std::move(info)) {}

void set_panic_hook(PanicHook hook) {
  std::lock_guard lock(hook_mutex);
  installed_hook = std::move(hook);
}

void panic(std::string_view payload, std::source_location where) {
  PanicInfo info{std::string(payload), file_name_of(where.file_name()), where.line()};
  run_hook(info);
  throw Panic(std::move(info));
}

void report_as_panic(std::string_view payload, std::string_view file, unsigned line) {
  run_hook(PanicInfo{std::string(payload), file_name_of(file), line});
}

void report_exception_as_panic(std::exception_ptr error, std::source_location where) {
  if (!error) return report_as_panic("panic", where.file_name(), where.line());
  try {
    std::rethrow_exception(error);
  } catch (const Panic&) {
    // The hook heard of it when it was thrown.
  } catch (const std::exception& failure) {
    report_as_panic(failure.what(), where.file_name(), where.line());
  } catch (...) {
    report_as_panic("panic", where.file_name(), where.line());
  }
}

}  // namespace common
