// The beginning of a file read as text: a byte-order mark decides the Unicode forms, valid
// UTF-8 is taken as such, and anything else goes to the system's legacy-encoding reader.
#pragma once

#include <string>
#include <string_view>

#include "common/json.h"

namespace fs_services {

struct TextPreview {
  bool is_text = false;  // false: the bytes are no text (then `encoding` and `text` are empty)
  std::string encoding;  // what the bytes were read as, for the user ("UTF-8", "windows-1251")
  std::string text;      // UTF-8
};

void to_json(Json& out, const TextPreview& preview);

// `bytes` as text. With `cut` (the file goes on after them), a character cut by their end is left
// out; at the file's real end it is shown as U+FFFD, as every ill-formed sequence is.
TextPreview decode_text(std::string_view bytes, bool cut);

}  // namespace fs_services
