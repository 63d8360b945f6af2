// Decoding a picture at the size it is shown: GdkPixbuf's loader is told the size before it
// decodes, so a JPEG is decoded already reduced and never whole. Its size is known then too, so
// a picture too large to decode is refused before any of it is.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "common/result.h"
#include "platform/pictures.h"

namespace platform::posix {

struct PixbufUnref {
  void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufUnref>;

// The picture read from `file` to its end, fitted into `edge` by `edge` pixels (never enlarged),
// turned as its orientation tag says. Fails with the loader's reason, or the bound it would go
// past. After a failure, the stream's error flag tells a failed read from a picture that cannot
// be decoded.
Result<Pixbuf> decode_scaled_picture(std::FILE* file, int edge, const pictures::DecodeBounds& bounds);

// The same, or none when `when` lets it be shown as it is: decoded no further than its size.
Result<std::optional<Pixbuf>> decode_for_showing(std::FILE* file, int edge, pictures::Reduce when,
                                                 const pictures::DecodeBounds& bounds);

}  // namespace platform::posix
