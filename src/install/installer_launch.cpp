#include "install/installer_launch.h"

#include "common/ascii_case.h"
#include "host/app_settings.h"
#include "install/installed_product.h"
#include "install/own_downloads.h"
#include "platform/file_info.h"
#include "platform/installer.h"

namespace install {
namespace {

// A download of ours that failed its check goes, with its signature, so that nobody opens it by
// hand; any other file is the user's, left as it is, and the refusal says so.
std::string refusal_of(const std::string& path, const std::string& why) {
  if (discard_download(path)) return why;
  return why + ". The file was left in place, as it is not an installer this program downloaded";
}

// The check of the installer at `path`: its size, then its publisher's signature.
Result<platform::installer::InstallerFile> open_verified(const std::string& path, const std::string& publisher) {
  const auto max_bytes = installer_max_bytes();
  if (!max_bytes) return fail(max_bytes.error());
  if (auto info = platform::query_file_info(path, platform::Links::Follow);
      info && info->kind == platform::FileKind::File && info->size > *max_bytes) {
    return fail(refusal_of(path, platform::installer::too_large(*max_bytes)));
  }
  auto installer = platform::installer::InstallerFile::open(path, *max_bytes);
  if (!installer) return fail(installer.error());
  auto verified = installer->verify_publisher(publisher);
  if (verified) return installer;
  // Closed first: Windows removes no file that is held open.
  installer = fail(verified.error());
  return fail(refusal_of(path, verified.error().text));
}

}  // namespace

bool is_installer_package(std::string_view path) {
  return path.size() >= 4 && common::ascii_lower(path.substr(path.size() - 4)) == ".msi";
}

Result<void> install_update(const std::string& path) {
  auto publisher = host::settings::read("update_publisher");
  if (!publisher) return fail(publisher.error());
  if (!*publisher || (*publisher)->empty()) return fail(platform::installer::kNotByPublisher);
  auto installer = open_verified(path, **publisher);
  if (!installer) return fail(installer.error());
  auto started =
      is_installer_package(path) ? platform::installer::start_installer_service({"/i", path}) : installer->start();
  if (!started) return started;
  platform::installer::exit_process(0);
}

std::vector<std::string> uninstall_arguments(const std::string& code, bool purge) {
  std::vector<std::string> arguments{"/x", code};
  if (purge) arguments.emplace_back("PURGEDATA=1");
  return arguments;
}

Result<void> uninstall_app(bool purge) {
  const auto code = installed_product_code();
  if (!code) return fail(kNotInstalled);
  if (auto started = platform::installer::start_installer_service(uninstall_arguments(*code, purge)); !started) {
    return started;
  }
  platform::installer::exit_process(0);
}

}  // namespace install
