#include "fs_services/archive_jobs.h"
#include "fs_services/archiver_detection.h"
#include "fs_services/commands.h"
#include "fs_services/transfer_engine.h"
#include "fs_services/transfer_progress.h"

namespace fs_services {
namespace {

// Answers the call with `work`'s result, run with a tracker whose cancel flag is registered
// under `op_id` for exactly as long as the work runs.
template <typename Work>
auto answer_registered(host::ArgReader& a, host::AppHandle& app, const std::string& op_id, Work&& work) {
  return a.answer([&] {
    host::RegisteredOp op(app.transfer_ops, op_id);
    ProgressTracker tracker(app.shell, op_id, op.flag());
    return work(tracker);
  });
}

}  // namespace

void add_transfer_commands(host::CommandTable& table) {
  table.add("cancel_transfer", host::Runs::Sync, [](host::ArgReader& a) {
    auto& app = a.app();
    auto op_id = a.text("opId");
    return a.answer([&] { app.transfer_ops.cancel(op_id); });
  });

  table.add("transfer_items", host::Runs::Async, [](host::ArgReader& a) {
    auto& app = a.app();
    auto op_id = a.text("opId");
    auto sources = a.texts("sources");
    auto destination = a.text("destination");
    auto is_move = a.boolean("isMove");
    auto conflict = a.text("conflict");
    return answer_registered(a, app, op_id, [&](ProgressTracker& tracker) {
      return run_transfer({std::move(sources), destination, is_move, conflict_mode_from(conflict)}, tracker);
    });
  });

  table.add("create_archive", host::Runs::Async, [](host::ArgReader& a) {
    auto& app = a.app();
    auto op_id = a.text("opId");
    auto sources = a.texts("sources");
    auto dest_path = a.text("destPath");
    auto format = a.text("format");
    auto tool_path = a.optional_text("toolPath");
    return answer_registered(a, app, op_id, [&](ProgressTracker& tracker) {
      return page_answer(create_archive_worker({std::move(sources), dest_path, format, tool_path}, tracker));
    });
  });

  table.add("extract_archive", host::Runs::Async, [](host::ArgReader& a) {
    auto& app = a.app();
    auto op_id = a.text("opId");
    auto archive_path = a.text("archivePath");
    auto dest_dir = a.text("destDir");
    auto tool_path = a.optional_text("toolPath");
    return answer_registered(a, app, op_id, [&](ProgressTracker& tracker) {
      return page_answer(extract_archive_worker(archive_path, dest_dir, tool_path, tracker));
    });
  });

  table.add("detect_archivers", host::Runs::Sync, [](host::ArgReader& a) { return a.answer(detect_archivers); });
}

}  // namespace fs_services
