#include "install/integration_writers.h"
#include "install/registry_integration.h"
#include "platform/executable.h"

// The Windows shell's entries under the current user's root, naming the running executable.
namespace install::integration {
namespace {

platform::registry::Registry& system() { return platform::registry::system_registry(); }

// Runs `write` with the running executable's path, or answers why there is none.
template <typename Write>
Result<void> with_exe(const Write& write) {
  auto exe = platform::executable::current_exe_path();
  if (!exe) return fail(exe.error());
  return write(*exe);
}

}  // namespace

// The path comes first in both directions, so that removal, too, depends on it.
Result<void> set_context_menu(bool enable) {
  return with_exe([&](const std::string& exe) { return registry::set_context_menu(system(), exe, enable); });
}

// Removing the defaults, and the Win+E class key, needs no path.
Result<void> set_default_handler(bool enable) {
  if (!enable) return registry::set_default_handler(system(), {}, false);
  return with_exe([](const std::string& exe) { return registry::set_default_handler(system(), exe, true); });
}

Result<void> set_win_e(bool enable) {
  if (!enable) return registry::set_win_e(system(), {}, false);
  return with_exe([](const std::string& exe) { return registry::set_win_e(system(), exe, true); });
}

WinIntegrationStatus read_status() { return registry::read_status(system()); }

}  // namespace install::integration
