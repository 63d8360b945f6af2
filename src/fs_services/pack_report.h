// What a packing run left out of its archive, and why, and where the archive went: the answer
// of `create_archive`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/json.h"

namespace fs_services {

class PackReport {
 public:
  // `name` is the item as the archive would have named it; `reason` a plural English phrase.
  void leave_out(const std::string& reason, const std::string& name);
  std::uint64_t left_out() const;
  bool empty() const { return reasons_.empty(); }
  // "reason: name, name; reason: name", for a failure that nothing could be packed.
  std::string summary() const;

  void set_path(std::string path) { path_ = std::move(path); }
  const std::string& path() const { return path_; }

  struct Reason {
    std::string text;
    std::uint64_t count = 0;
    std::vector<std::string> names;  // the first `names_kept` of them
  };
  const std::vector<Reason>& reasons() const { return reasons_; }

  // A whole tree of unreadable items stays a short answer.
  static constexpr std::size_t names_kept = 100;

 private:
  std::string path_;
  std::vector<Reason> reasons_;  // in the order they first occurred
};

// {"path": text, "left_out": n, "reasons": [{"reason": text, "count": n, "names": [text, …]}, …]}
void to_json(Json& json, const PackReport& report);

}  // namespace fs_services
