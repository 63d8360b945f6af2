// Reading a whole file of bounded size, as bytes or as UTF-8 text.
#pragma once

#include <cstdint>
#include <string>

#include "common/result.h"
#include "platform/file_read.h"

namespace host {

// The file's whole content when it holds at most `max_bytes`; a larger one is refused with
// "the file is larger than " and the limit's size_text, having read no more than one byte past
// the limit. Fails with the system
// error's display text otherwise (a folder gives "Is a directory (os error 21)").
Result<std::string> read_whole_file(const std::string& path, std::uint64_t max_bytes);

// The same as text: bytes that are not valid UTF-8 fail with a fixed text.
Result<std::string> read_utf8_file(const std::string& path, std::uint64_t max_bytes = platform::whole_file);

// A size limit as a text: "1 MiB", or "1000 bytes" when it is no whole number of MiB.
std::string size_text(std::uint64_t bytes);

}  // namespace host
