#include "fs_services/transfer_engine.h"

#include <algorithm>
#include <set>

#include "common/path_rules.h"
#include "common/paths_in_flight.h"
#include "common/system_error.h"
#include "fs_services/abandoned_temporaries.h"
#include "fs_services/item_identity.h"
#include "fs_services/item_names.h"
#include "fs_services/numbered_name.h"
#include "fs_services/source_overlap.h"
#include "fs_services/source_survey.h"
#include "fs_services/transfer_records.h"
#include "fs_services/transfer_target.h"
#include "fs_services/tree_copier.h"
#include "platform/dir_listing.h"
#include "platform/entry_target.h"
#include "platform/file_identity.h"
#include "platform/file_ops.h"

namespace fs_services {
namespace {

using platform::file_identity::Kind;

struct PlanEntry {
  std::string source;
  std::string target;  // as planned; once moved by rename, where it went
  WhenTaken when_taken;
  platform::file_identity::Entry seen;  // the source as planning saw it
  // What the progress counts for it: one item where it is renamed before counting.
  std::uint64_t files = 1;
  std::uint64_t bytes = 0;
  bool renamed = false;  // moved by a rename to `target`
};

// Whether "overwrite" may replace an item of `name`.
bool may_replace(const TransferRequest& request, const std::string& name) {
  return request.conflict == ConflictMode::Overwrite &&
         (!request.replace_names || request.replace_names->count(name) != 0);
}

// The planned sources; those skipped on a conflict, or not the items expected, go to `result`.
Result<std::vector<PlanEntry>> plan_transfer(const TransferRequest& request, TransferResult& result) {
  std::vector<PlanEntry> plan;
  std::set<std::string> planned;
  // A target chosen for an earlier source of this call counts as occupied, so that no
  // source replaces what another one of the same call produced.
  const PathTaken taken = [&](const std::string& path) {
    return planned.count(path) != 0 || platform::file_identity::inspect(path).kind != Kind::Missing;
  };
  for (std::size_t i = 0; i < request.sources.size(); ++i) {
    const std::string& source = request.sources[i];
    const std::string name = common::path_rules::file_name(source);
    if (name.empty() || name == "." || name == "..") return fail("Cannot get filename");
    if (i < request.expected_identities.size() && identity_of(source) != request.expected_identities[i]) {
      result.other_items.push_back(source);
      continue;
    }
    std::string target = common::path_rules::join(request.destination, name);
    const auto seen = platform::file_identity::inspect(source);
    const bool is_folder = seen.kind == Kind::Folder;
    // Only what stands there now may be replaced: a name found free is taken only while it
    // is free, as another transfer may take it first.
    const bool skips = request.conflict == ConflictMode::Skip ||
                       (request.conflict == ConflictMode::Overwrite && !may_replace(request, name));
    WhenTaken when_taken = skips ? WhenTaken::Skip : WhenTaken::NextNumber;
    // Most targets are free: only one that is there can be the source itself.
    const bool target_there = taken(target);
    if (target_there && platform::file_identity::same_entry(source, target)) {
      target = free_destination_path(request.destination, name, taken);
      when_taken = WhenTaken::NextNumber;
    } else if (is_folder && resolves_within(request.destination, source)) {
      return fail(copy_into_itself_error);
    } else if (target_there) {
      if (skips) {
        ++result.skipped;
        result.stayed.push_back(source);
        continue;
      }
      if (request.conflict == ConflictMode::Rename || planned.count(target) != 0) {
        target = free_destination_path(request.destination, name, taken);
      } else {
        when_taken = WhenTaken::Replace;
      }
    }
    // A link where the folder goes (or where its merge goes below) may lead back into the
    // source: copying through it would put each file onto itself, which a move then deletes.
    if (is_folder && writes_into_source(source, target)) return fail(copy_into_itself_error);
    planned.insert(target);
    plan.push_back({source, std::move(target), when_taken, seen});
  }
  return plan;
}

enum class Renamed {
  Moved,        // `target` names where it went
  Taken,        // every name it could take was taken: it stays, skipped
  NotPossible,  // another volume, or a target to merge into or replace
};

// One source moved by a single rename to a name of its target where nothing stands.
Renamed move_by_rename(PlanEntry& entry) {
  const auto target = transfer_target(entry.target, common::path_rules::file_name(entry.source), entry.when_taken);
  const auto claimed = platform::claim_name(target, [&](const std::string& path) {
    if (platform::rename_no_replace(entry.source, path)) return platform::Claim::Made;
    return item_in_the_way(entry.source, path) ? platform::Claim::Taken : platform::Claim::Failed;
  });
  if (claimed.outcome == platform::Claim::Made) {
    entry.target = claimed.path;
    entry.renamed = true;
    return Renamed::Moved;
  }
  if (claimed.outcome == platform::Claim::Taken && entry.when_taken == WhenTaken::Skip) return Renamed::Taken;
  return Renamed::NotPossible;
}

// Copies or moves the planned entries; false when a cancel cut it short. The entries share the
// copier's threads, so many small sources cost what one folder of them costs; one that meets
// an earlier entry still in flight waits for it. A renamed source counts what was counted of
// it, and so does one whose names were all taken, which stays, noted in `result`.
Result<bool> carry_out(std::vector<PlanEntry>& plan, bool is_move, TreeCopier& copier,
                       dispatch::ProgressTracker& tracker, TransferResult& result) {
  common::PathsInFlight in_flight;
  bool cut_short = false;
  for (auto& entry : plan) {
    if (tracker.cancelled()) {
      cut_short = true;
      break;
    }
    if (copier.halted()) break;
    if (in_flight.meets(entry.source) || in_flight.meets(entry.target)) {
      auto settled = copier.finish();
      if (!settled) return fail(settled.error());
      if (*settled == TreeCopier::Outcome::Cancelled) return false;
      in_flight.clear();
    }
    const Renamed renamed = is_move ? move_by_rename(entry) : Renamed::NotPossible;
    if (renamed != Renamed::NotPossible) {
      if (renamed == Renamed::Taken) {
        ++result.skipped;
        result.stayed.push_back(entry.source);
      }
      tracker.advance_forced(entry.files, entry.bytes, common::path_rules::file_name(entry.target));
      continue;
    }
    auto started = copier.start(entry.source, entry.target, entry.seen.kind, entry.when_taken);
    if (!started) return fail(started.error());
    in_flight.add(entry.source);
    in_flight.add(entry.target);
  }
  auto finished = copier.finish();
  if (!finished) return fail(finished.error());
  return !cut_short && *finished == TreeCopier::Outcome::Completed;
}

// The first entries of a move that go by rename, each renamed, before anything is counted:
// a move within one disk then walks no tree. Stops at the first that must be copied, so the
// entries keep their order.
std::size_t rename_leading_entries(std::vector<PlanEntry>& plan, const dispatch::ProgressTracker& tracker) {
  std::size_t renamed = 0;
  while (renamed < plan.size() && !tracker.cancelled() && move_by_rename(plan[renamed]) == Renamed::Moved) ++renamed;
  return renamed;
}

// Adds the non-folder items at and below `path` to `found`, as long as it holds fewer than `most`.
void add_items_below(const std::string& path, std::vector<std::string>& found, std::size_t most) {
  if (found.size() >= most) return;
  const auto seen = platform::file_identity::inspect(path);
  if (seen.kind == Kind::Missing) return;
  if (seen.kind != Kind::Folder) {
    found.push_back(path);
    return;
  }
  auto folder = platform::Directory::open(path);
  if (!folder) return;
  for (const auto& entry : folder->read_names())
    add_items_below(common::path_rules::join(path, entry.name), found, most);
}

// What the copier and the renames did, into `result`: where each source went, what stayed, and
// the items carried whole.
void note_outcomes(const std::vector<PlanEntry>& plan, const TreeCopier& copier, TransferResult& result) {
  for (const auto& entry : plan) {
    if (!entry.renamed) continue;
    result.placed.push_back({entry.source, entry.target, identity_of(entry.target).value_or("")});
    result.carried += entry.files;
    if (result.carried_paths.size() < TreeCopier::kept_done_paths) result.carried_paths.push_back(entry.source);
  }
  for (const auto& placed : copier.placed())
    result.placed.push_back({placed.source, placed.path, identity_of(placed.path).value_or("")});
  result.carried += copier.done();
  for (const auto& path : copier.done_paths()) {
    if (result.carried_paths.size() < TreeCopier::kept_done_paths) result.carried_paths.push_back(path);
  }
  result.left_out = copier.left_out();
  result.stayed.insert(result.stayed.end(), copier.taken().begin(), copier.taken().end());
  result.skipped += result.left_out.size() + copier.taken().size();
}

}  // namespace

std::optional<ConflictMode> conflict_mode_from(std::string_view text) {
  if (text == "overwrite") return ConflictMode::Overwrite;
  if (text == "rename") return ConflictMode::Rename;
  if (text == "skip") return ConflictMode::Skip;
  return std::nullopt;
}

void to_json(Json& json, const TransferResult& result) {
  Json placed = Json::array();
  for (const auto& item : result.placed)
    placed.push_back(Json{{"source", item.source}, {"path", item.path}, {"identity", item.identity}});
  json = Json{{"cancelled", result.cancelled},
              {"skipped", result.skipped},
              {"placed", std::move(placed)},
              {"stayed", result.stayed},
              {"otherItems", result.other_items}};
  if (!result.left_out.empty()) {
    Json left_out = Json::array();
    for (const auto& entry : result.left_out) left_out.push_back(Json{{"path", entry.path}, {"reason", entry.reason}});
    json["leftOut"] = std::move(left_out);
  }
  if (result.failure) {
    json["failure"] = result.failure->text;
    json["carried"] = result.carried;
    json["carriedPaths"] = result.carried_paths;
    json["notCarried"] = result.not_carried;
    json["stillAtSource"] = result.still_at_source;
  }
}

std::string free_destination_path(const std::string& folder, const std::string& name, const PathTaken& taken) {
  const std::string plain = common::path_rules::join(folder, name);
  if (!taken(plain)) return plain;
  NumberedNames names(folder, name);
  for (;;) {
    std::string candidate = names.next();
    if (!taken(candidate)) return candidate;
  }
}

Result<TransferResult> run_transfer_reporting(const TransferRequest& request, dispatch::ProgressTracker& tracker) {
  TransferResult result;
  auto plan = plan_transfer(request, result);
  if (!plan) return fail(plan.error());

  const std::size_t renamed = request.is_move ? rename_leading_entries(*plan, tracker) : 0;
  std::vector<PlanEntry> rest(plan->begin() + static_cast<std::ptrdiff_t>(renamed), plan->end());
  SourceSurvey survey;
  for (auto& entry : rest) {
    const std::uint64_t files_before = survey.files;
    const std::uint64_t bytes_before = survey.bytes;
    survey_source(entry.source, entry.seen, tracker, survey);
    entry.files = survey.files - files_before;
    entry.bytes = survey.bytes - bytes_before;
  }
  const std::uint64_t total = renamed + survey.files;
  tracker.set_totals(total, survey.bytes);
  tracker.emit_forced_blank();
  for (std::size_t i = 0; i < renamed; ++i)
    tracker.advance_forced(1, 0, common::path_rules::file_name((*plan)[i].target));

  TreeCopier copier(tracker, request.is_move, std::move(survey.large_files), std::move(survey.folder_times));
  Result<bool> completed = true;
  if (!rest.empty()) {
    // What an earlier run killed part-way left there goes before new temporaries join it.
    remove_abandoned_temporaries(request.destination);
    std::vector<std::string> trees;
    std::vector<std::string> sources;
    for (const auto& entry : rest) {
      if (entry.seen.kind == Kind::Folder) trees.push_back(entry.target);
      sources.push_back(entry.source);
    }
    if (request.is_move) copier.note_source_disks(sources);
    const TransferRecord record(request.destination, trees);
    completed = carry_out(rest, request.is_move, copier, tracker, result);
  }
  std::copy(rest.begin(), rest.end(), plan->begin() + static_cast<std::ptrdiff_t>(renamed));
  note_outcomes(*plan, copier, result);
  if (!completed) {
    result.failure = completed.error();
    const std::uint64_t accounted = result.carried + result.left_out.size() + copier.taken().size();
    result.not_carried = total > accounted ? total - accounted : 0;
    if (request.is_move) {
      for (const auto& entry : *plan) {
        if (!entry.renamed) add_items_below(entry.source, result.still_at_source, TreeCopier::kept_done_paths);
      }
    }
    return result;
  }
  if (!*completed) {
    result.cancelled = true;
    return result;
  }
  tracker.emit_forced_blank();
  return result;
}

Result<TransferResult> run_transfer(const TransferRequest& request, dispatch::ProgressTracker& tracker) {
  auto result = run_transfer_reporting(request, tracker);
  if (result && result->failure) return fail(*result->failure);
  return result;
}

}  // namespace fs_services
