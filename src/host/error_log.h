// The error log: one JSON line per entry in logs/errors.log, trimmed to its last 200 lines
// once it is larger than 256 KiB. Appends and trims are serialised, across threads and
// processes.
#pragma once

#include <string>
#include <string_view>

#include "common/panic.h"

namespace host {

// Appends one entry of `kind` ("js", "rust-panic", "unclean-exit"); never fails.
void append_error_log(std::string_view kind, std::string_view message);

// The panic hook: one "rust-panic" entry, "<payload> at <file>:<line>".
void log_panic(const PanicInfo& info);

// The whole log as text, or the empty text when it is missing, unreadable or not UTF-8.
std::string read_error_log();

}  // namespace host
