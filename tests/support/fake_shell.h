// A shell for command tests: records events, knows the windows it was given.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "shell/shell.h"

namespace test_support {

// Stands in for the real shell in memory: windows count or store what is done to them, and the
// shell keeps emitted events in order for a test to read back. A window must be added before it
// can be found by label. One mutex guards the shell's windows and events, but a window's own
// fields have no lock.
class FakeWindow : public shell::Window {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}
  std::string label() const override { return label_; }
  void show() override { ++shown; }
  void unminimize() override { minimized = false; }
  std::optional<bool> is_minimized() override { return minimized; }
  void focus() override { ++focused; }
  Result<void> set_icon_png(std::span<const std::uint8_t> png) override {
    icon_bytes = png.size();
    return {};
  }

  int shown = 0, focused = 0;
  bool minimized = false;
  std::size_t icon_bytes = 0;

 private:
  std::string label_;
};

class FakeShell : public shell::Shell {
 public:
  void emit_to_all(const std::string& event, const Json& payload) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(event, payload);
  }
  std::shared_ptr<shell::Window> find_window(const std::string& label) override {
    std::lock_guard lock(mutex_);
    auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second;
  }
  // Runs the task at once on the calling thread, before returning, with the mutex not held.
  void post_to_main(std::function<void()> task) override { task(); }

  std::shared_ptr<FakeWindow> add_window(const std::string& label) {
    auto window = std::make_shared<FakeWindow>(label);
    std::lock_guard lock(mutex_);
    // A label added twice now finds the newer window; holders of the older one keep it.
    windows_[label] = window;
    return window;
  }
  std::vector<std::pair<std::string, Json>> events() {
    std::lock_guard lock(mutex_);
    // A copy, so the caller can walk it while other threads emit.
    return events_;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<shell::Window>> windows_;
  std::vector<std::pair<std::string, Json>> events_;
};

}  // namespace test_support
