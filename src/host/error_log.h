// The error log: one JSON line per entry in logs/errors.log, trimmed to its last 200 lines
// once it is larger than 256 KiB. Appends, trims, clearing and the upload's removal of what it
// sent are serialised, across threads and processes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/panic.h"
#include "common/result.h"
#include "dispatch/app_handle.h"

namespace host {

// Appends one entry of `kind` ("js", "rust-panic", "unclean-exit"); never fails.
void append_error_log(std::string_view kind, std::string_view message);

// The panic hook: one "rust-panic" entry, "<payload> at <file>:<line>".
void log_panic(const common::PanicInfo& info);

// The whole log as text, or the empty text when it is missing, unreadable or not UTF-8.
std::string read_error_log();

// The log file's path, whether or not it exists; none without a data folder.
std::optional<std::string> error_log_path();

// Deletes the log; a missing log or data folder is no failure. Fails with the system's text.
Result<void> clear_error_log();

// Removes from the log the lines of `sent`, a text `read_error_log` answered earlier, and
// keeps every line appended since; deletes the log when nothing else is left.
void discard_sent_log_text(const std::string& sent);

// Creates the logs folder and shows it in the desktop's file manager without waiting; where the
// desktop has none for folders, in a new tab of this program's window "main" (it is one).
// Fails with "No logs dir" or the system's text.
Result<void> open_logs_folder(dispatch::AppHandle& app);

// The log's lines: each ends at a line feed, a carriage return before it is dropped, a last
// line without one still counts and a final line feed starts no further line.
std::vector<std::string_view> split_log_lines(std::string_view text);

}  // namespace host
