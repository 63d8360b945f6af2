/*
 * Hashes an identity's bytes in order into 32 bits, wrapping on overflow, without allocating.
 */
#include "platform/process_instance.h"

namespace platform::process_instance {

std::uint32_t tag_of(std::string_view identity) {
  // FNV-1a.
  std::uint32_t hash = 2166136261u;
  for (const unsigned char c : identity) hash = (hash ^ c) * 16777619u;
  return hash;
}

}  // namespace platform::process_instance
