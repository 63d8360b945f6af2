#include "dispatch/dispatcher.h"

#include <exception>

#include "common/panic.h"

namespace host {

Dispatcher::Dispatcher(CommandTable table, AppHandle app, TaskRuntime& runtime)
    : table_(std::move(table)), app_(app), runtime_(runtime) {}

void Dispatcher::run(const CommandRow& row, CommandCall& call, AppHandle& app) {
  Result<Json> result = fail("internal error in command " + row.name);
  try {
    ArgReader reader(row.name, call.args, app, call.window);
    result = row.body(reader);
  } catch (const Panic&) {
    // The hook has logged it; the page still gets its one answer.
  } catch (const std::exception& error) {
    report_as_panic(error.what(), __FILE__, __LINE__);
  } catch (...) {
    report_as_panic("panic", __FILE__, __LINE__);
  }
  call.answer(std::move(result));
}

bool Dispatcher::dispatch(CommandCall call) {
  const CommandRow* row = table_.find(call.name);
  if (row == nullptr) return false;
  if (row->runs == Runs::Sync) {
    run(*row, call, app_);
  } else {
    runtime_.spawn([row, call = std::move(call), app = app_]() mutable { run(*row, call, app); });
  }
  return true;
}

}  // namespace host
