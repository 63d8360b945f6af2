/*
 * Lists one cloud folder with a single request and turns the reply into GoogleFile records.
 * folder_listing_url builds the address, google_list_files sends it with the access token and
 * parses the body, and google_file_from reads each entry. Transport and parse failures, a refused
 * token and other error statuses each get their own failure, while a successful reply of an
 * unexpected shape gives an empty list.
 */
#include "cloud_drive/folder_listing.h"

#include "cloud_drive/json_notation.h"
#include "common/percent_coding.h"

namespace cloud_drive {
namespace {

constexpr std::string_view kFolderType = "application/vnd.google-apps.folder";
// Appended to the address as it stands, so it must already be fit for a URL.
constexpr std::string_view kFixedParameters =
    "&fields=files(id,name,mimeType,size,modifiedTime,parents)&orderBy=folder,name&pageSize=1000";

// The type is tested before the value is taken, because the JSON library throws when a non-string
// is read as a string.
std::optional<std::string> text_member(const Json& entry, const char* name) {
  if (!entry.is_object()) return std::nullopt;
  const auto found = entry.find(name);
  if (found == entry.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// Inside the query's quotes an apostrophe or a backslash would end the id or escape the
// quote; the query language takes both with a backslash before them.
std::string quoted_for_query(const std::string& id) {
  // For example, a'b becomes a\'b.
  std::string out;
  for (const char c : id) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

// The JSON library finds this by argument-dependent lookup, so it must stay in GoogleFile's
// namespace.
void to_json(Json& json, const GoogleFile& file) {
  json = Json::object();
  json["id"] = file.id;
  json["name"] = file.name;
  json["mime_type"] = file.mime_type;
  json["size"] = file.size ? Json(*file.size) : Json(nullptr);
  json["modified_time"] = file.modified_time ? Json(*file.modified_time) : Json(nullptr);
  json["is_folder"] = file.is_folder;
}

GoogleFile google_file_from(const Json& entry) {
  GoogleFile file;
  // An absent id, name or type becomes empty text, whereas an absent size or time stays absent and
  // is written as null.
  file.id = text_member(entry, "id").value_or("");
  file.name = text_member(entry, "name").value_or("");
  file.mime_type = text_member(entry, "mimeType").value_or("");
  file.size = text_member(entry, "size");
  file.modified_time = text_member(entry, "modifiedTime");
  file.is_folder = file.mime_type == kFolderType;
  return file;
}

std::string folder_listing_url(const CloudConfig& config, const std::string& folder_id) {
  // For "root" the query reads 'root' in parents and trashed = false. The id is escaped first and
  // the whole is percent-encoded after, so the added backslashes are encoded with the rest.
  const std::string query = "'" + quoted_for_query(folder_id) + "' in parents and trashed = false";
  return config.files_endpoint + "?q=" + common::percent_encode(query) + std::string(kFixedParameters);
}

Result<std::vector<GoogleFile>> google_list_files(const CloudConfig& config, const std::string& folder_id,
                                                  const std::string& access_token) {
  platform::http::Request request = platform::http::get_request(folder_listing_url(config, folder_id));
  platform::http::add_bearer(request, access_token);
  request.timeouts = config.timeouts;
  auto response = platform::http::fetch(request);
  if (!response) {
    const auto& failure = response.error();
    return fail((failure.at == platform::http::FailedAt::Request ? "Drive API request failed: "
                                                                 : "Cannot parse Drive response: ") +
                failure.text);
  }
  // Parsed before the status is looked at, because the text of an error comes from the body. A
  // body that is not JSON therefore fails here whatever the status.
  auto parsed = common::parse_json(response->body, common::max_record_depth, std::nullopt);
  if (!parsed) return fail(parsed.error().within("Cannot parse Drive response: "));
  const Json& body = *parsed;
  const int status = response->head.status;
  if (status == 401) return fail(token_refused());
  if (status != 200) {
    // Stays null when the body has no "error" member; otherwise it points into `parsed`, which
    // outlives its use.
    const Json* error = nullptr;
    if (body.is_object()) {
      if (const auto found = body.find("error"); found != body.end()) error = &*found;
    }
    return fail("Drive API error " + std::to_string(status) + ": " + optional_member_notation(error));
  }

  std::vector<GoogleFile> files;
  if (!body.is_object()) return files;
  const auto entries = body.find("files");
  if (entries == body.end() || !entries->is_array()) return files;
  files.reserve(entries->size());
  // No entry is skipped: one that is not an object yields a record with empty texts, so the list
  // is as long as the array.
  for (const Json& entry : *entries) files.push_back(google_file_from(entry));
  return files;
}

}  // namespace cloud_drive
