// Folders opened by handle, with or without following a link at their own entry: what the
// listing and the confined writes hold while they work below a folder.
#pragma once

#include <windows.h>

#include <string>
#include <tl/expected.hpp>

#include "platform/win32/unique_handle.h"

namespace platform::win32 {

struct FolderHandle {
  UniqueHandle handle;
  DWORD volume = 0;  // the volume's serial number
};

// Opens the folder `path` (long form) for listing with the sharing `share`. With `own_entry`
// a link there is not followed. Fails with the Win32 code: ERROR_CANT_RESOLVE_FILENAME for a
// link not followed, ERROR_DIRECTORY for something other than a folder.
tl::expected<FolderHandle, DWORD> open_folder(const std::wstring& path, bool own_entry, DWORD share);

}  // namespace platform::win32
