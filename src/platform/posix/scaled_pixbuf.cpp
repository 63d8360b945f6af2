#include "platform/posix/scaled_pixbuf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "common/system_error.h"
#include "platform/file_read.h"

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

// What the loader's size callback learns and decides.
struct Decoding {
  int edge = 0;
  std::uint64_t most_pixels = 0;
  std::optional<Size> refused;  // the size of a picture too large to decode
};

// A size of zero makes every loader stop before it allocates the picture.
void stop_loading(GdkPixbufLoader* loader) { gdk_pixbuf_loader_set_size(loader, 0, 0); }

void fit_into_edge(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto& decoding = *static_cast<Decoding*>(data);
  const Size size{static_cast<std::uint64_t>(std::max(width, 0)), static_cast<std::uint64_t>(std::max(height, 0))};
  const Size shown = fitted(size, decoding.edge);
  if (pixels_held(gdk_pixbuf_loader_get_format(loader), size, shown) > decoding.most_pixels) {
    decoding.refused = size;
    stop_loading(loader);
    return;
  }
  if (shown.width != size.width || shown.height != size.height)
    gdk_pixbuf_loader_set_size(loader, static_cast<int>(shown.width), static_cast<int>(shown.height));
}

// What a picture's header says, read by a loader that stops there.
struct Header {
  std::optional<Size> size;
  bool drawing = false;
};

void note_header(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto& header = *static_cast<Header*>(data);
  GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
  header.drawing = format != nullptr && gdk_pixbuf_format_is_scalable(format);
  header.size = Size{static_cast<std::uint64_t>(std::max(width, 0)), static_cast<std::uint64_t>(std::max(height, 0))};
  stop_loading(loader);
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

std::string too_slow(std::chrono::milliseconds most_time) {
  return "Cannot read the picture: its decoding took longer than " + std::to_string(most_time.count()) + " ms";
}

}  // namespace

Result<Pixbuf> load_scaled_picture(const std::string& path, int edge, const pictures::DecodeBounds& bounds) {
  const auto file = open_regular_file(path);
  if (!file) return fail(file.error().within("Cannot read the picture: "));
  return decode_scaled_picture(file->get(), edge, bounds);
}

Result<Pixbuf> decode_scaled_picture(std::FILE* file, int edge, const pictures::DecodeBounds& bounds) {
  const auto deadline = std::chrono::steady_clock::now() + bounds.most_time;
  Decoding decoding{edge, bounds.most_pixels, std::nullopt};
  const Loader loader(gdk_pixbuf_loader_new());
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(fit_into_edge), &decoding);
  GError* error = nullptr;
  // Fed in pieces: only the decoded (reduced) picture is ever held, not the file.
  guchar chunk[kChunk];
  while (const std::size_t count = std::fread(chunk, 1, kChunk, file)) {
    // A loader that goes on past the size it was stopped at gives nothing that is used.
    const bool written = gdk_pixbuf_loader_write(loader.get(), chunk, count, &error);
    if (!written || decoding.refused) return fail(failure(decoding, error));
    if (std::chrono::steady_clock::now() >= deadline) return fail(too_slow(bounds.most_time));
  }
  if (std::ferror(file)) return fail("Cannot read the picture: " + common::last_system_error_text());
  // A short file is only handed to its decoder here.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), &error);
  if (!closed || decoding.refused) return fail(failure(decoding, error));
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (decoded == nullptr) return fail("Cannot read the picture: it holds no image");
  return Pixbuf(gdk_pixbuf_apply_embedded_orientation(decoded));
}

bool header_exceeds(std::FILE* file, std::uint64_t most_pixels) {
  Header header;
  const Loader loader(gdk_pixbuf_loader_new());
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(note_header), &header);
  guchar chunk[kChunk];
  while (!header.size) {
    const std::size_t count = std::fread(chunk, 1, kChunk, file);
    if (count == 0 || !gdk_pixbuf_loader_write(loader.get(), chunk, count, nullptr)) break;
  }
  // A short file is only handed to its decoder here.
  if (!header.size) gdk_pixbuf_loader_close(loader.get(), nullptr);
  return header.size && !header.drawing && header.size->pixels() > most_pixels;
}

}  // namespace platform::posix
