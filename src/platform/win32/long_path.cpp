/*
 * Converts between UTF-8 paths and the verbatim wide form that lifts the MAX_PATH limit. On the
 * way in, slashes are turned and the path is made absolute before a prefix is added, since the
 * system no longer normalises a prefixed path; on the way out the same prefixes are stripped.
 */
#include "platform/win32/long_path.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

constexpr std::wstring_view kVerbatim = L"\\\\?\\";
constexpr std::wstring_view kVerbatimUnc = L"\\\\?\\UNC\\";

std::wstring absolute(const std::wstring& path) {
  // Without a buffer the call answers the size including the ending NUL; the second call answers
  // the length without it, so the resize drops the NUL.
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  full.resize(written);
  return full;
}

}  // namespace

std::wstring long_path(std::string_view path) {
  std::wstring wide = to_wide(path);
  if (wide.starts_with(kVerbatim)) return wide;
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  if (wide.empty()) return wide;
  // GetFullPathNameW also folds "." and "..", which the verbatim form would take literally.
  wide = absolute(wide);
  // The two leading backslashes give way to the UNC prefix: \\srv\share\a becomes
  // \\?\UNC\srv\share\a.
  if (wide.starts_with(L"\\\\")) return std::wstring(kVerbatimUnc) + wide.substr(2);
  if (wide.size() >= 2 && wide[1] == L':') return std::wstring(kVerbatim) + wide;
  return wide;
}

bool is_plain_name(std::string_view name) {
  // The explicit length of 4 keeps the NUL in the set; without it the view would end before the
  // NUL.
  constexpr std::string_view not_in_names("\\/:\0", 4);
  return !name.empty() && name != "." && name != ".." && name.find_first_of(not_in_names) == std::string_view::npos;
}

std::string user_path(std::wstring_view path) {
  // Tested first because the UNC prefix also starts with the shorter one.
  if (path.starts_with(kVerbatimUnc)) return "\\\\" + name_to_utf8(path.substr(kVerbatimUnc.size()));
  if (path.starts_with(kVerbatim)) return name_to_utf8(path.substr(kVerbatim.size()));
  return name_to_utf8(path);
}

}  // namespace platform::win32
