/*
 * Picks the writer for a feature by its exact name, and reads the status back through the same set
 * of writers. An unknown name fails before anything is written.
 */
#include "install/win_integration.h"

#include "install/integration_writers.h"

namespace install {

Json to_json(const WinIntegrationStatus& status) {
  return Json{
      {"context_menu", status.context_menu}, {"default_handler", status.default_handler}, {"win_e", status.win_e}};
}

Result<void> set_win_integration(std::string_view feature, bool enable) {
  if (feature == "win_e") return integration::set_win_e(enable);
  if (feature == "default_handler") return integration::set_default_handler(enable);
  if (feature == "context_menu") {
    // The default must not name an entry that is about to go.
    if (!enable) {
      // So the default goes first; if that fails, the menu entry stays and the error is answered.
      if (auto handler = integration::set_default_handler(false); !handler) return handler;
    }
    return integration::set_context_menu(enable);
  }
  return fail("Unknown feature");
}

WinIntegrationStatus get_win_integration() { return integration::read_status(); }

}  // namespace install
