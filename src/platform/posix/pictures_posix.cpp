// Thumbnails as the freedesktop thumbnail specification keeps them, so that other programs of the
// desktop share them: $XDG_CACHE_HOME/thumbnails/<size>/<MD5 of the file's URI>.png, a PNG
// that carries the file's URI and time (Thumb::URI, Thumb::MTime) to tell when it is stale; a
// picture that could not be read gets an empty one of the same kind in thumbnails/fail/.
#include "platform/pictures.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "common/big_endian.h"
#include "platform/file_info.h"
#include "platform/file_read.h"
#include "platform/known_folders.h"
#include "platform/posix/bounded_decode.h"
#include "platform/posix/scaled_pixbuf.h"
#include "platform/posix/thumbnail_folders.h"

namespace platform::pictures {
namespace {

struct CacheFolder {
  int edge;
  const char* name;
};
constexpr CacheFolder kCacheFolders[] = {{128, "normal"}, {256, "large"}, {512, "x-large"}, {1024, "xx-large"}};

// Large enough for any thumbnail of the largest size.
constexpr std::uint64_t kMostThumbnailBytes = 16 << 20;

constexpr const char* kFailuresFolder = "fail";
constexpr const char* kFailedBefore =
    "Cannot read the picture: it could not be read before, and it has not changed since";

struct GFreeText {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeText>;

// Where the thumbnail of one file at one size lives, and what it must say about the file.
struct ThumbnailPlace {
  std::string cache;        // $XDG_CACHE_HOME
  std::string size_folder;  // "normal", … below its thumbnails folder
  std::string name;         // the MD5 of the URI, ".png"
  std::string file;         // the whole path of the thumbnail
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
  place.cache = *cache;
  place.size_folder = size_name;
  place.name = std::string(digest.get()) + ".png";
  place.file = place.cache + "/thumbnails/" + place.size_folder + "/" + place.name;
  place.uri = uri.get();
  const auto seconds = info->modified.seconds.time_since_epoch().count();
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

// True when the PNG file `file` was made of the picture as it is now.
bool describes(const std::string& file, const ThumbnailPlace& place) {
  const auto png = posix::read_thumbnail_file(file, kMostThumbnailBytes);
  if (!png) return false;
  const auto texts = png_texts(*png);
  const auto said = [&](const char* key) {
    const auto found = texts.find(key);
    return found != texts.end() ? found->second : std::string();
  };
  return said("Thumb::URI") == place.uri && said("Thumb::MTime") == place.mtime;
}

// The standard gives each program a folder of its failures, named after it and its version;
// whether a picture can be read is the decoder's to say, so a newer one tries again.
std::string own_failures_folder() { return std::string("zemrath-tovimark-gdk-pixbuf-") + gdk_pixbuf_version; }

// True when this program or another of the desktop recorded that it could not make a thumbnail
// of the picture as it is now.
bool failure_recorded(const ThumbnailPlace& place) {
  // Read only once it is known to be the user's alone, as every folder of the cache.
  if (!posix::open_thumbnail_folder(place.cache, {kFailuresFolder})) return false;
  const std::string folder = place.cache + "/thumbnails/" + kFailuresFolder;
  GDir* programs = g_dir_open(folder.c_str(), 0, nullptr);
  if (programs == nullptr) return false;
  bool recorded = false;
  while (const char* program = recorded ? nullptr : g_dir_read_name(programs)) {
    recorded = describes(folder + "/" + program + "/" + place.name, place);
  }
  g_dir_close(programs);
  return recorded;
}

// The PNG bytes of `picture` with the tEXt chunks `texts` (keyword, text); fails with
// `failing` and GdkPixbuf's reason.
Result<std::string> png_of(GdkPixbuf* picture, const std::vector<std::pair<std::string, std::string>>& texts,
                           const std::string& failing) {
  // GdkPixbuf takes the options as two lists of writable texts, each ending in null.
  std::vector<std::string> keys, values;
  for (const auto& [keyword, text] : texts) {
    keys.push_back("tEXt::" + keyword);
    values.push_back(text);
  }
  std::vector<char*> key_list, value_list;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    key_list.push_back(keys[i].data());
    value_list.push_back(values[i].data());
  }
  key_list.push_back(nullptr);
  value_list.push_back(nullptr);
  gchar* buffer = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!gdk_pixbuf_save_to_bufferv(picture, &buffer, &length, "png", key_list.data(), value_list.data(), &error)) {
    std::string text = failing + error->message;
    g_error_free(error);
    return fail(text);
  }
  std::string png(buffer, length);
  g_free(buffer);
  return png;
}

// The thumbnail's PNG, with what the standard has it say about the file.
Result<std::string> thumbnail_png(GdkPixbuf* picture, const ThumbnailPlace& place) {
  return png_of(picture,
                {{"Thumb::URI", place.uri},
                 {"Thumb::MTime", place.mtime},
                 {"Thumb::Size", place.size},
                 {"Software", "Zemrath Tovimark"}},
                "Cannot write the thumbnail: ");
}

// Writes `png` as `name` in `folder`: beside its place and renamed into it, so that no reader
// sees half a thumbnail, and only through the file it created.
Result<void> store(confined_folder::Folder& folder, const std::string& name, const std::string& png) {
  auto pending = folder.create_file({name});
  if (!pending) return fail(pending.error().within("Cannot write the thumbnail: "));
  if (!*pending) return fail("Cannot write the thumbnail: something else has its name");
  if (auto written = (*pending)->write(png.data(), png.size()); !written)
    return fail(written.error().within("Cannot write the thumbnail: "));
  if (auto placed = (*pending)->commit(); !placed) return fail(placed.error().within("Cannot write the thumbnail: "));
  return {};
}

// Notes, as the standard does, that the picture as it is now could not be made small: an empty
// picture that names it in the program's folder of failures.
void record_failure(const ThumbnailPlace& place) {
  auto folder = posix::open_thumbnail_folder(place.cache, {kFailuresFolder, own_failures_folder()});
  const posix::Pixbuf empty(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 1, 1));
  if (!folder || !empty) return;
  gdk_pixbuf_fill(empty.get(), 0);
  // Unrecorded, the picture is only tried again next time.
  if (const auto png = thumbnail_png(empty.get(), place)) (void)store(*folder, place.name, *png);
}

// A thumbnail's decode, and whether its failure is the picture's own doing.
struct Decoded {
  Result<posix::Pixbuf> picture;
  bool picture_at_fault = false;
};

}  // namespace

