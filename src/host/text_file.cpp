#include "host/text_file.h"

#include "common/utf8.h"
#include "platform/file_read.h"

namespace host {

Result<std::string> read_utf8_file(const std::string& path) {
  auto content = platform::read_file(path);
  if (!content) return content;
  if (!is_valid_utf8(*content)) return fail("stream did not contain valid UTF-8");
  return content;
}

}  // namespace host
