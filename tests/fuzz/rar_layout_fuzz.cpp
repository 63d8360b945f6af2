// Reads arbitrary bytes as the block headers of a RAR file: whatever sizes the headers claim,
// the walk through them ends (a walk that does not is a timeout) and reads nothing it should not.
#include <cstddef>
#include <cstdint>

#include "fs_services/rar_layout.h"
#include "fuzz/sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzz::input_file("input.rar", data, size);
  // Only a file that cannot be read is refused.
  if (!fs_services::read_rar_layout(path.string())) __builtin_trap();
  return 0;
}
