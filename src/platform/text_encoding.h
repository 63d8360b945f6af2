// Reading text written in a legacy (non-Unicode) encoding, whose name the bytes do not carry.
// ICU's charset detector picks the encoding here; the Windows build has no detector and reads
// such text in the system's ANSI code page, as the system's own programs do.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct DecodedText {
  std::string text;      // UTF-8
  std::string encoding;  // the name of the encoding it was read in, as the user is shown it
};

// `bytes` (no byte-order mark, not valid UTF-8) as text. With `cut` (the file goes on after
// them), a character they end in the middle of is left out. None when they read as text in no
// encoding the system knows.
std::optional<DecodedText> decode_legacy_text(std::string_view bytes, bool cut);

}  // namespace platform
