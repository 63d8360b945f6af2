// Whether an answer's text may go to the page: the web view takes only valid UTF-8 without NUL
// bytes. Answers of hundreds of megabytes are checked, so the check is made for mostly-ASCII
// text: ASCII is passed over a word at a time, and only the runs of other bytes are decoded.
#pragma once

#include <string_view>

namespace shell {

// True when `text` is well-formed UTF-8 (as `common::is_valid_utf8` has it) and holds no NUL byte.
bool is_valid_answer_text(std::string_view text);

}  // namespace shell
