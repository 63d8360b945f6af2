// Where a new entry is made: at one name, replacing what stands there, or at the first name of
// a row that is free at the moment the entry is made, so that nothing another writer made
// meanwhile is replaced.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace platform {

// The names an entry may take once the one before was found taken, one per call; none when no
// other name will do.
using NextName = std::function<std::optional<std::string>()>;

struct EntryTarget {
  // Replaces what stands at `path`.
  EntryTarget(std::string path) : path(std::move(path)) {}  // NOLINT(google-explicit-constructor)
  // Takes `path`, else the names `next` offers, only where nothing stands.
  EntryTarget(std::string path, NextName next) : path(std::move(path)), next(std::move(next)) {}

  // Takes `path` only where nothing stands, and no other name.
  static EntryTarget if_free(std::string path) {
    return {std::move(path), [] { return std::optional<std::string>(); }};
  }

  bool replaces() const { return !next; }

  std::string path;
  NextName next;
};

// How one try to make an entry at a name ended.
enum class Claim { Made, Taken, Failed };

struct Claimed {
  Claim outcome;
  std::string path;  // the name of the last try
};

// Tries `make` at `target`'s path, then at each name it offers next while the try before found
// its name taken. Answers how the last try ended (Taken when no name was left) and its name.
Claimed claim_name(const EntryTarget& target, const std::function<Claim(const std::string& path)>& make);

}  // namespace platform
