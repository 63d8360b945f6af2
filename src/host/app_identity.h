// What the back end says about itself in log entries and error reports.
#pragma once

#include <string_view>

namespace host {

// The back end's version; the page carries its own pre-release form.
inline constexpr std::string_view kAppVersion = "1.10.22";

// The "os" field of log entries: the system this build runs on.
#if defined(_WIN32)
inline constexpr std::string_view kOsName = "windows";
#else
inline constexpr std::string_view kOsName = "linux";
#endif

}  // namespace host
