// The Windows registry as the program uses it: keys below the current user's or the machine's
// root, opened for reading or created, string values, subkey names, whole-tree removal. The
// win32 build implements it with advapi32; this desktop keeps its integrations elsewhere (XDG),
// so only the integration's own tests implement it here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/result.h"

namespace platform::registry {

enum class Root { CurrentUser, LocalMachine };

// An open key; closed when dropped, on every path out of the caller.
class Key {
 public:
  virtual ~Key() = default;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // Opens `path` ("\"-separated) for reading; fails when absent (os error 2) or not readable.
  virtual Result<std::unique_ptr<Key>> open_key(Root root, const std::string& path) = 0;
  // Opens `path` for writing, creating every missing key along it.
  virtual Result<std::unique_ptr<Key>> create_key(Root root, const std::string& path) = 0;
  // The text of the value `name` ("" is the default value): REG_SZ, REG_EXPAND_SZ (not
  // expanded) or REG_MULTI_SZ, trailing NULs dropped; absent (os error 2) or of another type
  // (os error 222) fails.
  virtual Result<std::string> get_string(Key& key, const std::string& name) = 0;
  // Writes `text` as the REG_SZ value `name`, replacing a value of any type.
  virtual Result<void> set_string(Key& key, const std::string& name, const std::string& text) = 0;
  virtual Result<void> delete_value(Key& key, const std::string& name) = 0;
  // Removes `path` with every key and value below it; `path` is never empty.
  virtual Result<void> delete_tree(Root root, const std::string& path) = 0;
  // The name of subkey number `index` (from 0), none past the last. A name that cannot be read
  // fails on its own: the walk goes on with the next index.
  virtual Result<std::optional<std::string>> subkey_name(Key& key, std::uint32_t index) = 0;
};

#if defined(_WIN32)
// The system's registry, in the process's native view.
Registry& system_registry();
#endif

}  // namespace platform::registry
