// The thread-safe face of an AppWindow that command bodies hold (shell::Window).
#pragma once

#include <memory>
#include <string>

#include "shell/gtk/app_window.h"
#include "shell/shell.h"

namespace shell::gtk {

class WindowHandle final : public Window {
 public:
  WindowHandle(std::string label, std::weak_ptr<AppWindow> window);

  std::string label() const override { return label_; }
  void show() override;
  void unminimize() override;
  std::optional<bool> is_minimized() override;
  void focus() override;
  Result<void> set_icon_png(std::span<const std::uint8_t> png) override;

 private:
  // Runs `action` on the main thread if the window still exists then.
  void on_window(std::function<void(AppWindow&)> action);

  std::string label_;
  std::weak_ptr<AppWindow> window_;
};

}  // namespace shell::gtk
