/*
 * Fills buffers with random bytes and computes SHA-256 digests through OpenSSL.
 */
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <climits>

#include "platform/crypto.h"

namespace platform::crypto {

bool random_bytes(unsigned char* out, std::size_t size) {
  while (size > 0) {
    // RAND_bytes takes an int count, so a larger size is filled in parts of at most INT_MAX bytes;
    // size 0 succeeds without a call.
    const int part = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
    if (RAND_bytes(out, part) != 1) return false;
    out += part;
    size -= static_cast<std::size_t>(part);
  }
  return true;
}

std::array<unsigned char, 32> sha256(std::string_view bytes) {
  std::array<unsigned char, 32> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
  return digest;
}

}  // namespace platform::crypto
