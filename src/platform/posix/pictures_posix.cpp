// Thumbnails as the freedesktop thumbnail specification keeps them, so that other programs of the
// desktop share them: $XDG_CACHE_HOME/thumbnails/<size>/<MD5 of the file's URI>.png, a PNG
// that carries the file's URI and time (Thumb::URI, Thumb::MTime) to tell when it is stale.
#include "platform/pictures.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cerrno>
#include <map>
#include <memory>

#include "common/big_endian.h"
#include "platform/file_info.h"
#include "platform/file_read.h"
#include "platform/known_folders.h"
#include "platform/posix/posix_fd.h"
#include "platform/posix/scaled_pixbuf.h"

namespace platform::pictures {
namespace {

struct CacheFolder {
  int edge;
  const char* name;
};
constexpr CacheFolder kCacheFolders[] = {{128, "normal"}, {256, "large"}, {512, "x-large"}, {1024, "xx-large"}};

// Large enough for any thumbnail of the largest size.
constexpr std::uint64_t kMostThumbnailBytes = 16 << 20;

struct GFreeText {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeText>;

// Where the thumbnail of one file at one size lives, and what it must say about the file.
struct ThumbnailPlace {
  std::string folder;
  std::string file;
  std::string uri;
  std::string mtime;  // whole seconds since 1970, in decimal
  std::string size;
  int edge = 0;
};

Result<ThumbnailPlace> place_of(const std::string& path, int edge) {
  const auto info = query_file_info(path, Links::Follow);
  if (!info) return fail("File not found");
  if (info->kind != FileKind::File) return fail("Not a picture: " + path);
  GError* error = nullptr;
  const GText uri(g_filename_to_uri(path.c_str(), nullptr, &error));
  if (!uri) {
    std::string text = error->message;
    g_error_free(error);
    return fail("Cannot name the file for its thumbnail: " + text);
  }
  const auto cache = known_folders::own_temp_dir();
  if (!cache) return fail("Cannot find the cache folder");
  const int cache_edge = thumbnail_edge(edge);
  const char* size_name = kCacheFolders[0].name;
  for (const auto& folder : kCacheFolders) {
    if (folder.edge == cache_edge) size_name = folder.name;
  }
  const GText digest(g_compute_checksum_for_string(G_CHECKSUM_MD5, uri.get(), -1));
  ThumbnailPlace place;
  place.folder = *cache + "/thumbnails/" + size_name;
  place.file = place.folder + "/" + digest.get() + ".png";
  place.uri = uri.get();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(info->modified.time_since_epoch()).count();
  place.mtime = std::to_string(seconds);
  place.size = std::to_string(info->size);
  place.edge = cache_edge;
  return place;
}

// The tEXt chunks of a PNG, by keyword; empty for anything that is not a PNG.
std::map<std::string, std::string> png_texts(std::string_view png) {
  constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  std::map<std::string, std::string> texts;
  if (!png.starts_with(kSignature)) return texts;
  std::size_t at = kSignature.size();
  while (png.size() - at >= 12) {
    const std::uint32_t length = common::get_u32(png.substr(at));
    const std::string_view type = png.substr(at + 4, 4);
    if (length > png.size() - at - 12) break;
    const std::string_view data = png.substr(at + 8, length);
    if (type == "tEXt") {
      const auto nul = data.find('\0');
      if (nul != std::string_view::npos) texts.emplace(data.substr(0, nul), data.substr(nul + 1));
    }
    if (type == "IEND") break;
    at += 12 + length;
  }
  return texts;
}

// A picture in the thumbnail folders is a thumbnail itself: one made of it would be a new
// picture in the folder being shown, and so on without end.
bool is_in_thumbnail_cache(const std::string& path) {
  const auto cache = known_folders::own_temp_dir();
  return cache && path.starts_with(*cache + "/thumbnails/");
}

bool is_current(const ThumbnailPlace& place) {
  const auto png = read_file(place.file, kMostThumbnailBytes);
  if (!png) return false;
  const auto texts = png_texts(*png);
  const auto said = [&](const char* key) {
    const auto found = texts.find(key);
    return found != texts.end() ? found->second : std::string();
  };
  return said("Thumb::URI") == place.uri && said("Thumb::MTime") == place.mtime;
}

}  // namespace

Result<std::string> image_as_png(const std::string& path, int edge) {
  auto picture = posix::load_scaled_picture(path, edge);
  if (!picture) return fail(picture.error());
  gchar* buffer = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!gdk_pixbuf_save_to_buffer(picture->get(), &buffer, &length, "png", &error, nullptr)) {
    std::string text = "Cannot convert the picture: " + std::string(error->message);
    g_error_free(error);
    return fail(text);
  }
  std::string png(buffer, length);
  g_free(buffer);
  return png;
}

int thumbnail_edge(int edge) {
  for (const auto& folder : kCacheFolders) {
    if (edge <= folder.edge) return folder.edge;
  }
  return std::end(kCacheFolders)[-1].edge;
}

std::optional<std::string> cached_thumbnail(const std::string& path, int edge) {
  if (is_in_thumbnail_cache(path)) return path;
  const auto place = place_of(path, edge);
  if (!place || !is_current(*place)) return std::nullopt;
  return place->file;
}

Result<std::string> make_thumbnail(const std::string& path, int edge) {
  if (is_in_thumbnail_cache(path)) return path;
  const auto place = place_of(path, edge);
  if (!place) return fail(place.error());
  auto picture = posix::load_scaled_picture(path, place->edge);
  if (!picture) return fail(picture.error());
  if (g_mkdir_with_parents(place->folder.c_str(), 0700) != 0) {
    return fail("Cannot create the thumbnail folder: " + std::string(g_strerror(errno)));
  }
  // Written beside its place and renamed into it, so that no reader sees half a thumbnail.
  std::string temporary = place->file + ".XXXXXX";
  UniqueFd reserved(g_mkstemp_full(temporary.data(), O_RDWR | O_CLOEXEC, 0600));
  if (!reserved.valid()) return fail("Cannot write the thumbnail: " + std::string(g_strerror(errno)));
  reserved.reset();  // only the name is wanted: the picture is saved by it
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save(picture->get(), temporary.c_str(), "png", &error, "tEXt::Thumb::URI",
                                     place->uri.c_str(), "tEXt::Thumb::MTime", place->mtime.c_str(),
                                     "tEXt::Thumb::Size", place->size.c_str(), "tEXt::Software",
                                     "Zemrath Tovimark", nullptr);
  if (!saved || g_rename(temporary.c_str(), place->file.c_str()) != 0) {
    std::string text = "Cannot write the thumbnail: " + std::string(error != nullptr ? error->message : g_strerror(errno));
    g_clear_error(&error);
    g_unlink(temporary.c_str());
    return fail(text);
  }
  return place->file;
}

}  // namespace platform::pictures
