#include "platform/archivers.h"
#include "platform/process.h"

namespace platform::archivers {
namespace {

std::optional<std::string> first_on_path(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (auto found = process::find_on_path(name); !found.empty()) return found;
  }
  return std::nullopt;
}

}  // namespace

Installed find_installed() { return {first_on_path({"rar", "unrar"}), first_on_path({"7zz", "7z"})}; }

}  // namespace platform::archivers
