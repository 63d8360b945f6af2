/*
 * Registers the commands that transfer, pack and unpack items, cancel such work and detect
 * archivers. Each handler reads its arguments first and then answers through the same reader. The
 * three long-running ones share answer_registered, which gives the work a progress tracker tied to
 * its opId and cancel flag.
 */
#include "dispatch/transfer_progress.h"
#include "fs_services/archive_jobs.h"
#include "fs_services/archiver_detection.h"
#include "fs_services/commands.h"
#include "fs_services/item_change_scopes.h"
#include "fs_services/transfer_engine.h"

namespace fs_services {
namespace {

// Answers the call with `work`'s result, run with a tracker on the cancel flag that the
// dispatcher registered under `op_id` when the call was received.
template <typename Work>
auto answer_registered(dispatch::ArgReader& a, dispatch::AppHandle& app, const std::string& op_id, Work&& work) {
  const dispatch::CancelFlag flag = a.cancel_flag();
  // Work and locals are captured by reference, so this relies on the lambda having run before the
  // function returns.
  return a.answer([&] {
    dispatch::ProgressTracker tracker(app.shell, op_id, flag);
    return work(tracker);
  });
}

// A transfer cancelled before it started: nothing was carried.
TransferResult cancelled_before_start() {
  TransferResult result;
  result.cancelled = true;
  return result;
}

}  // namespace

void add_transfer_commands(dispatch::CommandTable& table) {
  table.add("cancel_transfer", dispatch::Runs::OnLoop, [](dispatch::ArgReader& a) {
    auto& app = a.app();
    auto op_id = a.text("opId");
    return a.answer([&] { app.transfer_ops.cancel(op_id); });
  });

  namespace scopes = item_change_scopes;
  // Unlike the archive commands, this one also registers a ready result for a transfer cancelled
  // before it starts.
  table.add_item_change(
      "transfer_items", scopes::transferred,
      [](dispatch::ArgReader& a) {
        auto& app = a.app();
        auto op_id = a.text("opId");
        auto sources = a.paths("sources");
        auto destination = a.path("destination");
        auto is_move = a.boolean("isMove");
        // Each text allowed here must be known to conflict_mode_from, whose result is dereferenced
        // unchecked below.
        auto conflict = a.one_of("conflict", conflict_mode_texts);
        auto replace_names = a.optional_paths("replaceNames");
        auto expected_identities = a.optional_texts("expectedIdentities");
        // The work moves the sources and expected identities out of the handler's locals, so it
        // can run only once.
        return answer_registered(a, app, op_id, [&](dispatch::ProgressTracker& tracker) {
          // Only a mode's text gets this far.
          TransferRequest request{std::move(sources), destination, is_move, *conflict_mode_from(conflict)};
          // An argument left out leaves the field as constructed, while an empty list still sets
          // it, to an empty collection.
          if (replace_names) request.replace_names.emplace(replace_names->begin(), replace_names->end());
          if (expected_identities) request.expected_identities = std::move(*expected_identities);
          return run_transfer_reporting(request, tracker);
        });
      },
      dispatch::OpRegistration::OnReceipt, Json(cancelled_before_start()));

  table.add_item_change(
      "create_archive", scopes::packed,
      [](dispatch::ArgReader& a) {
        auto& app = a.app();
        auto op_id = a.text("opId");
        auto sources = a.paths("sources");
        auto dest_path = a.path("destPath");
        auto format = a.text("format");
        auto tool_path = a.optional_path("toolPath");
        return answer_registered(a, app, op_id, [&](dispatch::ProgressTracker& tracker) {
          // The request is filled by position, so this order must match the one its type expects.
          return create_archive_worker({std::move(sources), dest_path, format, tool_path}, tracker);
        });
      },
      dispatch::OpRegistration::OnReceipt);

  table.add_item_change(
      "extract_archive", scopes::unpacked,
      [](dispatch::ArgReader& a) {
        auto& app = a.app();
        auto op_id = a.text("opId");
        auto archive_path = a.path("archivePath");
        auto dest_dir = a.path("destDir");
        // When left out, it reaches the worker as an empty optional.
        auto tool_path = a.optional_path("toolPath");
        return answer_registered(a, app, op_id, [&](dispatch::ProgressTracker& tracker) {
          return extract_archive_worker(archive_path, dest_dir, tool_path, tracker);
        });
      },
      dispatch::OpRegistration::OnReceipt);

  // Has neither opId nor tracker, so cancel_transfer cannot reach it.
  table.add("detect_archivers", dispatch::Runs::FileWork,
            [](dispatch::ArgReader& a) { return a.answer(detect_archivers); });
}

}  // namespace fs_services
