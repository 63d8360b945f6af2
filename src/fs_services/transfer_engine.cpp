#include "fs_services/transfer_engine.h"

#include <filesystem>
#include <set>

#include "common/path_rules.h"
#include "common/paths_in_flight.h"
#include "common/system_error.h"
#include "fs_services/abandoned_temporaries.h"
#include "fs_services/source_overlap.h"
#include "fs_services/tree_copier.h"
#include "platform/file_identity.h"

namespace fs_services {
namespace {

namespace fs = std::filesystem;
using platform::file_identity::Kind;

bool entry_exists(const std::string& path) { return platform::file_identity::inspect(path).kind != Kind::Missing; }

struct PlanEntry {
  std::string source;
  std::string target;
};

Result<std::vector<PlanEntry>> plan_transfer(const TransferRequest& request, std::uint64_t& skipped) {
  std::vector<PlanEntry> plan;
  std::set<std::string> planned;
  // A target chosen for an earlier source of this call counts as occupied, so that no
  // source replaces what another one of the same call produced.
  const PathTaken taken = [&](const std::string& path) { return entry_exists(path) || planned.count(path) != 0; };
  for (const auto& source : request.sources) {
    const std::string name = common::path_rules::file_name(source);
    if (name.empty() || name == "." || name == "..") return fail("Cannot get filename");
    std::string target = common::path_rules::join(request.destination, name);
    const bool is_folder = platform::file_identity::inspect(source).kind == Kind::Folder;
    if (platform::file_identity::same_entry(source, target)) {
      target = free_destination_path(request.destination, name, taken);
    } else if (is_folder && resolves_within(request.destination, source)) {
      return fail(copy_into_itself_error);
    } else if (taken(target)) {
      if (request.conflict == ConflictMode::Skip) {
        ++skipped;
        continue;
      }
      if (request.conflict == ConflictMode::Rename || planned.count(target) != 0) {
        target = free_destination_path(request.destination, name, taken);
      }
    }
    // A link where the folder goes (or where its merge goes below) may lead back into the
    // source: copying through it would put each file onto itself, which a move then deletes.
    if (is_folder && writes_into_source(source, target)) return fail(copy_into_itself_error);
    planned.insert(target);
    plan.push_back({source, std::move(target)});
  }
  return plan;
}

// One source moved by a single rename; false when that is not possible (another volume).
bool move_by_rename(const PlanEntry& entry, dispatch::ProgressTracker& tracker) {
  if (entry_exists(entry.target)) return false;
  std::error_code error;
  fs::rename(entry.source, entry.target, error);
  if (error) return false;
  const FileCounts moved = count_files_and_bytes(entry.target, tracker);
  tracker.advance_forced(moved.files, moved.bytes, common::path_rules::file_name(entry.target));
  return true;
}

// Copies or moves the planned entries; false when a cancel cut it short. The entries share the
// copier's threads, so many small sources cost what one folder of them costs; one that meets
// an earlier entry still in flight waits for it.
Result<bool> carry_out(const std::vector<PlanEntry>& plan, bool is_move, dispatch::ProgressTracker& tracker) {
  TreeCopier copier(tracker, is_move);
  common::PathsInFlight in_flight;
  bool cut_short = false;
  for (const auto& entry : plan) {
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
    if (is_move && move_by_rename(entry, tracker)) continue;
    auto started = copier.start(entry.source, entry.target);
    if (!started) return fail(started.error());
    in_flight.add(entry.source);
    in_flight.add(entry.target);
  }
  auto finished = copier.finish();
  if (!finished) return fail(finished.error());
  return !cut_short && *finished == TreeCopier::Outcome::Completed;
}

}  // namespace

ConflictMode conflict_mode_from(std::string_view text) {
  if (text == "skip") return ConflictMode::Skip;
  if (text == "rename") return ConflictMode::Rename;
  return ConflictMode::Overwrite;
}

void to_json(Json& json, const TransferResult& result) {
  json = Json{{"cancelled", result.cancelled}, {"skipped", result.skipped}};
}

std::string free_destination_path(const std::string& folder, const std::string& name, const PathTaken& taken) {
  const std::string plain = common::path_rules::join(folder, name);
  if (!taken(plain)) return plain;
  const auto dot = name.rfind('.');
  const bool has_extension = dot != std::string::npos && dot != 0;
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  const std::string extension = has_extension ? name.substr(dot) : std::string();
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = common::path_rules::join(folder, stem + " (" + std::to_string(n) + ")" + extension);
    if (!taken(candidate)) return candidate;
  }
}

FileCounts count_files_and_bytes(const std::string& path, const dispatch::ProgressTracker& tracker) {
  const auto entry = platform::file_identity::inspect(path);
  switch (entry.kind) {
    case Kind::File:
      return {1, entry.size};
    case Kind::Link:
    case Kind::Missing:
      return {1, 0};
    case Kind::Other:
      return {};
    case Kind::Folder:
      break;
  }
  FileCounts counts;
  std::error_code error;
  fs::directory_iterator listing(path, error);
  for (; !error && listing != fs::directory_iterator(); listing.increment(error)) {
    if (tracker.cancelled()) break;
    const FileCounts below = count_files_and_bytes(listing->path().string(), tracker);
    counts.files += below.files;
    counts.bytes += below.bytes;
  }
  return counts;
}

Result<TransferResult> run_transfer(const TransferRequest& request, dispatch::ProgressTracker& tracker) {
  TransferResult result;
  auto plan = plan_transfer(request, result.skipped);
  if (!plan) return fail(plan.error());

  FileCounts totals;
  for (const auto& entry : *plan) {
    const FileCounts counts = count_files_and_bytes(entry.source, tracker);
    totals.files += counts.files;
    totals.bytes += counts.bytes;
  }
  tracker.set_totals(totals.files, totals.bytes);
  tracker.emit_forced_blank();
  // What an earlier run killed part-way left there goes before new temporaries join it.
  remove_abandoned_temporaries(request.destination);

  auto completed = carry_out(*plan, request.is_move, tracker);
  if (!completed) return fail(completed.error());
  if (!*completed) {
    result.cancelled = true;
    return result;
  }
  tracker.emit_forced_blank();
  return result;
}

}  // namespace fs_services
