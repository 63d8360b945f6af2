#include "fs_services/item_change_scopes.h"

#include "common/path_rules.h"
#include "platform/drives.h"

namespace fs_services::item_change_scopes {
namespace {

using dispatch::ChangeScope;
namespace path_rules = common::path_rules;

// The text under `key`, or the empty text when there is none: the body refuses such a call,
// and a path it cannot name meets nothing.
std::string text_at(const Json& args, const char* key) {
  if (!args.is_object()) return {};
  const auto found = args.find(key);
  return found != args.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::vector<std::string> texts_at(const Json& args, const char* key) {
  std::vector<std::string> texts;
  if (!args.is_object()) return texts;
  const auto found = args.find(key);
  if (found == args.end() || !found->is_array()) return texts;
  for (const auto& item : *found) {
    if (item.is_string()) texts.push_back(item.get<std::string>());
  }
  return texts;
}

// "/a/b/" and "/a/b" are one path to meet.
ChangeScope scope_of(const std::vector<std::string>& paths) {
  ChangeScope scope;
  for (const auto& path : paths) {
    if (!path.empty()) scope.paths.push_back(path_rules::without_trailing_separators(path));
  }
  scope.volumes = platform::drives::volumes_of(scope.paths);
  return scope;
}

}  // namespace

ChangeScope created(const Json& args) {
  return scope_of({path_rules::join(text_at(args, "path"), text_at(args, "name"))});
}

ChangeScope renamed(const Json& args) {
  const std::string old_path = text_at(args, "oldPath");
  const auto parent = path_rules::parent(old_path);
  if (!parent) return scope_of({old_path});
  return scope_of({old_path, path_rules::join(*parent, text_at(args, "newName"))});
}

ChangeScope deleted(const Json& args) { return scope_of(texts_at(args, "paths")); }

ChangeScope transferred(const Json& args) {
  std::vector<std::string> paths = texts_at(args, "sources");
  const std::string destination = text_at(args, "destination");
  const std::size_t sources = paths.size();
  for (std::size_t i = 0; i < sources; ++i) {
    const std::string name = path_rules::file_name(paths[i]);
    // A source without a name of its own ("/") is refused; until then, all of the destination.
    paths.push_back(name.empty() ? destination : path_rules::join(destination, name));
  }
  return scope_of(paths);
}

ChangeScope restored(const Json& args) {
  const auto original_paths = texts_at(args, "originalPaths");
  if (original_paths.size() < texts_at(args, "names").size()) return ChangeScope{{}, {}, true};
  return scope_of(original_paths);
}

ChangeScope packed(const Json& args) {
  std::vector<std::string> paths = texts_at(args, "sources");
  paths.push_back(text_at(args, "destPath"));
  return scope_of(paths);
}

ChangeScope unpacked(const Json& args) { return scope_of({text_at(args, "archivePath"), text_at(args, "destDir")}); }

ChangeScope at_path(const Json& args) { return scope_of({text_at(args, "path")}); }

}  // namespace fs_services::item_change_scopes
