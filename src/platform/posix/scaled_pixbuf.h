// Decoding a picture at the size it is shown: GdkPixbuf's loader is told the size before it
// decodes, so a JPEG is decoded already reduced and never whole.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <memory>
#include <string>

#include "common/result.h"

namespace platform::posix {

struct PixbufUnref {
  void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufUnref>;

// The picture at `path` fitted into `edge` by `edge` pixels (never enlarged), turned as its
// orientation tag says. Fails with the loader's reason.
Result<Pixbuf> load_scaled_picture(const std::string& path, int edge);

// The same of the picture read from `file` to its end. After a failure, the stream's error
// flag tells a failed read from a picture that cannot be decoded.
Result<Pixbuf> decode_scaled_picture(std::FILE* file, int edge);

}  // namespace platform::posix
