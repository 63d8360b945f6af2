// How large an update installer may be: the download stops there, and the check refuses more.
#pragma once

#include <cstdint>

#include "common/result.h"

namespace install {

// What the setting "update_installer_max_bytes" allows of an installer unless it says otherwise:
// the check holds the whole file in memory.
inline constexpr std::uint64_t kDefaultInstallerMaxBytes = std::uint64_t{1} << 30;

// The setting "update_installer_max_bytes", or kDefaultInstallerMaxBytes.
Result<std::uint64_t> installer_max_bytes();

}  // namespace install
