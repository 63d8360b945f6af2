// Listing one cloud folder: its direct children that are not in the trash, one page of at
// most 1000, folders first and then by name as the provider orders them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cloud_drive/cloud_config.h"
#include "common/json.h"

namespace cloud_drive {

struct GoogleFile {
  std::string id;
  std::string name;
  std::string mime_type;
  std::optional<std::string> size;
  std::optional<std::string> modified_time;
  bool is_folder = false;
};

// The six keys in order, an absent value as null.
void to_json(Json& json, const GoogleFile& file);

// One entry of the provider's "files" array; members that are missing or not strings count as absent.
GoogleFile google_file_from(const Json& entry);

// The request's address for `folder_id`: the provider's query for the folder's children with
// the id escaped for that query language, the whole query percent-encoded.
std::string folder_listing_url(const CloudConfig& config, const std::string& folder_id);

// Lists `folder_id` ("root" for the top folder) with the page's access token. A refused token
// fails as Unauthorized.
Result<std::vector<GoogleFile>> google_list_files(const CloudConfig& config, const std::string& folder_id,
                                                  const std::string& access_token);

}  // namespace cloud_drive
