#include "install/win_integration.h"

#if defined(_WIN32)
#include "install/registry_integration.h"
#include "platform/executable.h"
#else
#include "install/desktop_integration.h"
#endif

namespace install {
namespace {

#if defined(_WIN32)
// The Windows shell's entries under the current user's root, naming the running executable.
namespace writers {

platform::registry::Registry& system() { return platform::registry::system_registry(); }

// Runs `write` with the running executable's path, or answers why there is none.
template <typename Write>
Result<void> with_exe(const Write& write) {
  auto exe = platform::executable::current_exe_path();
  if (!exe) return fail(exe.error());
  return write(*exe);
}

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

}  // namespace writers
#else
namespace writers = desktop;
#endif

}  // namespace

Json to_json(const WinIntegrationStatus& status) {
  return Json{{"context_menu", status.context_menu},
              {"default_handler", status.default_handler},
              {"win_e", status.win_e}};
}

Result<void> set_win_integration(std::string_view feature, bool enable) {
  if (feature == "win_e") return writers::set_win_e(enable);
  if (feature == "default_handler") return writers::set_default_handler(enable);
  if (feature == "context_menu") {
    // The default must not name an entry that is about to go.
    if (!enable) {
      if (auto handler = writers::set_default_handler(false); !handler) return handler;
    }
    return writers::set_context_menu(enable);
  }
  return fail("Unknown feature");
}

WinIntegrationStatus get_win_integration() { return writers::read_status(); }

}  // namespace install
