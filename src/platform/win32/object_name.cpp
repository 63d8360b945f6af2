/*
 * Turns a path into a fixed-length name by lowercasing each character and mixing it into a 64-bit
 * hash that wraps on overflow. Only case is folded: the same folder written with other separators
 * gives another name.
 */
#include "platform/win32/object_name.h"

#include <cstdint>
#include <cwctype>

#include "common/hex_digits.h"

namespace platform::win32 {

std::wstring folded_path_digest(const std::wstring& path) {
  std::uint64_t hash = 1469598103934665603ull;
  for (wchar_t c : path) {
    hash ^= static_cast<std::uint64_t>(std::towlower(c));
    hash *= 1099511628211ull;
  }
  std::wstring digits(16, L'0');
  // Filled from the right, four bits at a time: a hash ending in 0x2f puts f at index 15 and 2 at
  // index 14.
  for (int i = 15; i >= 0; --i, hash >>= 4)
    digits[static_cast<std::size_t>(i)] = static_cast<wchar_t>(common::lower_hex_digits[hash & 0xf]);
  return digits;
}

}  // namespace platform::win32
