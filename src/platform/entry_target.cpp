/*
 * Retries the caller's creation step under successive names until one is not taken.
 */
#include "platform/entry_target.h"

namespace platform {

// Braces evaluate left to right, so `make` reads `*next` before the move empties it.
Claimed claim_name(const EntryTarget& target, const std::function<Claim(const std::string& path)>& make) {
  Claimed claimed{make(target.path), target.path};
  while (claimed.outcome == Claim::Taken && target.next) {
    auto next = target.next();
    if (!next) break;
    claimed = {make(*next), std::move(*next)};
  }
  return claimed;
}

}  // namespace platform
