#include "fs_services/item_places.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "common/panic.h"
#include "common/path_rules.h"
#include "platform/link_reading.h"

namespace fs_services {
namespace {

namespace path_rules = common::path_rules;

// What the walk of one folder found: the folder it reaches, or the volume that did not answer.
struct Reached {
  bool known = false;
  std::string path;    // known: absolute, in normal form, its links followed
  std::string volume;  // not known: where the volume that did not answer is mounted
};

// The volumes a question still waits on, with how many questions wait there. Never destroyed:
// a thread still waiting on a dead volume may outlive everything else.
struct StuckVolumes {
  std::mutex mutex;
  std::map<std::string, int> waiting;

  bool holds(const std::string& volume) {
    std::lock_guard lock(mutex);
    return waiting.count(volume) != 0;
  }
  void add(const std::string& volume) {
    std::lock_guard lock(mutex);
    ++waiting[volume];
  }
  void remove(const std::string& volume) {
    std::lock_guard lock(mutex);
    if (auto found = waiting.find(volume); found != waiting.end() && --found->second == 0) waiting.erase(found);
  }
};

StuckVolumes& stuck_volumes() {
  static auto* const all = new StuckVolumes;
  return *all;
}

// One walk of folders on its thread, and what its asker sees of it.
struct Walk {
  std::mutex mutex;
  std::condition_variable moved;
  std::size_t steps = 0;         // names asked and answered
  std::vector<Reached> reached;  // one per folder walked, in order
  std::string asking;            // the volume of the name being asked now, if any
  bool done = false;
  bool abandoned = false;  // the asker stopped waiting
  std::string marked;      // the volume the asker then found stuck, which the walk clears as it ends
};

// The system follows at most this many links in one path before it refuses it.
constexpr int kMostLinks = 40;

// Follows the links of `folder` (absolute) name by name, as the system does; false when the
// asker abandoned the walk meanwhile.
bool walk_folder(const std::string& folder, const platform::VolumePlaces& table, Walk& walk, Reached& reached) {
  std::string done = path_rules::normal_form(path_rules::root_of(folder));
  const auto names = path_rules::names_after_root(folder);
  std::deque<std::string> pending(names.begin(), names.end());
  int links = 0;
  while (!pending.empty()) {
    const std::string name = std::move(pending.front());
    pending.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      done = path_rules::parent(done).value_or(done);
      continue;
    }
    const std::string candidate = path_rules::join(done, name);
    // A mount point is a folder, never a link: its volume need not be asked.
    if (table.is_mount_point(candidate)) {
      done = candidate;
      continue;
    }
    const std::string volume = table.volume_of(candidate);
    if (stuck_volumes().holds(volume)) {
      reached = Reached{false, {}, volume};
      return true;
    }
    {
      std::lock_guard lock(walk.mutex);
      walk.asking = volume;
    }
    const platform::NameAt at = platform::name_at(candidate);
    {
      std::lock_guard lock(walk.mutex);
      if (walk.abandoned) return false;
      walk.asking.clear();
      ++walk.steps;
      walk.moved.notify_all();
    }
    if (at.what == platform::NameAt::What::Link && ++links <= kMostLinks) {
      const std::string& target = at.link_target;
      if (path_rules::is_absolute(target)) done = path_rules::normal_form(path_rules::root_of(target));
      const auto target_names = path_rules::names_after_root(target);
      pending.insert(pending.begin(), target_names.begin(), target_names.end());
      continue;
    }
    done = candidate;
    if (at.what != platform::NameAt::What::Item) break;  // nothing stands there to follow
  }
  for (const auto& rest : pending) done = path_rules::join(done, rest);
  reached = Reached{true, path_rules::normal_form(done), {}};
  return true;
}

void walk_folders(const std::vector<std::string>& folders, const platform::VolumePlaces& table, Walk& walk) {
  for (const auto& folder : folders) {
    Reached reached;
    if (!walk_folder(folder, table, walk, reached)) break;
    std::lock_guard lock(walk.mutex);
    if (walk.abandoned) break;
    walk.reached.push_back(std::move(reached));
    walk.moved.notify_all();
  }
  std::lock_guard lock(walk.mutex);
  if (walk.abandoned) {
    if (!walk.marked.empty()) stuck_volumes().remove(walk.marked);
    return;
  }
  walk.done = true;
  walk.moved.notify_all();
}

// What each of `folders` reaches; a walk stuck on a volume leaves its folder told as that
// volume, and the folders after it are walked anew.
std::vector<Reached> reach(const std::vector<std::string>& folders,
                           const std::shared_ptr<const platform::VolumePlaces>& table, std::chrono::milliseconds wait) {
  std::vector<Reached> reached;
  while (reached.size() < folders.size()) {
    const std::vector<std::string> rest(folders.begin() + static_cast<std::ptrdiff_t>(reached.size()), folders.end());
    auto walk = std::make_shared<Walk>();
    try {
      std::thread([rest, table, walk] {
        common::run_reporting_panics([&] { walk_folders(rest, *table, *walk); });
      }).detach();
    } catch (const std::system_error&) {
      // Nothing can be asked: each folder is the whole of the volume its text names.
      for (const auto& folder : rest)
        reached.push_back(Reached{false, {}, table->volume_of(path_rules::normal_form(folder))});
      break;
    }
    std::unique_lock lock(walk->mutex);
    for (;;) {
      const std::size_t seen = walk->steps + walk->reached.size();
      const bool moved =
          walk->moved.wait_for(lock, wait, [&] { return walk->done || walk->steps + walk->reached.size() != seen; });
      if (walk->done) break;
      if (moved) continue;
      // No answer for as long as a volume may take: that volume is held for what it shows, and
      // a walk starved of its thread for the volume its folder's text names.
      walk->abandoned = true;
      walk->marked = walk->asking;
      if (!walk->marked.empty()) stuck_volumes().add(walk->marked);
      const std::string& folder = rest[walk->reached.size()];
      walk->reached.push_back(
          Reached{false, {}, walk->marked.empty() ? table->volume_of(path_rules::normal_form(folder)) : walk->marked});
      break;
    }
    for (auto& one : walk->reached) reached.push_back(std::move(one));
  }
  return reached;
}

// A path as the folder to walk and the name in it that is not followed; a path whose last
// name climbs or stays ("..", ".", a root) is a folder walked whole.
std::pair<std::string, std::string> folder_and_name(const std::string& path) {
  const std::string name = path_rules::file_name(path);
  const auto parent = path_rules::parent(path);
  if (name.empty() || name == "." || name == ".." || !parent) return {path, {}};
  return {*parent, name};
}

}  // namespace

