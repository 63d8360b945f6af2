#include "fs_services/transfer_engine.h"

#include <set>

#include "common/path_rules.h"
#include "common/paths_in_flight.h"
#include "common/system_error.h"
#include "fs_services/abandoned_temporaries.h"
#include "fs_services/item_names.h"
#include "fs_services/numbered_name.h"
#include "fs_services/source_overlap.h"
#include "fs_services/source_survey.h"
#include "fs_services/transfer_records.h"
#include "fs_services/transfer_target.h"
#include "fs_services/tree_copier.h"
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
};

Result<std::vector<PlanEntry>> plan_transfer(const TransferRequest& request, std::uint64_t& skipped) {
  std::vector<PlanEntry> plan;
  std::set<std::string> planned;
  // A target chosen for an earlier source of this call counts as occupied, so that no
  // source replaces what another one of the same call produced.
  const PathTaken taken = [&](const std::string& path) {
    return planned.count(path) != 0 || platform::file_identity::inspect(path).kind != Kind::Missing;
  };
  for (const auto& source : request.sources) {
    const std::string name = common::path_rules::file_name(source);
    if (name.empty() || name == "." || name == "..") return fail("Cannot get filename");
    std::string target = common::path_rules::join(request.destination, name);
    const auto seen = platform::file_identity::inspect(source);
    const bool is_folder = seen.kind == Kind::Folder;
    // Only what stands there now may be replaced: a name found free is taken only while it
    // is free, as another transfer may take it first.
    WhenTaken when_taken = request.conflict == ConflictMode::Skip ? WhenTaken::Skip : WhenTaken::NextNumber;
    // Most targets are free: only one that is there can be the source itself.
    const bool target_there = taken(target);
    if (target_there && platform::file_identity::same_entry(source, target)) {
      target = free_destination_path(request.destination, name, taken);
      when_taken = WhenTaken::NextNumber;
    } else if (is_folder && resolves_within(request.destination, source)) {
      return fail(copy_into_itself_error);
    } else if (target_there) {
      if (request.conflict == ConflictMode::Skip) {
        ++skipped;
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
    return Renamed::Moved;
  }
  if (claimed.outcome == platform::Claim::Taken && entry.when_taken == WhenTaken::Skip) return Renamed::Taken;
  return Renamed::NotPossible;
}

// Copies or moves the planned entries; false when a cancel cut it short. The entries share the
// copier's threads, so many small sources cost what one folder of them costs; one that meets
// an earlier entry still in flight waits for it. A renamed source counts what was counted of
// it, and so does one whose names were all taken, which adds to `skipped`.
Result<bool> carry_out(std::vector<PlanEntry>& plan, bool is_move, TreeCopier& copier,
                       dispatch::ProgressTracker& tracker, std::uint64_t& skipped) {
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
      if (renamed == Renamed::Taken) ++skipped;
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

}  // namespace

std::optional<ConflictMode> conflict_mode_from(std::string_view text) {
  if (text == "overwrite") return ConflictMode::Overwrite;
  if (text == "rename") return ConflictMode::Rename;
  if (text == "skip") return ConflictMode::Skip;
  return std::nullopt;
}

void to_json(Json& json, const TransferResult& result) {
  json = Json{{"cancelled", result.cancelled}, {"skipped", result.skipped}};
  if (result.left_out.empty()) return;
  Json left_out = Json::array();
  for (const auto& entry : result.left_out) left_out.push_back(Json{{"path", entry.path}, {"reason", entry.reason}});
  json["leftOut"] = std::move(left_out);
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

Result<TransferResult> run_transfer(const TransferRequest& request, dispatch::ProgressTracker& tracker) {
  TransferResult result;
  auto plan = plan_transfer(request, result.skipped);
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
  tracker.set_totals(renamed + survey.files, survey.bytes);
  tracker.emit_forced_blank();
  for (std::size_t i = 0; i < renamed; ++i)
    tracker.advance_forced(1, 0, common::path_rules::file_name((*plan)[i].target));

  TreeCopier copier(tracker, request.is_move, std::move(survey.large_files), std::move(survey.folder_times));
  Result<bool> completed = true;
  if (!rest.empty()) {
    // What an earlier run killed part-way left there goes before new temporaries join it.
    remove_abandoned_temporaries(request.destination);
    std::vector<std::string> trees;
    for (const auto& entry : rest) {
      if (entry.seen.kind == Kind::Folder) trees.push_back(entry.target);
    }
    const TransferRecord record(request.destination, trees);
    completed = carry_out(rest, request.is_move, copier, tracker, result.skipped);
  }
  if (!completed) return fail(completed.error());
  result.left_out = copier.left_out();
  result.skipped += result.left_out.size() + copier.names_taken();
  if (!*completed) {
    result.cancelled = true;
    return result;
  }
  tracker.emit_forced_blank();
  return result;
}

}  // namespace fs_services
