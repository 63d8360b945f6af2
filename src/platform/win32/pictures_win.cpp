#include "platform/pictures.h"

namespace platform::pictures {
namespace {

constexpr const char* kNotAvailable = "Pictures cannot be converted or made small in this build";

}  // namespace

Result<std::string> image_as_png(const std::string&, int, const DecodeBounds&) { return fail(kNotAvailable); }

bool larger_than_whole_decode(const std::string&, const DecodeBounds&) { return false; }

int thumbnail_edge(int edge) { return edge; }

Result<std::optional<std::string>> cached_thumbnail(const std::string&, int) { return fail(kNotAvailable); }

Result<std::string> make_thumbnail(const std::string&, int, const DecodeBounds&) { return fail(kNotAvailable); }

}  // namespace platform::pictures
