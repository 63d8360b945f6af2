#include "install/app_icon.h"
#include "install/commands.h"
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
  table.add("set_app_icon", Runs::Sync, [](ArgReader& a) {
    auto window = a.window();
    auto variant = a.text("variant");
    return a.answer([&] { return set_app_icon(*window, variant); });
  });
}

}  // namespace install
