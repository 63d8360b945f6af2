// The three shell integrations the settings page switches: the program's entry in the folder
// menus ("context_menu"), the program as the folders' default ("default_handler") and Win+E
// ("win_e"). Each build writes them where its desktop keeps them.
#pragma once

#include <string_view>

#include "common/json.h"
#include "common/result.h"

namespace install {

struct WinIntegrationStatus {
  bool context_menu = false;
  bool default_handler = false;
  bool win_e = false;
};

// {"context_menu":…,"default_handler":…,"win_e":…} in this order.
Json to_json(const WinIntegrationStatus& status);

// Turns `feature` on or off; "Unknown feature" for any name but the three.
Result<void> set_win_integration(std::string_view feature, bool enable);
// What is in place now, read back from where the writers put it; never fails.
WinIntegrationStatus get_win_integration();

}  // namespace install
