/*
 * Finds the kind word of an extension by lower-casing it and searching a fixed table row by row;
 * the first row that lists it decides, and an extension in no row is a plain "file".
 */
#include "fs_services/file_kinds.h"

#include <algorithm>
#include <initializer_list>

#include "fs_services/text_case.h"

namespace fs_services {
namespace {

struct KindRow {
  const char* kind;
  std::initializer_list<std::string_view> extensions;
};

// Write extensions in lower case and without a dot: only the argument is lower-cased, so "JPG" in
// a row would never match. An extension listed twice gets the kind of the earlier row.
const KindRow kind_rows[] = {
    {"code",
     {"c", "h", "cs", "rb", "kt", "js", "ts", "py", "rs", "go", "jsx", "tsx", "cpp", "php", "vue", "java", "dart",
      "swift", "svelte"}},
    {"text", {"md", "txt", "rtf"}},
    {"image", {"jpg", "png", "gif", "bmp", "svg", "ico", "jpeg", "webp", "tiff"}},
    {"video", {"mp4", "avi", "mkv", "mov", "wmv", "flv", "webm"}},
    {"audio", {"mp3", "wav", "aac", "ogg", "wma", "m4a", "flac"}},
    {"archive", {"7z", "gz", "xz", "zip", "rar", "tar", "bz2"}},
    {"executable", {"sh", "exe", "msi", "bat", "cmd", "ps1"}},
    {"database", {"db", "sql", "sqlite"}},
    {"pdf", {"pdf"}},
    {"word", {"doc", "docx"}},
    {"excel", {"xls", "xlsx"}},
    {"powerpoint", {"ppt", "pptx"}},
    {"web", {"htm", "css", "html", "scss", "sass", "less"}},
    {"config", {"xml", "yml", "ini", "cfg", "json", "yaml", "toml", "conf"}},
    {"font", {"ttf", "otf", "woff", "woff2"}},
};

}  // namespace

std::string get_file_icon_type(std::string_view extension) {
  const std::string lowered = lower_case(extension);
  for (const auto& row : kind_rows) {
    // "PNG" is found as "png" and gives "image"; ".png" with its dot, or an empty extension,
    // matches no row.
    if (std::find(row.extensions.begin(), row.extensions.end(), lowered) != row.extensions.end()) return row.kind;
  }
  return "file";
}

}  // namespace fs_services
