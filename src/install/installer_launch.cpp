#include "install/installer_launch.h"

#include <charconv>

#include "common/ascii_case.h"
#include "host/app_settings.h"
#include "install/product_code.h"
#include "platform/installer.h"

namespace install {
namespace {

// This desktop keeps no system-wide record of installed programs: there is nothing to find.
std::optional<std::string> installed_product_code() {
#if defined(_WIN32)
  return find_msi_product_code(platform::registry::system_registry());
#else
  return std::nullopt;
#endif
}

// The setting "update_installer_max_bytes", or kDefaultInstallerMaxBytes.
Result<std::uint64_t> installer_max_bytes() {
  auto setting = host::settings::read("update_installer_max_bytes");
  if (!setting) return fail(setting.error());
  if (!*setting) return kDefaultInstallerMaxBytes;
  const std::string& text = **setting;
  std::uint64_t bytes = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return fail("Cannot read settings: update_installer_max_bytes is not a number of bytes: " + text);
  }
  return bytes;
}

}  // namespace

bool is_installer_package(std::string_view path) {
  return path.size() >= 4 && common::ascii_lower(path.substr(path.size() - 4)) == ".msi";
}

Result<void> install_update(const std::string& path) {
  auto publisher = host::settings::read("update_publisher");
  if (!publisher) return fail(publisher.error());
  if (!*publisher || (*publisher)->empty()) return fail(platform::installer::kNotByPublisher);
  const auto max_bytes = installer_max_bytes();
  if (!max_bytes) return fail(max_bytes.error());
  auto installer = platform::installer::InstallerFile::open(path, *max_bytes);
  if (!installer) return fail(installer.error());
  if (auto verified = installer->verify_publisher(**publisher); !verified) return verified;
  auto started = is_installer_package(path) ? platform::installer::start_installer_service({"/i", path})
                                            : installer->start();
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
