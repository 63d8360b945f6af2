// A GInputStream over one run of bytes of an open file: a large video is streamed in pieces as
// the web view reads, never held in memory.
#pragma once

#include <gio/gio.h>

#include <cstdint>

#include "platform/posix/posix_fd.h"

namespace shell::gtk {

// A new stream (full reference) reading `length` bytes of `file` from `offset`; it owns `file` and
// closes it with the stream. A file that ends before the slice does fails the read that meets
// the end, so that a shortened answer is never taken for a whole one.
GInputStream* file_slice_stream_new(platform::UniqueFd file, std::uint64_t offset, std::uint64_t length);

}  // namespace shell::gtk
