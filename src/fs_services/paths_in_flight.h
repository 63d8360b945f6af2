// The sources and targets of the copies of one transfer that are still in flight, so that a
// later entry that meets one of them waits for it: no copy then reads what another is still
// writing or removing (a source inside another, or one that an earlier entry replaces).
#pragma once

#include <set>
#include <string>

namespace fs_services {

class PathsInFlight {
 public:
  // True when `path` is one of the paths held, or lies above or below one. Paths are compared
  // as texts: the page names the paths of one call alike.
  bool meets(const std::string& path) const;
  void add(const std::string& path) { paths_.insert(path); }
  void clear() { paths_.clear(); }

 private:
  std::set<std::string> paths_;
};

}  // namespace fs_services
