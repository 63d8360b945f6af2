// Feeds arbitrary text to the token file's strict reader: it must answer without crashing, and a
// record it accepts must read back the same from the file form we write.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cloud_drive/google_tokens.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto record = cloud_drive::read_google_tokens_json(text);
  if (!record) {
    if (record.error().text.empty()) __builtin_trap();
    return 0;
  }
  const auto again = cloud_drive::read_google_tokens_json(cloud_drive::write_google_tokens_pretty(*record));
  if (!again || !(*again == *record)) __builtin_trap();
  const auto compact = cloud_drive::read_google_tokens_json(cloud_drive::write_google_tokens(*record));
  if (!compact || !(*compact == *record)) __builtin_trap();
  return 0;
}
