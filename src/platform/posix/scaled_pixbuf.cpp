#include "platform/posix/scaled_pixbuf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "common/system_error.h"
#include "platform/file_read.h"
#include "platform/posix/bounded_decode.h"

namespace platform::posix {
namespace {

struct LoaderUnref {
  void operator()(GdkPixbufLoader* loader) const {
    // A loader must be closed before it goes; a second close only reports an error.
    gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
  }
};
using Loader = std::unique_ptr<GdkPixbufLoader, LoaderUnref>;

// Small pieces, so that a decoder that works long on what it is given is checked on often.
constexpr std::size_t kChunk = 4096;

struct Size {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t pixels() const { return width * height; }
};

// `size` fitted into `edge` by `edge`, never enlarged.
Size fitted(Size size, int edge) {
  const std::uint64_t longest = std::max(size.width, size.height);
  if (longest <= static_cast<std::uint64_t>(edge)) return size;
  const double scale = static_cast<double>(edge) / static_cast<double>(longest);
  const auto side = [&](std::uint64_t length) {
    return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::llround(static_cast<double>(length) * scale)));
  };
  return {side(size.width), side(size.height)};
}

std::uint64_t divided_up(std::uint64_t length, std::uint64_t by) { return (length + by - 1) / by; }

// The pixels the loader of `format` holds to give a picture of `size` at `shown`: libjpeg
// decodes at a half, a quarter or an eighth while that is no smaller than asked for, a drawing
// is drawn at the size asked for, everything else is decoded whole and then scaled.
std::uint64_t pixels_held(GdkPixbufFormat* format, Size size, Size shown) {
  if (format == nullptr) return size.pixels();
  if (gdk_pixbuf_format_is_scalable(format)) return shown.pixels();
  gchar* name = gdk_pixbuf_format_get_name(format);
  const bool jpeg = name != nullptr && std::string_view(name) == "jpeg";
  g_free(name);
  if (jpeg) {
    std::uint64_t reduced = 1;
    for (std::uint64_t by = 2; by <= 8; by *= 2) {
      if (divided_up(size.width, by) < shown.width || divided_up(size.height, by) < shown.height) break;
      reduced = by;
    }
    return divided_up(size.width, reduced) * divided_up(size.height, reduced);
  }
  return size.pixels();
}

// The QuickTime image loader decodes the picture it wraps at the size that picture claims,
// whatever size it is told: no budget holds it, so it is never used.
void disable_unbounded_loaders() {
  static const bool disabled = [] {
    GSList* formats = gdk_pixbuf_get_formats();
    for (GSList* at = formats; at != nullptr; at = at->next) {
      auto* format = static_cast<GdkPixbufFormat*>(at->data);
      gchar* name = gdk_pixbuf_format_get_name(format);
      if (name != nullptr && std::string_view(name) == "qtif") gdk_pixbuf_format_set_disabled(format, TRUE);
      g_free(name);
    }
    g_slist_free(formats);
    return true;
  }();
  (void)disabled;
}

// What the loader's size callback learns and decides.
struct Decoding {
  int edge = 0;
  std::uint64_t most_pixels = 0;
  pictures::Reduce when = pictures::Reduce::Always;
  std::optional<Size> refused;  // the size of a picture too large to decode
  bool sized = false;           // its size was told
  bool as_it_is = false;        // it may be shown as it is: not decoded further
};

// A size of zero makes every loader stop before it allocates the picture.
void stop_loading(GdkPixbufLoader* loader) { gdk_pixbuf_loader_set_size(loader, 0, 0); }

void fit_into_edge(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto& decoding = *static_cast<Decoding*>(data);
  const Size size{static_cast<std::uint64_t>(std::max(width, 0)), static_cast<std::uint64_t>(std::max(height, 0))};
  decoding.sized = true;
  GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
  const bool drawing = format != nullptr && gdk_pixbuf_format_is_scalable(format);
  if (decoding.when == pictures::Reduce::WhenTooLarge && (drawing || size.pixels() <= decoding.most_pixels)) {
    decoding.as_it_is = true;
    stop_loading(loader);
    return;
  }
  const Size shown = fitted(size, decoding.edge);
  if (pixels_held(format, size, shown) > decoding.most_pixels) {
    decoding.refused = size;
    stop_loading(loader);
    return;
  }
  if (shown.width != size.width || shown.height != size.height)
    gdk_pixbuf_loader_set_size(loader, static_cast<int>(shown.width), static_cast<int>(shown.height));
}

std::string failure(GError* error) {
  std::string text = "Cannot read the picture: " + std::string(error != nullptr ? error->message : "unknown error");
  g_clear_error(&error);
  return text;
}

// Why the loader failed: the size it was stopped at, or its own reason.
std::string failure(const Decoding& decoding, GError* error) {
  if (!decoding.refused) return failure(error);
  g_clear_error(&error);
  return "Cannot read the picture: at " + std::to_string(decoding.refused->width) + " × " +
         std::to_string(decoding.refused->height) + " pixels it is too large to decode";
}

}  // namespace

Result<std::optional<Pixbuf>> decode_for_showing(std::FILE* file, int edge, pictures::Reduce when,
                                                 const pictures::DecodeBounds& bounds) {
  const auto deadline = std::chrono::steady_clock::now() + bounds.most_time;
  Decoding decoding{edge, bounds.most_pixels, when, std::nullopt, false, false};
  disable_unbounded_loaders();
  const Loader loader(gdk_pixbuf_loader_new());
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(fit_into_edge), &decoding);
  GError* error = nullptr;
  // Its loader stopped at a size that lets it be shown as it is, or failed before any size was
  // told: whatever shows it finds out for itself whether it can. The failure says nothing then.
  const auto left_as_it_is = [&](bool failed) {
    return decoding.as_it_is || (failed && when == pictures::Reduce::WhenTooLarge && !decoding.sized);
  };
  const auto as_it_is = [&]() -> Result<std::optional<Pixbuf>> {
    g_clear_error(&error);
    return std::nullopt;
  };
  // Fed in pieces: only the decoded (reduced) picture is ever held, not the file.
  guchar chunk[kChunk];
  while (const std::size_t count = std::fread(chunk, 1, kChunk, file)) {
    // A loader that goes on past the size it was stopped at gives nothing that is used.
    const bool written = gdk_pixbuf_loader_write(loader.get(), chunk, count, &error);
    if (left_as_it_is(!written)) return as_it_is();
    if (!written || decoding.refused) return fail(failure(decoding, error));
    if (std::chrono::steady_clock::now() >= deadline)
      return fail(unfinished_text(Unfinished::TooSlow, bounds.most_time));
  }
  if (std::ferror(file)) return fail("Cannot read the picture: " + common::last_system_error_text());
  // A short file is only handed to its decoder here.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), &error);
  if (left_as_it_is(!closed)) return as_it_is();
  if (!closed || decoding.refused) return fail(failure(decoding, error));
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (decoded == nullptr) return fail("Cannot read the picture: it holds no image");
  return Pixbuf(gdk_pixbuf_apply_embedded_orientation(decoded));
}

Result<Pixbuf> decode_scaled_picture(std::FILE* file, int edge, const pictures::DecodeBounds& bounds) {
  auto picture = decode_for_showing(file, edge, pictures::Reduce::Always, bounds);
  if (!picture) return fail(picture.error());
  return std::move(**picture);
}

}  // namespace platform::posix
