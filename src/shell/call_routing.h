// Where a page's call goes: to the shell's own plug-in commands when the window's grants allow
// them, else to the program's commands, which only pages of the application's origin reach.
// The decision needs no display; the GTK shell carries it out through CallTargets.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/result.h"
#include "shell/ipc_message.h"
#include "shell/shell.h"

namespace shell {

// The page that posted a call.
struct PageCaller {
  std::string label;               // its window's, which is also its web view's
  bool from_app_origin = false;    // it shows one of the application's own documents
  std::shared_ptr<Window> window;  // what program commands are handed
};

// What carries a routed call out.
struct CallTargets {
  // The one-shot answer of the caller's call `id`.
  std::function<std::function<void(Result<Json>)>(std::uint64_t id)> answer_to;
  // Runs the granted plug-in command `name`; it answers through `answer` exactly once.
  std::function<void(const std::string& name, const Json& args, std::function<void(Result<Json>)> answer)> run_plugin;
  // The program's commands; may be empty.
  const CommandHandler& run_program;
};

// Reads the message that `caller` posted and routes its call. Every call is answered exactly
// once; a message that cannot be read is answered with why, when it names its call.
void route_page_call(const PostedMessage& message, const PageCaller& caller, const CallTargets& targets);

}  // namespace shell
