#include "platform/posix/scaled_pixbuf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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

void fit_into_edge(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  const int edge = *static_cast<const int*>(data);
  const int longest = std::max(width, height);
  if (longest <= edge) return;
  const double scale = static_cast<double>(edge) / longest;
  gdk_pixbuf_loader_set_size(loader, std::max(1, static_cast<int>(std::lround(width * scale))),
                             std::max(1, static_cast<int>(std::lround(height * scale))));
}

std::string failure(GError* error) {
  std::string text = "Cannot read the picture: " + std::string(error != nullptr ? error->message : "unknown error");
  g_clear_error(&error);
  return text;
}

}  // namespace

Result<Pixbuf> load_scaled_picture(const std::string& path, int edge) {
  const auto file = open_regular_file(path);
  if (!file) return fail(file.error().within("Cannot read the picture: "));
  return decode_scaled_picture(file->get(), edge);
}

Result<Pixbuf> decode_scaled_picture(std::FILE* file, int edge) {
  const std::unique_ptr<GdkPixbufLoader, LoaderUnref> loader(gdk_pixbuf_loader_new());
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(fit_into_edge), &edge);
  GError* error = nullptr;
  // Fed in pieces: only the decoded (reduced) picture is ever held, not the file.
  constexpr std::size_t kChunk = 1 << 16;
  std::unique_ptr<guchar[]> chunk(new guchar[kChunk]);
  while (const std::size_t count = std::fread(chunk.get(), 1, kChunk, file)) {
    if (!gdk_pixbuf_loader_write(loader.get(), chunk.get(), count, &error)) return fail(failure(error));
  }
  if (std::ferror(file)) return fail("Cannot read the picture: " + common::last_system_error_text());
  if (!gdk_pixbuf_loader_close(loader.get(), &error)) return fail(failure(error));
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (decoded == nullptr) return fail("Cannot read the picture: it holds no image");
  return Pixbuf(gdk_pixbuf_apply_embedded_orientation(decoded));
}

}  // namespace platform::posix
