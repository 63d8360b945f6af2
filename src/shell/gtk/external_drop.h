// Files dragged onto a window from other programs: the shell takes the drop itself, so the
// page never sees it and WebKit never opens the files.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

namespace shell::gtk {

// Receives the local paths of a finished drop and where it landed in the view.
using DropHandler = std::function<void(std::vector<std::string> paths, double x, double y)>;

// Takes every drag that comes from outside the program over `view`; `on_drop` runs on the
// main thread for each drop. Drags started inside the page stay the page's own.
void take_external_drops(WebKitWebView* view, DropHandler on_drop);

}  // namespace shell::gtk
