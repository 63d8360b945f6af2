// The installers this process downloaded, remembered by path and by the file each was, so that
// one refused at its check is removed and no other file is ever taken for it.
#pragma once

#include <string>

namespace install {

// Notes the installer that the download just put at `path`, and the signature beside it.
void remember_download(const std::string& path);

// Removes the installer at `path`, and its signature, where each is still the very file that
// the download put there (the same device and node): answers whether the installer was one.
// Either way it is remembered no longer.
bool discard_download(const std::string& path);

}  // namespace install
