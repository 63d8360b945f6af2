#include "fs_services/item_change_scopes.h"

#include "common/path_rules.h"
#include "fs_services/item_places.h"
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

// The places of `reads` and `writes`, each told however it is named, asked of the volumes.
ChangeScope scope_of(const std::vector<std::string>& reads, const std::vector<std::string>& writes) {
  std::vector<std::string> paths;
  for (const auto& path : reads) {
    if (!path.empty()) paths.push_back(path);
  }
  const auto read_count = static_cast<std::ptrdiff_t>(paths.size());
  for (const auto& path : writes) {
    if (!path.empty()) paths.push_back(path);
  }
  ItemPlaces places;
  auto told = places.places_of(paths);
  ChangeScope scope;
  scope.reads.assign(told.begin(), told.begin() + read_count);
  scope.writes.assign(told.begin() + read_count, told.end());
  scope.volumes = places.volumes();
  return scope;
}

// What a call that only reads touches, from the paths' texts and the mount table alone: its
// lane keeps no order, and asks no volume before it has a thread.
ChangeScope read_by_text(const std::vector<std::string>& paths) {
  ChangeScope scope;
  for (const auto& path : paths) {
    if (!path.empty()) scope.reads.push_back(path_rules::normal_form(path));
  }
  scope.volumes = platform::drives::volumes_of(scope.reads);
  return scope;
}

// The namesake in «destination» of each of «sources».
std::vector<std::string> targets_of(const std::vector<std::string>& sources, const std::string& destination) {
  std::vector<std::string> targets;
  for (const auto& source : sources) {
    const std::string name = path_rules::file_name(source);
    // A source without a name of its own ("/") is refused; until then, all of the destination.
    targets.push_back(name.empty() ? destination : path_rules::join(destination, name));
  }
  return targets;
}

ChangeScope carried(const Json& args, bool is_move) {
  const auto sources = texts_at(args, "sources");
  const auto targets = targets_of(sources, text_at(args, "destination"));
  if (!is_move) return scope_of(sources, targets);
  std::vector<std::string> writes = sources;
  writes.insert(writes.end(), targets.begin(), targets.end());
  return scope_of({}, writes);
}

}  // namespace

ChangeScope created(const Json& args) {
  return scope_of({}, {path_rules::join(text_at(args, "path"), text_at(args, "name"))});
}

ChangeScope renamed(const Json& args) {
  const std::string old_path = text_at(args, "oldPath");
  const auto parent = path_rules::parent(old_path);
  if (!parent) return scope_of({}, {old_path});
  return scope_of({}, {old_path, path_rules::join(*parent, text_at(args, "newName"))});
}

ChangeScope deleted(const Json& args) { return scope_of({}, texts_at(args, "paths")); }

ChangeScope copied(const Json& args) { return carried(args, false); }

ChangeScope moved(const Json& args) { return carried(args, true); }

ChangeScope transferred(const Json& args) {
  // Without a flag the body refuses the call; until then, a move.
  const auto is_move = args.is_object() ? args.find("isMove") : Json::const_iterator();
  return carried(args, !args.is_object() || is_move == args.end() || !is_move->is_boolean() || is_move->get<bool>());
}

ChangeScope restored(const Json& args) {
  const auto original_paths = texts_at(args, "originalPaths");
  if (original_paths.size() < texts_at(args, "names").size()) return ChangeScope{{}, {}, {}, true};
  return scope_of({}, original_paths);
}

ChangeScope packed(const Json& args) { return scope_of(texts_at(args, "sources"), {text_at(args, "destPath")}); }

ChangeScope unpacked(const Json& args) { return scope_of({text_at(args, "archivePath")}, {text_at(args, "destDir")}); }

ChangeScope at_path(const Json& args) { return read_by_text({text_at(args, "path")}); }

ChangeScope conflicts_checked(const Json& args) {
  auto paths = texts_at(args, "sources");
  const auto targets = targets_of(paths, text_at(args, "destination"));
  paths.insert(paths.end(), targets.begin(), targets.end());
  return read_by_text(paths);
}

}  // namespace fs_services::item_change_scopes
