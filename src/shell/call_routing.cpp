/*
 * Routes a page's call by its name: plug-in names pass the access check before they run, other
 * names need the application's origin, and each refusal goes back as a failed answer.
 */
#include "shell/call_routing.h"

#include <utility>

#include "context/permissions.h"

namespace shell {

void route_page_call(const PostedMessage& message, const PageCaller& caller, const CallTargets& targets) {
  auto request = parse_ipc_message(message.text, message.size);
  if (!request) {
    if (request.error().id) targets.answer_to (*request.error().id)(fail(request.error().message));
    return;
  }
  auto answer = targets.answer_to(request->id);
  const std::string& name = request->cmd;

  if (name.starts_with("plugin:")) {
    if (auto allowed = context::check_command_access(name, caller.label, caller.label, caller.from_app_origin);
        !allowed) {
      answer(fail(allowed.error()));
      return;
    }
    if (!request->args) {
      answer(fail("Command " + name + " takes JSON arguments"));
      return;
    }
    targets.run_plugin(name, *request->args, std::move(answer));
    return;
  }
  if (!caller.from_app_origin) {
    answer(fail("Command " + name + " not allowed by ACL"));
    return;
  }
  // `answer` is passed without a move because the line below still needs it for an empty handler
  // or an unknown name. A handler that returns false must therefore leave it uncalled.
  const bool known =
      targets.run_program && targets.run_program(CommandCall{name, std::move(request->args), caller.window, answer});
  if (!known) answer(fail("Command " + name + " not found"));
}

}  // namespace shell
