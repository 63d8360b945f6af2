// The request head a browser sends the sign-in's listener, read as far as the listener needs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cloud_drive {

struct RequestLine {
  std::string method;
  std::string path;   // the target up to its first "?"
  std::string query;  // the rest, without the "?"
};

// The length of the head at the start of `received` up to and with its blank line ("\r\n\r\n",
// or bare line feeds); none while that has not arrived.
std::optional<std::size_t> request_head_length(std::string_view received);

// The request line that opens `head`; none unless it is a method, a target and a version
// separated by single spaces.
std::optional<RequestLine> read_request_line(std::string_view head);

// The value of the first pair named `name` in an application/x-www-form-urlencoded `query`,
// decoded ("%2F" as "/", "+" as a space); none when no pair has the name.
std::optional<std::string> form_value(std::string_view query, std::string_view name);

}  // namespace cloud_drive
