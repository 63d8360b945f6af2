/*
 * Defines a GObject stream type that reads one slice of a file. `file_slice_stream_new` fills in
 * the descriptor and the range, each read advances `offset` and shrinks `remaining` by the same
 * amount, and closing gives up the descriptor. GObject allocates the instance without running C++
 * constructors or destructors, so the descriptor member is built and destroyed by hand.
 */
#include "shell/gtk/file_slice_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

namespace {

struct FileSliceStream {
  // Must stay first, because GObject uses a pointer to the instance as a pointer to its parent.
  GInputStream parent;
  platform::UniqueFd file;  // built in place by the instance init, destroyed by finalize
  guint64 offset;           // where the next read starts
  guint64 remaining;        // bytes of the slice not read yet
};

struct FileSliceStreamClass {
  GInputStreamClass parent_class;
};

}  // namespace

G_DEFINE_TYPE(FileSliceStream, file_slice_stream, G_TYPE_INPUT_STREAM)

namespace {

FileSliceStream* slice_of(gpointer stream) {
  return G_TYPE_CHECK_INSTANCE_CAST(stream, file_slice_stream_get_type(), FileSliceStream);
}

// Runs on a GIO worker thread: the stream has no asynchronous reads of its own.
gssize read_slice(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
  FileSliceStream* slice = slice_of(stream);
  // With 10 bytes left and a 4096-byte buffer this is 10. At 0 the read returns 0, which GIO takes
  // as the end of the stream.
  const gsize wanted = static_cast<gsize>(std::min<guint64>(count, slice->remaining));
  if (wanted == 0) return 0;
  ssize_t got = 0;
  do {
    got = ::pread(slice->file.get(), buffer, wanted, static_cast<off_t>(slice->offset));
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    // Saved first, since the calls that build the error may change `errno`.
    const int code = errno;
    g_set_error_literal(error, G_IO_ERROR, g_io_error_from_errno(code), g_strerror(code));
    return -1;
  }
  if (got == 0) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "the file ended before the requested bytes");
    return -1;
  }
  // A short read is fine: from offset 100 with 50 left, getting 20 leaves offset 120 with 30 left.
  slice->offset += static_cast<guint64>(got);
  slice->remaining -= static_cast<guint64>(got);
  return got;
}

gboolean close_slice(GInputStream* stream, GCancellable*, GError**) {
  slice_of(stream)->file.reset();
  return TRUE;
}

}  // namespace

static void file_slice_stream_finalize(GObject* object) {
  slice_of(object)->file.~UniqueFd();
  G_OBJECT_CLASS(file_slice_stream_parent_class)->finalize(object);
}

static void file_slice_stream_class_init(FileSliceStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = file_slice_stream_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = read_slice;
  G_INPUT_STREAM_CLASS(klass)->close_fn = close_slice;
}

static void file_slice_stream_init(FileSliceStream* slice) {
  // The move assignment in `file_slice_stream_new` needs a constructed object to assign to, and
  // raw instance memory is not one.
  new (&slice->file) platform::UniqueFd();
  slice->offset = 0;
  slice->remaining = 0;
}

namespace shell::gtk {

GInputStream* file_slice_stream_new(platform::UniqueFd file, std::uint64_t offset, std::uint64_t length) {
  auto* slice = static_cast<FileSliceStream*>(g_object_new(file_slice_stream_get_type(), nullptr));
  slice->file = std::move(file);
  slice->offset = offset;
  slice->remaining = length;
  return G_INPUT_STREAM(slice);
}

}  // namespace shell::gtk
