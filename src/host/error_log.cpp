/*
 * Turns each failure into one line of compact JSON at the end of a file that is kept short by
 * rewriting its tail. Whoever reads or changes the file holds LogLock from the first look to the
 * last write, so no append can fall between a read and the rewrite based on it. The upload works
 * without the lock while it sends: it takes a text from read_error_log and later hands the same
 * text to discard_sent_log_text, which compares it with the file as it then is.
 */
#include "host/error_log.h"

#include <filesystem>
#include <system_error>

#include "common/json.h"
#include "common/path_rules.h"
#include "common/system_error.h"
#include "common/time_format.h"
#include "common/utf8.h"
#include "host/app_identity.h"
#include "host/cli_target.h"
#include "platform/atomic_file.h"
#include "host/data_dir.h"
#include "host/log_lock.h"
#include "host/text_file.h"
#include "platform/desktop.h"
#include "platform/file_append.h"
#include "platform/file_info.h"
#include "platform/file_ops.h"

namespace host {
namespace {

constexpr std::uint64_t kTrimThreshold = 256 * 1024;  // trimmed when strictly larger after an append
constexpr std::size_t kLinesKeptByTrim = 200;
constexpr std::size_t kMaxMessageCodePoints = 4000;
constexpr const char* kLogFileName = "errors.log";

std::string entry_line(std::string_view kind, std::string_view message) {
  Json entry;
  entry["time"] = common::format_local_now("%Y-%m-%d %H:%M:%S");
  entry["kind"] = std::string(kind);
  // Repaired before it is cut and stored: a single invalid byte in the file would make
  // read_utf8_file refuse the whole log, which would then read as empty and no longer be trimmed.
  entry["message"] = common::truncate_code_points(common::repair_utf8(message), kMaxMessageCodePoints);
  entry["app_version"] = std::string(kAppVersion);
  entry["os"] = std::string(kOsName);
  // JSON writes a line feed inside a string as an escape, so a message of several lines still
  // takes one line of the file.
  return common::to_compact_json(entry) + "\n";
}

// Builds a new string, since the views point into the text read earlier. Each line gets a line
// feed, the last one too, so the next append starts on a line of its own.
std::string joined_lines(const std::vector<std::string_view>& lines, std::size_t first) {
  std::string text;
  for (std::size_t i = first; i < lines.size(); ++i) {
    text.append(lines[i]);
    text.push_back('\n');
  }
  return text;
}

// Keeps the last lines; a log that cannot be read as UTF-8 is left as it is. Runs under the lock.
void trim(const std::string& path) {
  auto text = read_utf8_file(path);
  if (!text) return;
  const auto lines = split_log_lines(*text);
  const std::size_t first = lines.size() > kLinesKeptByTrim ? lines.size() - kLinesKeptByTrim : 0;
  (void)platform::write_file_atomically(path, joined_lines(lines, first));
}

// How many of `current`'s first lines are the last lines of `sent`: a trim since the snapshot
// may have dropped the snapshot's head, never its tail.
std::size_t sent_overlap(const std::vector<std::string_view>& sent, const std::vector<std::string_view>& current) {
  // Tries the longest overlap first. With A B C D sent and C D E in the file, k = 3 compares B C D
  // with C D E and fails, k = 2 matches C D, and only E is kept. An answer of 0 means nothing sent
  // is left at the head, so the whole file stays.
  for (std::size_t k = std::min(sent.size(), current.size()); k > 0; --k) {
    if (std::equal(current.begin(), current.begin() + static_cast<std::ptrdiff_t>(k),
                   sent.end() - static_cast<std::ptrdiff_t>(k))) {
      return k;
    }
  }
  return 0;
}

}  // namespace

// The views point into `text`, which must outlive them. A carriage return is dropped only before a
// line feed; on an unterminated last line it stays.
std::vector<std::string_view> split_log_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::string> error_log_path() {
  auto dir = logs_dir();
  if (!dir) return std::nullopt;
  return common::path_rules::join(*dir, kLogFileName);
}

void append_error_log(std::string_view kind, std::string_view message) {
  try {
    const auto dir = logs_dir();
    if (!dir) return;
    std::error_code ignored;
    // Must come before the lock: LogLock locks this folder against other processes and can do so
    // only once it exists. A failure is ignored here, as the append below then fails as well.
    std::filesystem::create_directories(*dir, ignored);
    const std::string line = entry_line(kind, message);
    const std::string path = common::path_rules::join(*dir, kLogFileName);

    // The entry is already built, time included, so the lock is held only for the file work;
    // entries that waited for it may stand slightly out of time order.
    LogLock lock(*dir);
    const auto size = platform::append_to_file(path, line);
    // trim relies on the lock held here and must not take one itself, because the mutex behind
    // LogLock is not recursive.
    if (size && *size > kTrimThreshold) trim(path);
  } catch (...) {
    // The log is where failures go; it has nowhere to report its own.
  }
}

void log_panic(const common::PanicInfo& info) {
  append_error_log("rust-panic", info.payload + " at " + info.file + ":" + std::to_string(info.line));
}

std::string read_error_log() {
  const auto dir = logs_dir();
  if (!dir) return {};
  LogLock lock(*dir);
  return read_utf8_file(common::path_rules::join(*dir, kLogFileName)).value_or(std::string());
}

Result<void> clear_error_log() {
  const auto dir = logs_dir();
  if (!dir) return {};
  const std::string path = common::path_rules::join(*dir, kLogFileName);
  LogLock lock(*dir);
  // Asked under the lock, so that a log already gone counts as cleared instead of coming back as a
  // failed removal.
  if (!platform::path_exists(path)) return {};
  return platform::remove_file(path);
}

void discard_sent_log_text(const std::string& sent) {
  const auto dir = logs_dir();
  if (!dir) return;
  const std::string path = common::path_rules::join(*dir, kLogFileName);
  LogLock lock(*dir);
  auto current = read_utf8_file(path);
  if (!current) return;
  std::string rest;
  // The usual case: the log has only grown since it was read, and what follows the sent text is
  // kept byte for byte. Otherwise a trim or a clearing came in between and the lines are compared
  // instead.
  if (current->starts_with(sent)) {
    rest = current->substr(sent.size());
  } else {
    const auto current_lines = split_log_lines(*current);
    rest = joined_lines(current_lines, sent_overlap(split_log_lines(sent), current_lines));
  }
  if (rest.empty()) {
    (void)platform::remove_file(path);
  } else {
    (void)platform::write_file_atomically(path, rest);
  }
}

Result<void> open_logs_folder(dispatch::AppHandle& app) {
  const auto dir = logs_dir();
  if (!dir) return fail("No logs dir");
  std::error_code error;
  std::filesystem::create_directories(*dir, error);
  if (error) return fail(common::system_error_text(error));
  if (!platform::desktop::has_folder_opener()) {
    show_in_main_window(app, CliTarget{*dir, false});
    return {};
  }
  return platform::desktop::open_folder(*dir);
}

}  // namespace host