ItemPlaces::ItemPlaces(std::chrono::milliseconds wait) : wait_(wait), table_(platform::VolumePlaces::read()) {}

std::vector<std::string> ItemPlaces::places_of(const std::vector<std::string>& paths) {
  struct Named {
    std::optional<std::size_t> folder;  // the folder walked; none for a relative path, its text its place
    std::string name;
  };
  std::vector<std::string> folders;
  std::map<std::string, std::size_t> folder_index;
  std::vector<Named> named;
  for (const auto& path : paths) {
    if (path.empty()) continue;
    if (!path_rules::is_absolute(path)) {
      named.push_back(Named{std::nullopt, path_rules::normal_form(path)});
      continue;
    }
    auto [folder, name] = folder_and_name(path);
    const auto [at, added] = folder_index.emplace(folder, folders.size());
    if (added) folders.push_back(folder);
    named.push_back(Named{at->second, std::move(name)});
  }
  const auto reached = reach(folders, std::make_shared<const platform::VolumePlaces>(table_), wait_);
  std::vector<std::string> places;
  for (const auto& [index, name] : named) {
    if (!index) {
      places.push_back(name);
      continue;
    }
    const Reached& folder = reached[*index];
    std::string volume = folder.volume;
    if (folder.known) {
      const std::string path = name.empty() ? folder.path : path_rules::join(folder.path, name);
      places.push_back(table_.place_of(path));
      volume = table_.volume_of(path);
    } else {
      places.push_back(table_.place_of(folder.volume));
    }
    if (std::find(volumes_.begin(), volumes_.end(), volume) == volumes_.end()) volumes_.push_back(std::move(volume));
  }
  return places;
}

}  // namespace fs_services
