#include "install/installer_launch.h"

#include "host/app_settings.h"
#include "install/ascii_case.h"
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

}  // namespace

bool is_installer_package(std::string_view path) {
  return path.size() >= 4 && ascii_lower(path.substr(path.size() - 4)) == ".msi";
}

Result<void> install_update(const std::string& path) {
  auto publisher = host::settings::read("update_publisher");
  if (!publisher) return fail(publisher.error());
  if (!*publisher || (*publisher)->empty()) return fail(platform::installer::kNotByPublisher);
  auto installer = platform::installer::InstallerFile::open(path);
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
