/*
 * Makes the random verifier of a sign-in and derives its challenge by hashing. The same random
 * routine serves any caller that needs unguessable URL-ready text. A failing random source ends
 * the call with an error, so no partial string is returned.
 */
#include "cloud_drive/pkce.h"

#include <array>
#include <cstdint>

#include "common/base64.h"
#include "platform/crypto.h"

namespace cloud_drive {
namespace {

constexpr std::string_view kUnreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
constexpr std::size_t kVerifierLength = 64;
// The largest multiple of 66 below 256: bytes from here on would favour the first indexes.
constexpr unsigned kUniformLimit = 256 - 256 % kUnreserved.size();

}  // namespace

Result<std::string> pkce_random_string(std::size_t count) {
  std::string out;
  out.reserve(count);
  std::array<unsigned char, 64> pool{};
  // Starting at the end makes the first round fill the pool.
  std::size_t used = pool.size();
  while (out.size() < count) {
    if (used == pool.size()) {
      if (!platform::crypto::random_bytes(pool.data(), pool.size())) return fail("The system's random source failed");
      used = 0;
    }
    const unsigned byte = pool[used++];
    // The limit is 198, three times 66. Byte 133 gives index 1, "B"; byte 200 is dropped and
    // another drawn.
    if (byte < kUniformLimit) out += kUnreserved[byte % kUnreserved.size()];
  }
  return out;
}

std::string pkce_challenge_of(std::string_view verifier) {
  // The 32 digest bytes encode to 44 characters, the last one padding.
  const auto digest = platform::crypto::sha256(verifier);
  std::string text =
      common::base64_encode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& c : text) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return text;
}

Result<PkcePair> generate_pkce_pair() {
  auto verifier = pkce_random_string(kVerifierLength);
  if (!verifier) return fail(verifier.error());
  std::string challenge = pkce_challenge_of(*verifier);
  return PkcePair{std::move(*verifier), std::move(challenge)};
}

}  // namespace cloud_drive
