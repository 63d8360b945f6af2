// Secrets that only our own pages learn: the media server's path prefix, the bridge's key.
#pragma once

#include <string>

namespace shell {

// 128 random bits as 32 lower-case hexadecimal digits.
std::string random_secret();

}  // namespace shell
