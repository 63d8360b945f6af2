/*
 * Looks up a content type by file name extension in a table fixed at compile time. A call lowers
 * the extension's case, finds its place by binary search, and accepts the entry there only when
 * its key is equal. The search rests on the table's order, which the compiler checks, so a
 * misplaced entry stops the build. Nothing is written at run time, so calls share no changing
 * state and need no setup.
 */
#include "common/mime_table.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "common/ascii_case.h"

namespace common::mime_table {
namespace {

// Sorted by extension for the binary search below.
constexpr auto types = std::to_array<std::pair<std::string_view, std::string_view>>({
    {"3gp", "video/3gpp"},
    {"7z", "application/x-7z-compressed"},
    {"aac", "audio/aac"},
    {"avi", "video/x-msvideo"},
    {"avif", "image/avif"},
    {"bat", "application/x-msdos-program"},
    {"bmp", "image/bmp"},
    {"bz2", "application/x-bzip2"},
    {"c", "text/x-c"},
    {"cfg", "text/plain"},
    {"cmd", "application/x-msdos-program"},
    {"conf", "text/plain"},
    {"cpp", "text/x-c++src"},
    {"cs", "text/x-csharp"},
    {"css", "text/css"},
    {"csv", "text/csv"},
    {"dart", "application/vnd.dart"},
    {"db", "application/vnd.sqlite3"},
    {"deb", "application/vnd.debian.binary-package"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"eot", "application/vnd.ms-fontobject"},
    {"epub", "application/epub+zip"},
    {"exe", "application/x-msdownload"},
    {"flac", "audio/flac"},
    {"flv", "video/x-flv"},
    {"gif", "image/gif"},
    {"go", "text/x-go"},
    {"gz", "application/gzip"},
    {"h", "text/x-c"},
    {"heic", "image/heic"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"ini", "text/plain"},
    {"iso", "application/x-iso9660-image"},
    {"jar", "application/java-archive"},
    {"java", "text/x-java"},
    {"jfif", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"jsx", "text/javascript"},
    {"kt", "text/x-kotlin"},
    {"less", "text/css"},
    {"log", "text/plain"},
    {"m4a", "audio/mp4"},
    {"m4v", "video/mp4"},
    {"map", "application/json"},
    {"md", "text/markdown"},
    {"mjs", "text/javascript"},
    {"mkv", "video/x-matroska"},
    {"mov", "video/quicktime"},
    {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
    {"mpeg", "video/mpeg"},
    {"mpg", "video/mpeg"},
    {"msi", "application/x-msi"},
    {"odp", "application/vnd.oasis.opendocument.presentation"},
    {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
    {"odt", "application/vnd.oasis.opendocument.text"},
    {"oga", "audio/ogg"},
    {"ogg", "audio/ogg"},
    {"ogv", "video/ogg"},
    {"opus", "audio/ogg"},
    {"otf", "font/otf"},
    {"pdf", "application/pdf"},
    {"php", "application/x-httpd-php"},
    {"png", "image/png"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"ps1", "text/plain"},
    {"py", "text/x-python"},
    {"rar", "application/vnd.rar"},
    {"rb", "text/x-ruby"},
    {"rs", "text/x-rust"},
    {"rtf", "application/rtf"},
    {"sass", "text/x-sass"},
    {"scss", "text/x-scss"},
    {"sh", "application/x-sh"},
    {"sql", "application/sql"},
    {"sqlite", "application/vnd.sqlite3"},
    {"svg", "image/svg+xml"},
    {"swift", "text/x-swift"},
    {"tar", "application/x-tar"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"toml", "application/toml"},
    {"ts", "text/x-typescript"},
    {"tsx", "text/x-typescript"},
    {"ttf", "font/ttf"},
    {"txt", "text/plain"},
    {"vue", "text/x-vue"},
    {"wasm", "application/wasm"},
    {"wav", "audio/wav"},
    {"webm", "video/webm"},
    {"webmanifest", "application/manifest+json"},
    {"webp", "image/webp"},
    {"wma", "audio/x-ms-wma"},
    {"wmv", "video/x-ms-wmv"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"xml", "application/xml"},
    {"xz", "application/x-xz"},
    {"yaml", "application/yaml"},
    {"yml", "application/yaml"},
    {"zip", "application/zip"},
});
// The order is by bytes: digits come before letters, so "7z" stands ahead of "aac", and a key
// comes before a longer one that starts with it, as "woff" before "woff2". Equal neighbours pass
// this check, and the search would then find only the first of them, so a new key must not repeat
// one.
static_assert(std::ranges::is_sorted(types, {}, &std::pair<std::string_view, std::string_view>::first));

}  // namespace

// An empty extension sorts before every key, so the search stops at the first entry, which
// differs, and the answer is nothing. One passed with its dot ends the same way.
std::optional<std::string_view> type_of_extension(std::string_view extension) {
  const std::string lower = ascii_lower(extension);
  // Gives the first key not less than the one asked for, which need not be equal: "jpe" lands on
  // "jpeg".
  const auto found = std::ranges::lower_bound(types, std::string_view(lower), {},
                                              &std::pair<std::string_view, std::string_view>::first);
  // The end is ruled out first, since a key beyond the last one, such as "zzz", leaves no entry to
  // read.
  if (found == types.end() || found->first != lower) return std::nullopt;
  // The view points at a string literal of the table, so it outlives `lower`.
  return found->second;
}

}  // namespace common::mime_table
