/*
 * Takes apart the text of an HTTP request for the listener, which looks for the end of the head
 * after each receive, then splits the first line and looks up query values. The query is split
 * before it is decoded, so an encoded "&" stays inside its value.
 */
#include "cloud_drive/callback_request.h"

#include <algorithm>

#include "common/percent_coding.h"

namespace cloud_drive {

// The length includes the blank line: "GET / HTTP/1.1\r\n\r\n" gives 18. Bare "\n" endings count
// too.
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
  // Without a first space, first + 1 would wrap to 0 and search from the start.
  const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  // Demands exactly two spaces with text before, between and after them.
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
    if (common::form_decode(pair.substr(0, equals)) != name) continue;
    // The first match wins; a name without "=" gives an empty text, not none.
    return equals == std::string_view::npos ? std::string() : common::form_decode(pair.substr(equals + 1));
  }
  return std::nullopt;
}

}  // namespace cloud_drive
