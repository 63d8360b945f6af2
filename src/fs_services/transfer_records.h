// A record of where each running transfer writes, kept in a folder of the data folder while it
// runs, so that the next start can clear away the temporaries of a transfer that was killed
// part-way (where the file system has no unnamed files, every copy has a named one).
#pragma once

#include <string>
#include <vector>

namespace fs_services {

// Where records are kept from now on; empty (as in tests and benchmarks): nowhere.
void keep_transfer_records_in(std::string folder);

// Held while a transfer writes: records `destination` (its own entries cleared) and `trees`
// (the folders it copies into, cleared at every level below), and removes the record when it
// goes. Failing to record stops no transfer.
class TransferRecord {
 public:
  TransferRecord(const std::string& destination, const std::vector<std::string>& trees);
  TransferRecord(const TransferRecord&) = delete;
  TransferRecord& operator=(const TransferRecord&) = delete;
  ~TransferRecord();

 private:
  std::string path_;  // empty when nothing was recorded
};

// For each record of a transfer whose process has ended (under the rules of abandoned
// temporaries): removes the abandoned temporaries where it wrote, then the record. Only a
// recorded folder that is still the one the transfer began with (the same device and node) is
// cleared, a tree's levels each reached from the one above without following a link, and only
// the user's own temporaries go.
void clear_after_ended_transfers();

}  // namespace fs_services
