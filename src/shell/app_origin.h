// The application's own origin, the only one whose pages a window shows and whose pages alone
// reach the program's commands, and how a window's `url` names one of its pages.
#pragma once

#include <string>
#include <string_view>

namespace shell {

inline constexpr const char* app_origin = "app://localhost";

// Whether `uri` is an address of the application's origin (the origin itself or a path under it).
bool is_app_address(std::string_view uri);

// Whether a window's `url` is a page path of the application's origin (not an outside address).
bool is_app_page_path(const std::string& url);

// The address of a window's `url`: a page path becomes an address of the application's origin.
std::string page_uri_of(const std::string& url);

}  // namespace shell
