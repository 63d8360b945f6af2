/*
 * Random bytes and SHA-256 digests from the Windows CNG library. Both functions feed their buffers
 * to the system in parts, because its calls take a 32-bit length while a size here can be 64 bits
 * wide.
 */
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <climits>

#include "platform/crypto.h"

namespace platform::crypto {

// False can leave the front of the buffer already filled; a size of zero succeeds without a call.
bool random_bytes(unsigned char* out, std::size_t size) {
  while (size > 0) {
    // For 5,368,709,120 bytes the parts are 4,294,967,295 and then 1,073,741,825.
    const auto part = static_cast<ULONG>(std::min<std::size_t>(size, ULONG_MAX));
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, out, part, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
    out += part;
    size -= part;
  }
  return true;
}

std::array<unsigned char, 32> sha256(std::string_view bytes) {
  std::array<unsigned char, 32> digest{};
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) return digest;
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) {
    // BCryptHashData takes at most a ULONG at once.
    for (std::string_view rest = bytes; !rest.empty();) {
      const auto part = static_cast<ULONG>(std::min<std::size_t>(rest.size(), ULONG_MAX));
      BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(rest.data())), part, 0);
      rest.remove_prefix(part);
    }
    // Empty input skips the loop and still gets its proper digest here.
    BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    BCryptDestroyHash(hash);
  }
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return digest;
}

}  // namespace platform::crypto
