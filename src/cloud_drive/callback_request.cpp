#include "cloud_drive/callback_request.h"

#include <algorithm>

namespace cloud_drive {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent escapes turned back into bytes and "+" into a space; a "%" without two hex digits
// stays as it is.
std::string form_decoded(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
      decoded += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

}  // namespace

std::optional<std::size_t> request_head_length(std::string_view received) {
  for (std::size_t line_end = received.find('\n'); line_end != std::string_view::npos;
       line_end = received.find('\n', line_end + 1)) {
    const std::size_t next = line_end + 1;
    if (received.substr(next, 1) == "\n") return next + 1;
    if (received.substr(next, 2) == "\r\n") return next + 2;
  }
  return std::nullopt;
}

std::optional<RequestLine> read_request_line(std::string_view head) {
  std::string_view line = head.substr(0, head.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  const std::size_t first = line.find(' ');
  const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (first == 0 || second == std::string_view::npos || second == first + 1 || second + 1 == line.size() ||
      line.find(' ', second + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view target = line.substr(first + 1, second - first - 1);
  const std::size_t question = target.find('?');
  return RequestLine{std::string(line.substr(0, first)), std::string(target.substr(0, question)),
                     question == std::string_view::npos ? std::string() : std::string(target.substr(question + 1))};
}

std::optional<std::string> form_value(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const std::size_t end = std::min(query.find('&'), query.size());
    const std::string_view pair = query.substr(0, end);
    query.remove_prefix(std::min(end + 1, query.size()));
    const std::size_t equals = pair.find('=');
    if (form_decoded(pair.substr(0, equals)) != name) continue;
    return equals == std::string_view::npos ? std::string() : form_decoded(pair.substr(equals + 1));
  }
  return std::nullopt;
}

}  // namespace cloud_drive
