// Names of the system's named objects (mutexes, pipes) that processes derive from a path.
#pragma once

#include <string>

namespace platform::win32 {

// Sixteen hex digits of a hash of `path` with its letter case folded: one folder, one name,
// however its path is spelled in case.
std::wstring folded_path_digest(const std::wstring& path);

}  // namespace platform::win32
