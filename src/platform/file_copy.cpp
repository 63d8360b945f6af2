#include "platform/file_copy.h"

#include "platform/file_copy_attempt.h"

namespace platform::file_copy {
namespace {

// A source written to while it is copied would give a target that mixes old and new bytes
// (and a move would then delete the new ones): such a copy is thrown away and made again.
constexpr int attempts_while_changing = 3;

}  // namespace

tl::expected<Outcome, Failure> copy_file(const std::string& from, const EntryTarget& to, const Observer& observer,
                                         item_times::Kept kept) {
  for (int attempt = 0; attempt < attempts_while_changing; ++attempt) {
    bool changed = false;
    auto outcome = copy_once(from, to, observer, kept, changed);
    if (!changed) return outcome;
  }
  return tl::unexpected(Failure{Stage::Read, "the file kept changing while it was copied"});
}

}  // namespace platform::file_copy
