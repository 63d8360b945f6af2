/*
 * Takes a downloaded installer from opening to launch, leaving the system-specific work to the
 * `native` functions. `open` yields an object that owns the handle, `verify_publisher` checks
 * through that handle and records success in `verified_`, and `start` refuses to run until that
 * flag is set. Calls therefore go in that order.
 */
#include "platform/installer.h"

#include <cstdio>

#include "platform/installer_system.h"

namespace platform::installer {

InstallerFile::InstallerFile(std::string path, HandlePtr handle, std::uint64_t max_size)
    : path_(std::move(path)), handle_(std::move(handle)), max_size_(max_size) {}
InstallerFile::InstallerFile(InstallerFile&&) noexcept = default;
InstallerFile& InstallerFile::operator=(InstallerFile&&) noexcept = default;
InstallerFile::~InstallerFile() = default;

Result<InstallerFile> InstallerFile::open(const std::string& path, std::uint64_t max_size) {
  if (!native::is_absolute(path)) return fail("The installer's path is not absolute: " + path);
  const std::string file = native::file_to_run(path);
  auto handle = native::hold(file);
  if (!handle) return fail(handle.error());
  if (!native::is_file(**handle)) return fail("The installer is not a file: " + file);
  // A file of exactly `max_size` bytes is accepted; the limit is also kept for `check_publisher`,
  // which applies it again while reading.
  if (native::size_of(**handle) > max_size) return fail(too_large(max_size));
  return InstallerFile(file, std::move(*handle), max_size);
}

std::string too_large(std::uint64_t max_size) {
  return "The installer is larger than the limit of " + std::to_string(max_size) + " bytes";
}

Result<void> InstallerFile::verify_publisher(const std::string& publisher) {
  // Cleared first, so a repeated check that fails also withdraws an earlier success.
  verified_ = false;
  if (publisher.empty()) return fail(kNotByPublisher);
  if (auto checked = native::check_publisher(*handle_, path_, publisher, max_size_); !checked) return checked;
  verified_ = true;
  return {};
}

Result<void> InstallerFile::start() const {
  if (!verified_) return fail(kBadSignature);
  return native::run(*handle_, path_);
}

void exit_process(int code) {
  // Done first because `end_process` stops at once and buffered output could be lost.
  std::fflush(stdout);
  native::end_process(code);
}

}  // namespace platform::installer
