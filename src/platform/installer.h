// The system's installer service (Windows Installer; this desktop installs nothing system-wide,
// so it has none to offer), the start of a downloaded installer, and the program's own end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/result.h"

namespace platform::installer {

// The detached signature beside an installer (Ed25519) that the check reads on this desktop.
inline constexpr std::size_t kDetachedSignatureSize = 64;

// The refusals of an installer that fails its check.
inline constexpr const char* kBadSignature = "The installer's signature is missing or invalid";
inline constexpr const char* kNotByPublisher = "The installer is not signed by the configured publisher";

// The refusal of an installer larger than `max_size` bytes.
std::string too_large(std::uint64_t max_size);

// Starts the installer service from the system's own folder with `arguments`, inheriting no
// handle, and does not wait for it; "program not found" where there is none.
Result<void> start_installer_service(const std::vector<std::string>& arguments);

// A downloaded installer opened once: the start runs the very bytes that the signature check
// read, whatever happens to the file or its path in between.
class InstallerFile {
 public:
  // Opens the file at the absolute `path`, without waiting on a pipe or device; fails with the
  // system's text, for a relative path, for anything but a file, and for a file larger than
  // `max_size` bytes. Windows: nobody can change, rename or remove it while it is open, and a
  // program's path without ".exe" means the file with ".exe" appended where that exists, as its
  // start would. Here: the check reads a sealed copy of it in memory, which nobody can change
  // and which never holds more than `max_size` bytes, and the start runs that copy (a script's
  // interpreter reads it as /dev/fd/N).
  static Result<InstallerFile> open(const std::string& path, std::uint64_t max_size);
  InstallerFile(InstallerFile&&) noexcept;
  InstallerFile& operator=(InstallerFile&&) noexcept;
  ~InstallerFile();

  const std::string& path() const { return path_; }
  // Fails, with a text saying why, unless the file carries a valid signature of `publisher`.
  // Windows: a trusted Authenticode signature whose signer's certificate has `publisher` as its
  // simple display name. Here: a detached signature beside the file (".sig") made with the
  // publisher's Ed25519 key, `publisher` being its public key (base64 of its 32 bytes, or PEM).
  Result<void> verify_publisher(const std::string& publisher);
  // Starts the opened file, once verified, with no arguments, inheriting no handle (a script
  // but its own text), and does not wait for it.
  Result<void> start() const;

  // The system's hold on the file, defined with the rest of its half (installer_system.h).
  struct Handle;
  struct HandleRelease {
    void operator()(Handle* handle) const noexcept;
  };
  using HandlePtr = std::unique_ptr<Handle, HandleRelease>;

 private:
  InstallerFile(std::string path, HandlePtr handle, std::uint64_t max_size);
  std::string path_;
  HandlePtr handle_;
  std::uint64_t max_size_;
  bool verified_ = false;
};

// Flushes standard output and ends the process at once with `code`: no window closes first.
[[noreturn]] void exit_process(int code);

}  // namespace platform::installer
