// What installer.cpp asks of each system for an InstallerFile; the rules around these calls
// (which path, which refusal, nothing started unchecked) are installer.cpp's, the same for both.
#pragma once

#include <string>

#include "common/result.h"
#include "platform/installer.h"

namespace platform::installer::native {

// True when `path` is absolute in this system's form.
bool is_absolute(const std::string& path);
// The file that starting `path` runs (Windows: a program named without ".exe" is the one with
// it, where that exists).
std::string file_to_run(const std::string& path);
// Opens `file` for the check and the start, without waiting for a writer where it is a pipe;
// fails with the system's text.
Result<InstallerFile::HandlePtr> hold(const std::string& file);
// True when what `handle` holds is a file, not a folder, a pipe or a device.
bool is_file(const InstallerFile::Handle& handle);
// The held file's size in bytes now.
std::uint64_t size_of(const InstallerFile::Handle& handle);
// Checks that the held `file` is signed by `publisher` as installer.h describes for this
// system, holding no more than `max_size` of its bytes (installer.h's too_large otherwise).
Result<void> check_publisher(InstallerFile::Handle& handle, const std::string& file, const std::string& publisher,
                             std::uint64_t max_size);
// Starts what was checked, as installer.h describes.
Result<void> run(const InstallerFile::Handle& handle, const std::string& file);
// Ends the process at once with `code`.
[[noreturn]] void end_process(int code);

}  // namespace platform::installer::native
