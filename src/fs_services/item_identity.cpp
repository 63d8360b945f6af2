/*
 * Names an entry by its device and node numbers, and checks a path against such a text taken
 * earlier.
 */
#include "fs_services/item_identity.h"

#include "platform/file_info.h"

namespace fs_services {

std::optional<std::string> identity_of(const std::string& path) {
  auto info = platform::query_file_info(path, platform::Links::DontFollow);
  if (!info) return std::nullopt;
  // Without the colon, device 1 node 23 and device 12 node 3 would both give 123.
  return std::to_string(info->id.device) + ":" + std::to_string(info->id.node);
}

std::optional<std::string> not_that_item(const std::string& path, const std::string& identity) {
  const auto now = identity_of(path);
  if (!now) return path + " is no longer there";
  if (*now != identity) return path + " is another item now";
  return std::nullopt;
}

}  // namespace fs_services
