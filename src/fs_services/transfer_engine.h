// Copying and moving files and folders into one destination folder, with a conflict policy,
// progress events and cancellation.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "dispatch/transfer_progress.h"
#include "fs_services/left_out.h"

namespace fs_services {

enum class ConflictMode { Overwrite, Rename, Skip };

// The texts that name a conflict mode, letter case as here.
inline constexpr std::array<std::string_view, 3> conflict_mode_texts{"overwrite", "rename", "skip"};

// The mode `text` names exactly; none for any other text.
std::optional<ConflictMode> conflict_mode_from(std::string_view text);

// A source made at its target (whole or in part, where a failure cut it short), the path it
// got there and that item's identity (see item_identity.h); a folder merged into is none.
struct PlacedItem {
  std::string source;
  std::string path;
  std::string identity;
};

struct TransferResult {
  bool cancelled = false;
  std::uint64_t skipped = 0;  // sources skipped on a conflict, and special files left out
  std::vector<LeftOut> left_out;
  std::vector<PlacedItem> placed;
  // The items that stayed where they were because their names were taken: sources, and
  // entries of the folders copied.
  std::vector<std::string> stayed;
  // The sources left alone because they were not the items the request expected.
  std::vector<std::string> other_items;
  // Where a failure stopped the transfer part-way: why, how many items were carried whole and
  // stay (the first ones by their source paths), and how many of the rest were not; for a
  // move, the items still at the sources (the first ones).
  std::optional<Failure> failure;
  std::uint64_t carried = 0;
  std::vector<std::string> carried_paths;
  std::uint64_t not_carried = 0;
  std::vector<std::string> still_at_source;
};

void to_json(Json& json, const TransferResult& result);

struct TransferRequest {
  std::vector<std::string> sources;
  std::string destination;
  bool is_move = false;
  ConflictMode conflict = ConflictMode::Overwrite;
  // With "overwrite": the only names it may replace; any other name found taken is skipped.
  std::optional<std::set<std::string>> replace_names = std::nullopt;
  // One identity per source, where given: a source that is another item stays, left alone.
  std::vector<std::string> expected_identities = {};
};

// Plans every source first (nothing changes when planning fails), counts the totals, then
// moves by renaming where it can and copies where it must, the sources' small files together
// (a failure or a cancel stops what is not yet under way). A cancel answers `cancelled`. A
// move whose sources all go by rename walks no tree: its progress counts each source as one.
// What a copy makes keeps its source's modification time; what a move copies keeps both the
// modification and the access time, as a rename does.
// Each item is made only where nothing stands, but for a target that stood there when it was
// planned and that "overwrite" replaces: a name taken meanwhile gives the next numbered name,
// or, under "skip" (and for a name "overwrite" was not given), leaves the source out, counted
// as skipped. A failure once planned is answered in `failure`, beside what was done.
Result<TransferResult> run_transfer_reporting(const TransferRequest& request, dispatch::ProgressTracker& tracker);

// As run_transfer_reporting, a failure at any point answered as the failure itself.
Result<TransferResult> run_transfer(const TransferRequest& request, dispatch::ProgressTracker& tracker);

// True when a path counts as occupied.
using PathTaken = std::function<bool(const std::string&)>;

// `folder` joined with `name` if that is free, else with the first free "stem (n).ext" for
// n >= 2, its stem shortened where the name would pass the folder's file system's limit.
std::string free_destination_path(const std::string& folder, const std::string& name, const PathTaken& taken);

}  // namespace fs_services
