// What the program's own code needs of the application shell (windows, events, the main
// loop). The GTK + WebKitGTK implementation lives in gtk/; command bodies see only this.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/result.h"

namespace shell {

// One window holding one web view. Every method may be called from any thread: calls made
// off the main thread are posted to the main loop (only `is_minimized` waits for it).
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual void show() = 0;
  virtual void unminimize() = 0;
  // None when the window is gone or the main loop did not answer.
  virtual std::optional<bool> is_minimized() = 0;
  virtual void focus() = 0;
  // Takes a PNG picture as the window's icon; the request is queued and not awaited.
  virtual Result<void> set_icon_png(std::span<const std::uint8_t> png) = 0;
};

// The running application as command bodies see it.
class Shell {
 public:
  virtual ~Shell() = default;
  // Sends `event` with `payload` to every window (queued per window until its page is ready).
  // Callable from any thread.
  virtual void emit_to_all(const std::string& event, const Json& payload) = 0;
  // The window labelled `label`, if it exists.
  virtual std::shared_ptr<Window> find_window(const std::string& label) = 0;
  // Runs `task` on the main loop's thread.
  virtual void post_to_main(std::function<void()> task) = 0;
};

// A program command the page sent: its name, its arguments (none when the call carried a raw
// byte payload), the calling window (null if not a single-webview one) and the one-shot answer,
// callable from any thread.
struct CommandCall {
  std::string name;
  std::optional<Json> args;
  std::shared_ptr<Window> window;
  std::function<void(Result<Json>)> answer;
};

// The page's refusal of a program command's argument `key`: the reader of the call's arguments
// and the reader of its message word it alike.
inline std::string argument_refusal(std::string_view command, std::string_view key, std::string_view detail) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(detail);
}

// Takes `call`; false when no command has its name, the call then unanswered for the shell.
using CommandHandler = std::function<bool(CommandCall call)>;

}  // namespace shell
