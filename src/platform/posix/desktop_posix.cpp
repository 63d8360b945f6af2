#include "platform/desktop.h"

#include "platform/process.h"

namespace platform::desktop {

Result<void> open_folder(const std::string& dir) { return process::spawn_detached({"xdg-open", dir}); }

}  // namespace platform::desktop
