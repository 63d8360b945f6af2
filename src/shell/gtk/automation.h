// Automation: WebKitWebDriver drives the program's own windows rather than browser tabs of its
// own.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace shell::gtk {

// The view a new automation session drives; null when there is none. Main thread.
using DrivenView = std::function<WebKitWebView*()>;

// Lets automation sessions drive `web_context`. Each session is told the program's `name` and
// `version` ("major.minor.micro") and drives the view `driven_view` answers. Main thread, once
// per context.
void allow_automation(WebKitWebContext* web_context, std::string name, std::string version, DrivenView driven_view);

}  // namespace shell::gtk
