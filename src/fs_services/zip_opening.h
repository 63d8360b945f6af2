// Opening a zip archive for reading, as other readers open it: an entry whose name the archive
// marks as UTF-8 but which is not (as bsdtar writes non-UTF-8 names) is read as its bytes.
#pragma once

#include <zip.h>

#include <memory>
#include <string>

#include "common/result.h"

namespace fs_services {

struct ZipArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipArchiveCloser>;

// The archive at `path`, read through the very file that was checked to be one (a pipe under
// its name would hold the archive library's own open for good). Fails with the zip library's
// text.
Result<ZipArchive> open_zip_for_reading(const std::string& path);

}  // namespace fs_services
