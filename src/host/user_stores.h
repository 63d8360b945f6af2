// The page's session and bookmark texts, stored unchanged in the data folder.
#pragma once

#include <string>

#include "common/result.h"

namespace host {

// The stored session text, or "null" when there is none.
Result<std::string> load_session();
// Stores `data` (UTF-8) byte for byte as "session.json".
Result<void> save_session(const std::string& data);

// The stored bookmark text, or "[]" when there is none.
Result<std::string> load_bookmarks();
// Stores `data` (UTF-8) byte for byte as "bookmarks.json".
Result<void> save_bookmarks(const std::string& data);

}  // namespace host
