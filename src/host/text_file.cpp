/*
 * Reads a file with one bounded read, then judges the bytes: first their number, then, for text,
 * their encoding.
 */
#include "host/text_file.h"

#include "common/utf8.h"

namespace host {

Result<std::string> read_whole_file(const std::string& path, std::uint64_t max_bytes) {
  // Asking for one byte more is what reveals a file that is too large: with a limit of 10, 11
  // bytes come back and are refused. whole_file is passed on unchanged.
  auto content = platform::read_file(path, max_bytes == platform::whole_file ? max_bytes : max_bytes + 1);
  if (!content) return content;
  if (content->size() > max_bytes) return fail("the file is larger than " + size_text(max_bytes));
  return content;
}

Result<std::string> read_utf8_file(const std::string& path, std::uint64_t max_bytes) {
  auto content = read_whole_file(path, max_bytes);
  if (!content) return content;
  if (!common::is_valid_utf8(*content)) return fail("stream did not contain valid UTF-8");
  return content;
}

std::string size_text(std::uint64_t bytes) {
  constexpr std::uint64_t mebibyte = 1 << 20;
  // 0 divides evenly too, so it is excluded and gives "0 bytes".
  if (bytes != 0 && bytes % mebibyte == 0) return std::to_string(bytes / mebibyte) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace host
