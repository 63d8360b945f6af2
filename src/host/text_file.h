// Reading a whole file as UTF-8 text.
#pragma once

#include <string>

#include "common/result.h"

namespace host {

// The file's whole content. Fails with the system error's display text (a folder gives
// "Is a directory (os error 21)"), or with a fixed text when the bytes are not valid UTF-8.
Result<std::string> read_utf8_file(const std::string& path);

}  // namespace host
