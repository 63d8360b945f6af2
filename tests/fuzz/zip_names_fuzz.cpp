// Feeds arbitrary entry names to the zip name rules: a name they accept must stay below the
// destination whatever the file system makes of it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fs_services/zip_entry_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const auto parts = fs_services::safe_entry_components(name);
  (void)fs_services::is_folder_entry_name(name);
  if (!parts) return 0;
  if (parts->empty()) __builtin_trap();
  for (const auto& part : *parts) {
    // No component may climb, stay in place, be empty or hide a separator or a NUL.
    if (part.empty() || part == "." || part == "..") __builtin_trap();
    if (part.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) __builtin_trap();
  }
  if (name.find('\0') != std::string_view::npos) __builtin_trap();
  return 0;
}
