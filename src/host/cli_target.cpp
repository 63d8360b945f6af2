#include "host/cli_target.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/ascii_case.h"
#include "platform/file_info.h"
#include "platform/process_arguments.h"

namespace host {
namespace {

constexpr std::string_view kSelectPrefix = "/select";

bool is_select_form(const std::string& arg) { return common::ascii_istarts_with(arg, kSelectPrefix); }

// POSIX switches start with "-"; "/" starts an absolute path here.
bool is_switch(const std::string& arg) { return !arg.empty() && arg.front() == '-'; }

std::string without_outer_quotes(const std::string& text) {
  const auto first = text.find_first_not_of('"');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of('"') - first + 1);
}

// The select form's path: after the first comma, else the next argument.
std::string select_candidate(const std::vector<std::string>& argv, std::size_t at) {
  const std::string& arg = argv[at];
  if (const auto comma = arg.find(','); comma != std::string::npos && comma + 1 < arg.size()) {
    return arg.substr(comma + 1);
  }
  return at + 1 < argv.size() ? argv[at + 1] : std::string();
}

void focus_main_window(const std::shared_ptr<shell::Window>& window) {
  try {
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    window->show();
    if (window->is_minimized().value_or(false)) window->unminimize();
    window->focus();
  } catch (...) {
    // Raising the window is a courtesy; nothing depends on it.
  }
}

void raise_main_window(dispatch::AppHandle& app) {
  try {
    if (auto main = app.shell.find_window("main")) {
      std::thread(focus_main_window, std::move(main)).detach();
    }
  } catch (...) {
    // No thread, no raised window; the target is still handed to the page.
  }
}

void send_target(dispatch::AppHandle& app, const CliTarget& target) {
  try {
    app.shell.emit_to_all("open-target", target);
  } catch (...) {
    // A target that cannot be sent is dropped; the request itself has been handled.
  }
}

}  // namespace

void to_json(Json& json, const CliTarget& target) { json = Json{{"path", target.path}, {"select", target.select}}; }

std::optional<CliTarget> parse_cli_target(const std::vector<std::string>& argv, const std::string& working_dir) {
  // Relative paths of another process mean nothing here: they are made absolute against its folder.
  const auto resolved = [&working_dir](std::string path) {
    return working_dir.empty() || path.empty() ? path : (std::filesystem::path(working_dir) / path).string();
  };
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (is_select_form(arg)) {
      std::string path = without_outer_quotes(select_candidate(argv, i));
      if (!path.empty()) return CliTarget{resolved(std::move(path)), true};
      continue;  // the next argument is examined by itself
    }
    if (is_switch(arg)) continue;
    std::string path = resolved(without_outer_quotes(arg));
    const auto info = platform::query_file_info(path, platform::Links::Follow);
    if (!info) continue;
    if (info->kind == platform::FileKind::Directory) return CliTarget{std::move(path), false};
    if (info->kind == platform::FileKind::File) return CliTarget{std::move(path), true};
  }
  return std::nullopt;
}

void on_second_instance(dispatch::AppHandle& app, const std::vector<std::string>& argv,
                        const std::string& working_dir) {
  raise_main_window(app);
  try {
    if (auto target = parse_cli_target(argv, working_dir)) send_target(app, *target);
  } catch (...) {
    // Arguments that cannot be read name no target; the launch itself has been handled.
  }
}

void show_in_main_window(dispatch::AppHandle& app, const CliTarget& target) {
  raise_main_window(app);
  send_target(app, target);
}

std::optional<CliTarget> get_cli_target() { return parse_cli_target(platform::process::own_arguments()); }

std::optional<std::string> get_cli_path() {
  auto target = get_cli_target();
  if (!target || target->select) return std::nullopt;
  return std::move(target->path);
}

}  // namespace host
