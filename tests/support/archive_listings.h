// What the outside archivers list of an archive, for tests that hold the program's archives
// against them.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/shell_command.h"

namespace test_support {

using EntryModes = std::map<std::string, std::string>;

// zipinfo's listing: each entry's name with its mode as "ls -l" writes it.
inline EntryModes zipinfo_modes(const std::string& archive) {
  EntryModes modes;
  std::istringstream lines(run_in("/", "zipinfo " + quoted(archive)));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string mode, version, system, size, kind, method, date, time, name;
    if (words >> mode >> version >> system >> size >> kind >> method >> date >> time >> name && system == "unx")
      modes[name] = mode;
  }
  return modes;
}

// 7-Zip's technical listing: each path with the Unix part of its attributes.
inline EntryModes sevenzip_modes(const std::string& archive) {
  EntryModes modes;
  std::istringstream lines(run_in("/", "7zz l -slt " + quoted(archive)));
  std::string path;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Path = ")) path = line.substr(7);
    if (line.starts_with("Attributes = ") && !path.empty()) modes[path] = line.substr(line.rfind(' ') + 1);
  }
  return modes;
}

// The "name -> target" lines of bsdtar's long listing.
inline std::vector<std::string> bsdtar_links(const std::string& archive) {
  std::vector<std::string> links;
  std::istringstream lines(run_in("/", "bsdtar -tvf " + quoted(archive)));
  for (std::string line; std::getline(lines, line);) {
    const auto arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const auto name = line.rfind(' ', arrow - 1);
    links.push_back(line.substr(name + 1));
  }
  return links;
}

}  // namespace test_support
