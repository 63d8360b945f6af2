/*
 * Passes each integration call on to the function of the same name in the desktop namespace, with
 * its result unchanged, so callers need not know which implementation serves them.
 */
#include "install/desktop_integration.h"
#include "install/integration_writers.h"

namespace install::integration {

Result<void> set_context_menu(bool enable) { return desktop::set_context_menu(enable); }
Result<void> set_default_handler(bool enable) { return desktop::set_default_handler(enable); }
Result<void> set_win_e(bool enable) { return desktop::set_win_e(enable); }
WinIntegrationStatus read_status() { return desktop::read_status(); }

}  // namespace install::integration
