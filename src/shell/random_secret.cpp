/*
 * Builds the secret from four random_device draws, each printed as eight zero-padded digits and
 * appended in turn.
 */
#include "shell/random_secret.h"

#include <cstdio>
#include <random>

namespace shell {

std::string random_secret() {
  std::random_device random;
  std::string secret;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    secret += part;
  }
  return secret;
}

}  // namespace shell
