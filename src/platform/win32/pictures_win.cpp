#include "platform/pictures.h"

namespace platform::pictures {
namespace {

constexpr const char* kNotAvailable = "Pictures cannot be converted or made small in this build";

}  // namespace

// No size can be read here: whatever shows a picture finds out for itself whether it can.
Result<std::optional<std::string>> image_as_png(const std::string&, int, Reduce when, const DecodeBounds&) {
  if (when == Reduce::WhenTooLarge) return std::nullopt;
  return fail(kNotAvailable);
}

int thumbnail_edge(int edge) { return edge; }

Result<std::optional<std::string>> cached_thumbnail(const std::string&, int) { return fail(kNotAvailable); }

Result<std::string> make_thumbnail(const std::string&, int, const DecodeBounds&) { return fail(kNotAvailable); }

}  // namespace platform::pictures
