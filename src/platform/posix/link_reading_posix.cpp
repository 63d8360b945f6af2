#include <unistd.h>

#include <cerrno>

#include "platform/link_reading.h"

namespace platform {

NameAt name_at(const std::string& path) {
  // One call tells all three: a link gives its target, any other item EINVAL.
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return {errno == EINVAL ? NameAt::What::Item : NameAt::What::Nothing, {}};
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return {NameAt::What::Link, std::move(target)};
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace platform
