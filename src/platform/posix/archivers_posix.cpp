#include <filesystem>

#include "platform/archivers.h"
#include "platform/process.h"

namespace platform::archivers {
namespace {

// Debian's unrar-free answers to the name "unrar" but takes none of RAR's switches; RAR is
// read in-process where it is all there is.
bool is_unrar_free(const std::string& path) {
  std::error_code error;
  const auto real = std::filesystem::canonical(path, error);
  return !error && real.filename() == "unrar-free";
}

std::optional<std::string> first_on_path(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (auto found = process::find_on_path(name); !found.empty() && !is_unrar_free(found)) return found;
  }
  return std::nullopt;
}

}  // namespace

Installed find_installed() { return {first_on_path({"rar", "unrar"}), first_on_path({"7zz", "7z"})}; }

}  // namespace platform::archivers
