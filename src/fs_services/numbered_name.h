// The numbered names that keep both items of a conflict: "stem (n).ext".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fs_services {

// `name` numbered `n`: " (n)" after its stem, its last extension kept (a leading dot starts no
// extension). Where that passes `limit` bytes the stem is shortened, never inside a UTF-8
// character, and an extension too long to keep a stem beside it counts as stem.
std::string numbered_name(const std::string& name, std::uint64_t n, std::size_t limit);

}  // namespace fs_services
