/*
 * Finds the user's folders from environment variables first, then from the home folder and
 * user-dirs.dirs. The lookups build on each other: the configuration and data folders fall back to
 * a place under home, and the named user folders need home and look in the configuration folder.
 * Nothing here creates a folder or checks that the one returned exists.
 */
#include "platform/known_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace platform::known_folders {
namespace {

std::optional<std::string> env_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;  // XDG: relative values are ignored
  return std::string(value);
}

std::optional<std::string> home() {
  if (auto value = env_path("HOME")) return value;
  // Reached when HOME is unset, empty or relative. The entry lies in storage that getpwuid may
  // reuse, so the path is copied at once.
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return std::string(entry->pw_dir);
  }
  return std::nullopt;
}

std::optional<std::string> config_home() {
  if (auto value = env_path("XDG_CONFIG_HOME")) return value;
  if (auto profile = home()) return *profile + "/.config";
  return std::nullopt;
}

std::optional<std::string> data_home() {
  if (auto value = env_path("XDG_DATA_HOME")) return value;
  if (auto profile = home()) return *profile + "/.local/share";
  return std::nullopt;
}

// Reads XDG_<KEY>_DIR from user-dirs.dirs: lines of the form XDG_DOWNLOAD_DIR="$HOME/Downloads".
std::optional<std::string> user_dir(const std::string& key, const char* fallback_name) {
  const auto profile = home();
  if (!profile) return std::nullopt;
  if (auto config = config_home()) {
    std::ifstream file(*config + "/user-dirs.dirs");
    const std::string prefix = "XDG_" + key + "_DIR=";
    for (std::string line; std::getline(file, line);) {
      if (line.rfind(prefix, 0) != 0) continue;
      std::string value = line.substr(prefix.size());
      if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
      value = value.substr(1, value.size() - 2);
      // With home "/home/user", "$HOME/Downloads" becomes "/home/user" plus "/Downloads";
      // substr(5) drops the five characters of "$HOME".
      if (value.rfind("$HOME", 0) == 0) {
        value = *profile + value.substr(5);
      } else if (value.empty() || value.front() != '/') {
        continue;
      }
      while (value.size() > 1 && value.back() == '/') value.pop_back();
      // The first usable line for the key decides; unquoted or relative values were skipped, and
      // if none is left the fallback name under home is used.
      return value;
    }
  }
  return *profile + "/" + fallback_name;
}

}  // namespace

std::optional<std::string> path_of(Folder folder) {
  switch (folder) {
    case Folder::RoamingAppData: return config_home();
    case Folder::Profile: return home();
    case Folder::Desktop: return user_dir("DESKTOP", "Desktop");
    case Folder::Downloads: return user_dir("DOWNLOAD", "Downloads");
    case Folder::Documents: return user_dir("DOCUMENTS", "Documents");
    case Folder::Pictures: return user_dir("PICTURES", "Pictures");
    case Folder::Videos: return user_dir("VIDEOS", "Videos");
    case Folder::Music: return user_dir("MUSIC", "Music");
    case Folder::Programs:
      if (auto data = data_home()) return *data + "/applications";
      return std::nullopt;
  }
  return std::nullopt;
}

std::string temp_dir() {
  if (auto value = env_path("TMPDIR")) return *value;
  return "/tmp";
}

// Unlike temp_dir, which ends at "/tmp", this has no answer when neither the variable nor a home
// folder is found.
std::optional<std::string> own_temp_dir() {
  if (auto value = env_path("XDG_CACHE_HOME")) return value;
  if (auto profile = home()) return *profile + "/.cache";
  return std::nullopt;
}

}  // namespace platform::known_folders
