// What an unpacking run left out, and why: the answer of `extract_archive`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "common/json.h"

namespace fs_services {

enum class LeftOutReason {
  UnsafeName,    // a name that would land outside the destination
  LinkOutside,   // a link whose target is outside the destination
  InTheWay,      // a link or a file of the archive stands where the entry or its folders go
  LinkNotMade,   // the system lets no link be made there
};

class UnpackReport {
 public:
  void leave_out(LeftOutReason reason) { ++counts_[static_cast<std::size_t>(reason)]; }
  std::uint64_t left_out() const;
  std::uint64_t count(LeftOutReason reason) const { return counts_[static_cast<std::size_t>(reason)]; }

  // The folder the archive went into, which may be "name (n)" beside the one asked for.
  void set_folder(std::string folder) { folder_ = std::move(folder); }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::array<std::uint64_t, 4> counts_{};
};

// {"left_out": n, "reasons": [{"reason": text, "count": n}, …], "path": folder}, reasons that
// occurred only.
void to_json(Json& json, const UnpackReport& report);

}  // namespace fs_services
