// Feeds arbitrary bytes to the shortcut reader: it must never read outside them, and what it
// answers must be valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/utf8.h"
#include "fs_services/shell_link_reader.h"

namespace {

void require_valid(const std::optional<std::string>& text) {
  if (text && !common::is_valid_utf8(*text)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto link = fs_services::shell_link::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (link) {
    require_valid(link->relative_path);
    require_valid(link->local_base_path);
    require_valid(link->common_path_suffix);
  }
  return 0;
}
