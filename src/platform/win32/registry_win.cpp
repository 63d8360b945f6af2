/*
 * Implements the registry interface on the Win32 calls, converting names and text between UTF-8
 * and UTF-16. Opening or creating a key yields an object that owns the system handle, and the
 * value and enumeration methods take that object back to reach it. Status codes become failures in
 * one shared helper. The registry object itself keeps no state, so one instance serves the whole
 * program.
 */
#include "platform/registry.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"

namespace platform::registry {
namespace {

// RegEnumKeyExW's buffer, in UTF-16 units: longer than any key name the registry allows.
constexpr DWORD kNameUnits = 2048;

// Owns one opened key and closes it on destruction.
class OpenKey : public Key {
 public:
  explicit OpenKey(HKEY handle) : handle_(handle) {}
  // A copy would close the same handle a second time.
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  ~OpenKey() override { RegCloseKey(handle_); }
  HKEY handle() const { return handle_; }

 private:
  HKEY handle_;
};

// The predefined roots are never closed: only keys opened from them are.
HKEY root_key(Root root) { return root == Root::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// The cast is unchecked, so `key` must come from open_key or create_key below; another kind of Key
// would be undefined behaviour.
HKEY handle_of(Key& key) { return static_cast<OpenKey&>(key).handle(); }

// Registry calls return their error code instead of setting the last error, so the status itself
// is turned into text.
Result<void> checked(LSTATUS status) {
  if (status != ERROR_SUCCESS) return fail(win32::error_text(static_cast<unsigned long>(status)));
  return {};
}

// A string value's data as text: trailing NULs dropped, the NULs between a multi-string's
// strings made line feeds.
std::string value_text(std::vector<wchar_t> units, DWORD type) {
  while (!units.empty() && units.back() == L'\0') units.pop_back();
  // Done after the trailing NULs are gone, so that they do not become empty lines: a, NUL, b, NUL,
  // NUL gives a and b with one line feed between.
  if (type == REG_MULTI_SZ) std::replace(units.begin(), units.end(), L'\0', L'\n');
  return win32::to_utf8(std::wstring_view(units.data(), units.size()));
}

class SystemRegistry : public Registry {
 public:
  // The key is opened for reading only; set_string and delete_value need one from create_key.
  Result<std::unique_ptr<Key>> open_key(Root root, const std::string& path) override {
    HKEY opened = nullptr;
    if (auto status = checked(RegOpenKeyExW(root_key(root), win32::to_wide(path).c_str(), 0, KEY_READ, &opened));
        !status) {
      return fail(status.error());
    }
    return std::unique_ptr<Key>(new OpenKey(opened));
  }

  // Opens the key when it already exists, and otherwise makes it along with missing parents.
  Result<std::unique_ptr<Key>> create_key(Root root, const std::string& path) override {
    HKEY created = nullptr;
    if (auto status = checked(RegCreateKeyExW(root_key(root), win32::to_wide(path).c_str(), 0, nullptr,
                                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &created, nullptr));
        !status) {
      return fail(status.error());
    }
    return std::unique_ptr<Key>(new OpenKey(created));
  }

  Result<std::string> get_string(Key& key, const std::string& name) override {
    const std::wstring wide_name = win32::to_wide(name);
    DWORD type = 0;
    DWORD size = 0;
    std::vector<wchar_t> units;
    // Without a buffer this answers just the type and the size in bytes.
    LSTATUS status = RegQueryValueExW(handle_of(key), wide_name.c_str(), nullptr, &type, nullptr, &size);
    // The value may grow between the two calls: read again until it fits.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
      // The extra unit makes room for an odd last byte: 7 bytes give 7 / 2 + 1 = 4 units, which
      // hold 8.
      units.assign(size / sizeof(wchar_t) + 1, L'\0');
      // Goes in as the room available and comes out as the bytes used or, with ERROR_MORE_DATA,
      // the bytes needed, which sizes the next round.
      size = static_cast<DWORD>(units.size() * sizeof(wchar_t));
      status = RegQueryValueExW(handle_of(key), wide_name.c_str(), nullptr, &type,
                                reinterpret_cast<BYTE*>(units.data()), &size);
      // Needed because the loop's condition also accepts success, which the first call leaves
      // behind to start it.
      if (status == ERROR_SUCCESS) break;
    }
    if (auto read = checked(status); !read) return fail(read.error());
    // Numbers and binary data are refused, not converted.
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) {
      return fail(win32::error_text(ERROR_BAD_FILE_TYPE));
    }
    // Cuts the buffer to what was read, dropping the spare unit.
    units.resize(size / sizeof(wchar_t));
    return value_text(std::move(units), type);
  }

  Result<void> set_string(Key& key, const std::string& name, const std::string& text) override {
    const std::wstring data = win32::to_wide(text);
    // Counted in bytes with the ending NUL: "abc" takes (3 + 1) * 2 = 8.
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    return checked(RegSetValueExW(handle_of(key), win32::to_wide(name).c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(data.c_str()), bytes));
  }

  Result<void> delete_value(Key& key, const std::string& name) override {
    return checked(RegDeleteValueW(handle_of(key), win32::to_wide(name).c_str()));
  }

  Result<void> delete_tree(Root root, const std::string& path) override {
    // An empty path would empty the root itself.
    if (path.empty()) return fail(win32::error_text(ERROR_INVALID_PARAMETER));
    // Removes the named key itself as well as everything below it.
    return checked(RegDeleteTreeW(root_key(root), win32::to_wide(path).c_str()));
  }

  // Meant to be called with the index rising from 0 until the optional is empty. Adding or
  // deleting subkeys in between can shift the indexes.
  Result<std::optional<std::string>> subkey_name(Key& key, std::uint32_t index) override {
    wchar_t name[kNameUnits];
    // Goes in as the room including the NUL and comes out as the length without it.
    DWORD length = kNameUnits;
    const LSTATUS status = RegEnumKeyExW(handle_of(key), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) return std::optional<std::string>();
    if (auto read = checked(status); !read) return fail(read.error());
    const std::wstring_view units(name, length);
    // A name with an unpaired surrogate has no exact UTF-8 form, so it is refused instead of being
    // returned altered.
    if (!win32::is_valid_utf16(units)) return fail(win32::error_text(ERROR_INVALID_BLOCK));
    return std::optional<std::string>(win32::to_utf8(units));
  }
};

}  // namespace

Registry& system_registry() {
  static SystemRegistry registry;
  return registry;
}

}  // namespace platform::registry
