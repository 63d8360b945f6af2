/*
 * Binds the command names to this subsystem's functions. Each handler first reads its arguments
 * from the ArgReader by name, then passes the work to `answer` as a lambda, whose result becomes
 * the command's reply. The `Runs` value given with each name states the kind of work the command
 * is registered for.
 */
#include "install/app_icon.h"
#include "install/commands.h"
#include "install/installer_launch.h"
#include "install/outside_address.h"
#include "install/update_fetch.h"
#include "install/win_integration.h"

namespace install {

using dispatch::ArgReader;
using dispatch::Runs;

void add_install_commands(dispatch::CommandTable& table) {
  table.add("set_win_integration", Runs::Stores, [](ArgReader& a) {
    auto feature = a.text("feature");
    auto enable = a.boolean("enable");
    // The lambda refers to this handler's locals, so it is valid only while the handler is still
    // running.
    return a.answer([&] { return set_win_integration(feature, enable); });
  });
  table.add("get_win_integration", Runs::Stores,
            [](ArgReader& a) { return a.answer([] { return to_json(get_win_integration()); }); });
  table.add("get_outside_address", Runs::Stores, [](ArgReader& a) {
    auto key = a.text("key");
    return a.answer([&] { return outside_address(key); });
  });
  table.add("check_for_updates", Runs::Request, [](ArgReader& a) {
    auto url = a.text("url");
    return a.answer([&] { return check_for_updates(url); });
  });
  table.add("download_update", Runs::Download, [](ArgReader& a) {
    auto url = a.text("url");
    auto window = a.window();
    shell::Shell& shell = a.app().shell;
    return a.answer([&] {
      // Progress goes out as "update-progress" events to all windows, not just the calling one;
      // the command's own answer carries the final result.
      return download_update(url, [&](std::uint32_t percent) { shell.emit_to_all("update-progress", percent); });
    });
  });
  table.add("install_update", Runs::FileWork, [](ArgReader& a) {
    auto path = a.path("path");
    return a.answer([&] { return install_update(path); });
  });
  table.add("uninstall_app", Runs::FileWork, [](ArgReader& a) {
    auto purge = a.boolean("purge");
    return a.answer([&] { return uninstall_app(purge); });
  });
  table.add("set_app_icon", Runs::Stores, [](ArgReader& a) {
    auto window = a.window();
    auto variant = a.text("variant");
    return a.answer([&] { return set_app_icon(*window, variant); });
  });
}

}  // namespace install
