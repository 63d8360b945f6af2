#include "shell/gtk/call_routing.h"

#include <utility>

#include "context/permissions.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/page_answers.h"
#include "shell/gtk/plugin_commands.h"
#include "shell/ipc_message.h"

namespace shell::gtk {

void route_page_call(GtkShell& shell, const CommandHandler& dispatch, const std::shared_ptr<AppWindow>& caller,
                     const std::string& text) {
  auto request = parse_ipc_message(text);
  if (!request) {
    if (request.error().id) answer_to(caller, *request.error().id)(fail(request.error().message));
    return;
  }
  auto answer = answer_to(caller, request->id);
  const std::string& name = request->cmd;
  const bool from_app_origin = caller->navigation().shows_app_origin();

  if (name.starts_with("plugin:")) {
    if (auto allowed = context::check_command_access(name, caller->label(), caller->label(), from_app_origin);
        !allowed) {
      answer(fail(allowed.error()));
      return;
    }
    if (!request->args) {
      answer(fail("Command " + name + " takes JSON arguments"));
      return;
    }
    run_plugin_command(shell, caller, name, *request->args, answer);
    return;
  }
  if (!from_app_origin) {
    answer(fail("Command " + name + " not allowed by ACL"));
    return;
  }
  if (!dispatch || !dispatch(name, std::move(request->args), shell.find_window(caller->label()), answer)) {
    answer(fail("Command " + name + " not found"));
  }
}

}  // namespace shell::gtk
