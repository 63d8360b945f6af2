// The system's record of installed programs and its installer service (Windows Installer; on
// this desktop nothing is installed system-wide, so neither has anything to offer), and the
// start of a downloaded installer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace platform::installer {

// The refusals of an installer that fails its check.
inline constexpr const char* kBadSignature = "The installer's signature is missing or invalid";
inline constexpr const char* kNotByPublisher = "The installer is not signed by the configured publisher";

struct UninstallEntry {
  std::string key_name;                     // the entry's key: a product code for packages
  std::optional<std::string> display_name;  // none when absent or not text
};

// Hands each uninstall entry to `visit`, machine-wide ones first, then the user's, until
// `visit` answers true. Entries that cannot be read are passed over.
void visit_uninstall_entries(const std::function<bool(const UninstallEntry&)>& visit);

// Starts the installer service from the system's own folder with `arguments`, inheriting no
// handle, and does not wait for it; "program not found" where there is none.
Result<void> start_installer_service(const std::vector<std::string>& arguments);

// A downloaded installer opened once: the signature check reads these very bytes and the
// start runs this very file, whatever happens to its path in between.
class InstallerFile {
 public:
  // Opens the file at the absolute `path`; fails with the system's text, or for a relative path.
  static Result<InstallerFile> open(const std::string& path);
  InstallerFile(InstallerFile&&) noexcept;
  InstallerFile& operator=(InstallerFile&&) noexcept;
  ~InstallerFile();

  const std::string& path() const { return path_; }
  // Fails, with a text saying why, unless the file carries a valid signature of `publisher`
  // (the publisher's Ed25519 public key here: base64 of its 32 bytes, or PEM).
  Result<void> verify_publisher(const std::string& publisher);
  // Starts the opened file, once verified, with no arguments, inheriting no handle, and does
  // not wait for it.
  Result<void> start() const;

  struct Handle;

 private:
  InstallerFile(std::string path, std::unique_ptr<Handle> handle);
  std::string path_;
  std::unique_ptr<Handle> handle_;
};

// Flushes standard output and ends the process at once with `code`: no window closes first.
[[noreturn]] void exit_process(int code);

}  // namespace platform::installer
