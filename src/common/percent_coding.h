// Percent escapes (RFC 3986) and the form encoding of HTTP bodies and queries. Escapes are
// written "%" and two upper-case hex digits; they are read in either case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace common {

// Every byte of `text` but the unreserved ones (A-Z a-z 0-9 - . _ ~) escaped: a query value
// or one segment of a path.
std::string percent_encode(std::string_view text);

// As `percent_encode`, but "/" is kept too: a whole path, such as a trash entry's `Path=`.
std::string percent_encode_path(std::string_view path);

// `text` appended to `out` in the form encoding (WHATWG application/x-www-form-urlencoded):
// A-Z a-z 0-9 * - . _ kept, a space as "+", every other byte escaped.
void append_form_encoded(std::string& out, std::string_view text);

// `text` with every "%" followed by two hex digits replaced by that byte; any other "%" is kept
// as it is, and "+" stays "+" (a path is not form data).
std::string percent_decode(std::string_view text);

// As `percent_decode`, but "+" is a space: a form's names and values.
std::string form_decode(std::string_view text);

// As `percent_decode`, or none when a "%" is not followed by two hex digits.
std::optional<std::string> percent_decode_strict(std::string_view text);

}  // namespace common
