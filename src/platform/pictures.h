// Image files made small: decoded at the size they are shown (GdkPixbuf here, never the whole
// picture in memory for a JPEG) and kept in the user's thumbnail cache (the freedesktop
// thumbnail folders). The Windows build has no image library of its own: there every call fails
// with a text that says so.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "common/result.h"

namespace platform::pictures {

// What decoding one picture may cost. Its size is read from its header first: a decode that would
// hold more than `most_pixels` at once is not begun (256 MiB as RGBA, the allocation limit Qt's
// image reader keeps by default); most decoders hold the whole picture, a JPEG only an eighth of
// it when shown small, a drawing only the size it is shown. A decoder still at work after
// `most_time` is abandoned: the caller is answered then, the decoder left to end alone, and the
// file, while it is unchanged, is not decoded again until the program restarts.
struct DecodeBounds {
  std::uint64_t most_pixels = std::uint64_t{1} << 26;
  std::chrono::milliseconds most_time{10'000};
};

// When a picture is made small: always, or only when whatever shows it as it is would decode more
// pixels than a whole decode may hold (a drawing never does).
enum class Reduce { Always, WhenTooLarge };

// The PNG bytes of the picture at `path` fitted into `edge` by `edge` pixels (never enlarged),
// turned as its orientation tag says; with Reduce::WhenTooLarge none when it may be shown as it
// is, or its size cannot be read. Fails with the reason it cannot be read as a picture, or the bound it would go
// past. Its header is read and the picture decoded within `bounds.most_time` altogether.
Result<std::optional<std::string>> image_as_png(const std::string& path, int edge, Reduce when,
                                                const DecodeBounds& bounds = {});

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
// the cache written; a picture that cannot be decoded within `bounds` is recorded in the cache as
// such, so that `cached_thumbnail` fails at once until the file changes. Refuses, without a
// record, while a few decodes that went past their time still run.
Result<std::string> make_thumbnail(const std::string& path, int edge, const DecodeBounds& bounds = {});

}  // namespace platform::pictures
