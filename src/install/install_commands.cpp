#include "install/app_icon.h"
#include "install/commands.h"
#include "install/installer_launch.h"
#include "install/win_integration.h"

namespace install {

using host::ArgReader;
using host::Runs;

void add_install_commands(host::CommandTable& table) {
  table.add("set_win_integration", Runs::Sync, [](ArgReader& a) {
    auto feature = a.text("feature");
    auto enable = a.boolean("enable");
    return a.answer([&] { return set_win_integration(feature, enable); });
  });
  table.add("get_win_integration", Runs::Sync,
            [](ArgReader& a) { return a.answer([] { return to_json(get_win_integration()); }); });
  table.add("install_update", Runs::Async, [](ArgReader& a) {
    auto path = a.text("path");
    return a.answer([&] { return install_update(path); });
  });
  table.add("uninstall_app", Runs::Async, [](ArgReader& a) {
    auto purge = a.boolean("purge");
    return a.answer([&] { return uninstall_app(purge); });
  });
  table.add("set_app_icon", Runs::Sync, [](ArgReader& a) {
    auto window = a.window();
    auto variant = a.text("variant");
    return a.answer([&] { return set_app_icon(*window, variant); });
  });
}

}  // namespace install
