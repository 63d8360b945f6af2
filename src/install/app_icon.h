// The application icon's three variants: the calling window's picture, and the icon of the
// program's own launchers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "shell/shell.h"

namespace install {

enum class IconVariant { Mascot, Folder, FolderMascot };

// "folder" and "folder-mascot", compared exactly; every other text is the default, the mascot.
IconVariant choose_variant(std::string_view variant);
inline constexpr IconVariant kDefaultVariant = IconVariant::Mascot;

// The variant's PNG picture built into the program (512 x 512 for the mascot, else 256 x 256).
std::span<const std::uint8_t> window_image(IconVariant variant);
// Full path of the variant's icon file in "icons" beside the executable, when it is there.
std::optional<std::string> existing_icon_file(IconVariant variant);

// A Windows shortcut file named for the program: ending in ".lnk" and holding "tovimark" or
// "zemrath", letter case aside. Only those whose target is this program get the icon.
bool names_our_shortcut(std::string_view file_name);

// Gives `window` the variant's picture, then points the program's own launchers (those whose
// Exec starts this executable, in the user's applications folder and on the desktop; on
// Windows, the shortcuts to it in the Start menu, the taskbar's pins and the desktops) at the
// variant's icon file. Fails only when the window's picture cannot be set; launchers that
// cannot be read or written are passed over.
Result<void> set_app_icon(shell::Window& window, std::string_view variant);

}  // namespace install
