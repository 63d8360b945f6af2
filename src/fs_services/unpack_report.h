// What an unpacking run left out, and why: the answer of `extract_archive`.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/json.h"

namespace fs_services {

enum class LeftOutReason {
  UnsafeName,   // a name that would land outside the destination
  LinkOutside,  // a link whose target is outside the destination
  InTheWay,     // a link or a file of the archive stands where the entry or its folders go
  LinkNotMade,  // the system lets no link be made there
  Unreadable,   // the reader cannot give the entry's data (its cause is the detail)
  Replaced,     // a later entry of the same name took its place
  RefusedLink,  // the external archiver would not make the link
};

class UnpackReport {
 public:
  // Notes the entry `name` (as stored) left out for `reason`; `detail` tells causes of one
  // reason apart (the reader's text for an unreadable entry).
  void leave_out(LeftOutReason reason, const std::string& name, const std::string& detail = "");
  std::uint64_t left_out() const;
  std::uint64_t count(LeftOutReason reason) const;
  // The names left out for `reason`, in the order met, as far as the answer keeps them.
  std::vector<std::string> names(LeftOutReason reason) const;

  struct Group {
    LeftOutReason reason;
    std::string detail;
    std::uint64_t count = 0;
    std::vector<std::string> names;  // the first ones only: an answer stays small
  };
  const std::vector<Group>& groups() const { return groups_; }

  // The folder the archive went into, which may be "name (n)" beside the one asked for.
  void set_folder(std::string folder) { folder_ = std::move(folder); }
  const std::string& folder() const { return folder_; }

 private:
  std::vector<Group> groups_;
  std::string folder_;
};

// {"left_out": n, "reasons": [{"reason": text, "count": n, "names": [name, …]}, …], "path":
// folder}, reasons that occurred only, in the order first met; names as the JSON writer carries
// file names.
void to_json(Json& json, const UnpackReport& report);

}  // namespace fs_services
