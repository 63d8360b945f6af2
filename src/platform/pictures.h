// Image files made small: decoded at the size they are shown (GdkPixbuf here, never the whole
// picture in memory for a JPEG) and kept in the user's thumbnail cache (the freedesktop
// thumbnail folders). The Windows build has no image library of its own: there every call fails
// with a text that says so.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"

namespace platform::pictures {

// The PNG bytes of the picture at `path` fitted into `edge` by `edge` pixels (never enlarged),
// turned as its orientation tag says. Fails with the reason it cannot be read as a picture.
Result<std::string> image_as_png(const std::string& path, int edge);

// The cache's edge for a picture shown `edge` pixels wide: the least that is at least as large,
// else the largest the cache keeps.
int thumbnail_edge(int edge);

// The cached thumbnail (a PNG file) of the picture at `path` for `thumbnail_edge(edge)`, when
// one was made of the picture as it is now (same file time); a thumbnail in the cache is its
// own. None when the cache has none; fails when it records that no thumbnail could be made of
// the picture as it is now (this program or another of the desktop failed to read it), or when
// its folders are not the user's alone, with the reason. Reads no picture.
Result<std::optional<std::string>> cached_thumbnail(const std::string& path, int edge);

// Makes that thumbnail, stores it in the cache (readable by the user only, written only through
// the file it made) and answers its path. Fails with the reason the picture cannot be read, or
// the cache written; a picture that cannot be decoded is recorded in the cache as such, so that
// `cached_thumbnail` fails at once until the file changes.
Result<std::string> make_thumbnail(const std::string& path, int edge);

}  // namespace platform::pictures
