/*
 * Joins the shared call router to one GTK window: it describes the calling page, offers ways to
 * answer it or run its command, and leaves the choice to the router.
 */
#include "shell/gtk/call_routing.h"

#include <utility>

#include "shell/call_routing.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/page_answers.h"
#include "shell/gtk/plugin_commands.h"

namespace shell::gtk {

void route_page_call(GtkShell& shell, const CommandHandler& dispatch, const std::shared_ptr<AppWindow>& caller,
                     const std::shared_ptr<Window>& handle, const PostedMessage& message) {
  const PageCaller page{
      .label = caller->label(), .from_app_origin = caller->navigation().shows_app_origin(), .window = handle};
  // `answer_to` and `run_plugin` hold `caller` by reference, so they are valid only while this
  // function runs.
  const CallTargets targets{
      .answer_to = [&caller](std::uint64_t id) { return answer_to(caller, id); },
      .run_plugin =
          [&shell, &caller](const std::string& name, const Json& args, std::function<void(Result<Json>)> answer) {
            run_plugin_command(shell, caller, name, args, std::move(answer));
          },
      .run_program = dispatch,
  };
  shell::route_page_call(message, page, targets);
}

}  // namespace shell::gtk
