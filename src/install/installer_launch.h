// Starting a downloaded installer, or the uninstaller, and ending the program for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "install/installer_limit.h"

namespace install {

// The uninstall entry was not found.
inline constexpr const char* kNotInstalled = "Не удалось найти Tovimark в списке установленных программ";

// A path whose lower-cased form ends in ".msi" is a package for the installer service.
bool is_installer_package(std::string_view path);

// Checks that the file at `path` is no larger than the setting "update_installer_max_bytes"
// and is signed by the publisher of the setting "update_publisher", then starts it (a package through the installer
// service with "/i" and the path) and ends the program with code 0. Answers only when nothing was started.
// A refused installer that download_update put in place in this process is removed with its
// signature and the folder the download made; any other file is left as it is, and the refusal
// says so.
Result<void> install_update(const std::string& path);

// The installer service's arguments that remove the product `code`, with the user's data
// when `purge`.
std::vector<std::string> uninstall_arguments(const std::string& code, bool purge);
// Hands the program's removal to the installer service and ends the program with code 0;
// answers only when the entry is not found or the service could not be started.
Result<void> uninstall_app(bool purge);

}  // namespace install
