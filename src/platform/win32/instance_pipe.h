// The instance channel's pipe name, for the channel and for tests that play other senders.
#pragma once

#include <optional>
#include <string>

namespace platform::win32 {

// The string form of the SID of the user this process runs as.
std::optional<std::wstring> current_user_sid();
// "\\.\pipe\zemrath-tovimark-instance-<SID>-<digest of the folder>".
std::wstring instance_pipe_name(const std::string& dir, const std::wstring& user_sid);

}  // namespace platform::win32
