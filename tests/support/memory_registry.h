// A registry held in memory with the semantics of the real one (keys created along a path,
// whole-tree removal, subkeys in name order, refused writes on request), so that the sequences
// written over the registry interface are checked on every build.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/registry.h"

namespace test_support {

using platform::registry::Key;
using platform::registry::Root;

inline constexpr const char* kNotFound = "The system cannot find the file specified. (os error 2)";
inline constexpr const char* kDenied = "Access is denied. (os error 5)";

class MemoryRegistry : public platform::registry::Registry {
 public:
  struct OpenKey : Key {
    explicit OpenKey(std::string at) : path(std::move(at)) {}
    std::string path;
  };

  Result<std::unique_ptr<Key>> open_key(Root root, const std::string& path) override {
    if (!keys.contains(full(root, path))) return fail(kNotFound);
    return std::unique_ptr<Key>(new OpenKey(full(root, path)));
  }
  Result<std::unique_ptr<Key>> create_key(Root root, const std::string& path) override {
    if (denied.contains(path)) return fail(kDenied);
    std::string at = full(root, "");
    at.pop_back();
    for (std::size_t start = 0;;) {
      const std::size_t end = path.find('\\', start);
      at.push_back('\\');
      at.append(path, start, end == std::string::npos ? std::string::npos : end - start);
      keys.try_emplace(at);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return std::unique_ptr<Key>(new OpenKey(at));
  }
  Result<std::string> get_string(Key& key, const std::string& name) override {
    auto& values = keys.at(path_of(key));
    auto found = values.find(name);
    if (found == values.end()) return fail(kNotFound);
    return found->second;
  }
  Result<void> set_string(Key& key, const std::string& name, const std::string& text) override {
    if (denied_values.contains(path_of(key))) return fail(kDenied);
    keys.at(path_of(key))[name] = text;
    return {};
  }
  Result<void> delete_value(Key& key, const std::string& name) override {
    if (keys.at(path_of(key)).erase(name) == 0) return fail(kNotFound);
    return {};
  }
  Result<void> delete_tree(Root root, const std::string& path) override {
    const std::string at = full(root, path);
    if (!keys.contains(at)) return fail(kNotFound);
    std::erase_if(keys, [&](const auto& entry) { return entry.first == at || entry.first.starts_with(at + "\\"); });
    return {};
  }
  Result<std::optional<std::string>> subkey_name(Key& key, std::uint32_t index) override {
    const std::string below = path_of(key) + "\\";
    for (const auto& [path, values] : keys) {
      if (!path.starts_with(below) || path.find('\\', below.size()) != std::string::npos) continue;
      if (index-- == 0) return std::optional<std::string>(path.substr(below.size()));
    }
    return std::optional<std::string>();
  }

  // A key's values, or none when the key is absent (paths below the current user's root).
  std::optional<std::map<std::string, std::string>> values(const std::string& path) const {
    auto found = keys.find(full(Root::CurrentUser, path));
    if (found == keys.end()) return std::nullopt;
    return found->second;
  }
  void put(const std::string& path, const std::string& name, const std::string& text, Root root = Root::CurrentUser) {
    auto key = create_key(root, path);
    (void)set_string(**key, name, text);
  }

  std::map<std::string, std::map<std::string, std::string>> keys;
  std::set<std::string> denied;         // paths whose creation is refused
  std::set<std::string> denied_values;  // full paths whose values may not be written

 private:
  static std::string full(Root root, const std::string& path) {
    return std::string(root == Root::CurrentUser ? "HKCU\\" : "HKLM\\") + path;
  }
  static const std::string& path_of(Key& key) { return static_cast<OpenKey&>(key).path; }
};

}  // namespace test_support
