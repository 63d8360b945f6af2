/*
 * Turns a folder kind and a cloud name into a local path, and later checks a path before a
 * download writes to it. google_dest_path creates the folder and answers the path;
 * check_download_destination works out the same folders and the same safe name again and compares.
 * A change to safe_local_name or cloud_download_folder therefore also changes which destinations
 * are accepted. open_destination_folder then opens the folder by the rule that fits its kind.
 */
#include "cloud_drive/download_destination.h"

#include <algorithm>
#include <array>

#include "common/path_rules.h"
#include "common/utf8.h"
#include "platform/file_ops.h"
#include "platform/known_folders.h"

namespace cloud_drive {
namespace {

namespace known = platform::known_folders;

// Counted in UTF-8 bytes, not in characters.
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kMaxKeptExtension = 32;
constexpr std::string_view kFallbackName = "download";

// Takes an unsigned char because plain char may be signed: the bytes of a non-ASCII character
// would then be negative, fall below 0x20 and be replaced.
bool replaced_in_names(unsigned char c) {
  return c < 0x20 || c == 0x7F || std::string_view("/\\<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// CON, PRN, AUX, NUL, COM1-COM9 and LPT1-LPT9, with or without an extension, in any letter case.
bool is_reserved_device_name(std::string_view name) {
  // The stem ends at the first dot, so "nul.tar.gz" is tested as "NUL". Without a dot it is the
  // whole name.
  std::string stem(name.substr(0, name.find('.')));
  std::transform(stem.begin(), stem.end(), stem.begin(), upper);
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  if (std::find(kPlain.begin(), kPlain.end(), stem) != kPlain.end()) return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

// Cut to the byte limit on a character boundary, keeping a short extension.
std::string shortened(const std::string& name) {
  if (name.size() <= kMaxNameBytes) return name;
  const auto dot = name.rfind('.');
  // The length includes the dot, and a dot in first place starts no extension. A 300-byte name
  // ending in ".pdf" keeps those 4 bytes, and its 296-byte stem is cut to at most 251.
  const std::string extension =
      dot != std::string::npos && dot > 0 && name.size() - dot <= kMaxKeptExtension ? name.substr(dot) : "";
  const std::string stem = name.substr(0, name.size() - extension.size());
  return stem.substr(0, common::utf8_prefix_length(stem, kMaxNameBytes - extension.size())) + extension;
}

}  // namespace

Result<std::string> cloud_download_folder(std::string_view kind) {
  if (kind == "temp") {
    const auto temp = known::own_temp_dir();
    if (!temp) return fail(kNoOwnTempDir);
    return common::path_rules::join(*temp, "Tovimark Drive");
  }
  const auto downloads = known::path_of(known::Folder::Downloads);
  if (!downloads) return fail("No Downloads dir");
  return common::path_rules::join(*downloads, "Google Drive");
}

std::string safe_local_name(std::string_view cloud_name) {
  std::string name;
  name.reserve(cloud_name.size());
  for (const char c : cloud_name) name += replaced_in_names(static_cast<unsigned char>(c)) ? '_' : c;
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  if (name.empty()) return std::string(kFallbackName);
  // Done before the cut, so that the added character counts towards the limit: "con.txt" becomes
  // "_con.txt".
  if (is_reserved_device_name(name)) name.insert(name.begin(), '_');
  return shortened(name);
}

Result<std::string> google_dest_path(const std::string& kind, const std::string& file_name) {
  auto folder = cloud_download_folder(kind);
  if (!folder) return folder;
  // The temporary one is made for the user alone, below a parent made as any other folder.
  const bool user_only = kind == "temp";
  // For the temporary kind only the parent is made here; the last folder is left to open_private
  // below.
  if (auto created =
          platform::create_folders(user_only ? common::path_rules::parent(*folder).value_or(*folder) : *folder);
      !created) {
    return fail(created.error().within("Cannot create dir: "));
  }
  if (user_only) {
    // The opened folder is dropped at once, as only its making and checking matter here. The
    // download opens it again.
    if (auto opened = platform::confined_folder::Folder::open_private(*folder); !opened) {
      return fail(opened.error().within("Cannot create dir: "));
    }
  }
  return common::path_rules::join(*folder, safe_local_name(file_name));
}

Result<DestinationInFolder> check_download_destination(const std::string& dest_path) {
  const auto folder = common::path_rules::parent(dest_path);
  const std::string name = common::path_rules::file_name(dest_path);
  // A folder that cannot be determined simply does not match, so a missing Downloads folder does
  // not stop a temporary download.
  const auto is_cloud_folder = [&](std::string_view kind) {
    auto candidate = cloud_download_folder(kind);
    return candidate && folder && *candidate == *folder;
  };
  const bool temporary = is_cloud_folder("temp");
  // The name must already be in its safe form: "a:b.txt" would become "a_b.txt" and is refused.
  // Joining the parts again must give the very text that came in, so another spelling of the same
  // place is refused too.
  if (!folder || name.empty() || name != safe_local_name(name) ||
      common::path_rules::join(*folder, name) != dest_path || !(temporary || is_cloud_folder("save"))) {
    return fail("Cannot create file: the destination is not a file in the cloud drive's download folders");
  }
  return DestinationInFolder{*folder, name, temporary};
}

Result<platform::confined_folder::Folder> open_destination_folder(const DestinationInFolder& destination) {
  using platform::confined_folder::Folder;
  return destination.user_only ? Folder::open_private(destination.folder) : Folder::open(destination.folder);
}

}  // namespace cloud_drive