Result<std::optional<std::string>> image_as_png(const std::string& path, int edge, Reduce when,
                                                const DecodeBounds& bounds) {
  auto answer = posix::decode_within<Result<std::optional<std::string>>>(
      path, bounds.most_time, [path, edge, when, bounds]() -> Result<std::optional<std::string>> {
        const auto file = open_regular_file(path);
        // Without a size, whatever shows it finds out for itself whether it can.
        if (!file && when == Reduce::WhenTooLarge) return std::nullopt;
        if (!file) return fail(file.error().within("Cannot read the picture: "));
        auto picture = posix::decode_for_showing(file->get(), edge, when, bounds);
        if (!picture) return fail(picture.error());
        if (!*picture) return std::nullopt;
        return png_of(picture->value().get(), {}, "Cannot convert the picture: ");
      });
  if (!answer) return fail(posix::unfinished_text(answer.error(), bounds.most_time));
  return std::move(*answer);
}

int thumbnail_edge(int edge) {
  for (const auto& folder : kCacheFolders) {
    if (edge <= folder.edge) return folder.edge;
  }
  return std::end(kCacheFolders)[-1].edge;
}

Result<std::optional<std::string>> cached_thumbnail(const std::string& path, int edge) {
  if (is_in_thumbnail_cache(path)) return path;
  const auto place = place_of(path, edge);
  if (!place) return fail(place.error());
  if (auto folder = posix::open_thumbnail_folder(place->cache, {place->size_folder}); !folder)
    return fail(folder.error());
  if (describes(place->file, *place)) return place->file;
  if (failure_recorded(*place)) return fail(kFailedBefore);
  return std::nullopt;
}

Result<std::string> make_thumbnail(const std::string& path, int edge, const DecodeBounds& bounds) {
  if (is_in_thumbnail_cache(path)) return path;
  const auto place = place_of(path, edge);
  if (!place) return fail(place.error());
  // Before the picture is decoded: a cache that cannot be written is not worth the work.
  auto folder = posix::open_thumbnail_folder(place->cache, {place->size_folder});
  if (!folder) return fail(folder.error());
  auto decoded = posix::decode_within<Decoded>(path, bounds.most_time, [path, edge = place->edge, bounds] {
    const auto file = open_regular_file(path);
    if (!file) return Decoded{fail(file.error().within("Cannot read the picture: ")), false};
    auto picture = posix::decode_scaled_picture(file->get(), edge, bounds);
    // A read that failed is the disk's doing, not the picture's.
    const bool picture_at_fault = !picture && !std::ferror(file->get());
    return Decoded{std::move(picture), picture_at_fault};
  });
  if (!decoded) {
    // Refused only for the others still at work: tried again later.
    if (decoded.error() != posix::Unfinished::Busy) record_failure(*place);
    return fail(posix::unfinished_text(decoded.error(), bounds.most_time));
  }
  auto& picture = decoded->picture;
  if (!picture) {
    if (decoded->picture_at_fault) record_failure(*place);
    return fail(picture.error());
  }
  const auto png = thumbnail_png(picture->get(), *place);
  if (!png) return fail(png.error());
  if (auto stored = store(*folder, place->name, *png); !stored) return fail(stored.error());
  return place->file;
}

}  // namespace platform::pictures
