/*
 * Reads one text value in two steps, first its size and then its data, and closes the key before
 * judging the result, so that no return leaves it open.
 */
#include "platform/win32/registry.h"

#include <vector>

#include "platform/win32/wide_text.h"

namespace platform::win32 {

std::optional<std::string> registry_text(HKEY root, const std::wstring& key, const std::wstring& value) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0;
  DWORD size = 0;
  LSTATUS status = RegQueryValueExW(opened, value.c_str(), nullptr, &type, nullptr, &size);
  // The size is in bytes. Two more units cover an odd last byte and the ending NUL: 7 bytes give 7
  // / 2 + 2 = 5 units.
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
  if (status == ERROR_SUCCESS) {
    // A value that has grown since the first call no longer fits and is answered as none.
    status = RegQueryValueExW(opened, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
  }
  RegCloseKey(opened);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ)) return std::nullopt;
  // The stored text need not end with a NUL; the buffer's spare ones end it.
  return to_utf8(data.data());
}

}  // namespace platform::win32
