// Paths that work still in flight touches (the copies of one transfer, a change to the user's
// items), so that later work that meets one of them waits for it: nothing then reads what
// other work is still writing or removing (a source inside another, one replaced meanwhile).
#pragma once

#include <set>
#include <string>

namespace common {

class PathsInFlight {
 public:
  // True when `path` is one of the paths held, or lies above or below one. Paths are compared
  // in their lexical normal form ("//", "." and ".." made one); links are the caller's to
  // follow beforehand.
  bool meets(const std::string& path) const;
  void add(const std::string& path);
  void clear() { paths_.clear(); }

 private:
  std::set<std::string> paths_;
};

}  // namespace common
