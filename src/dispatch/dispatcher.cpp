#include "dispatch/dispatcher.h"

#include <system_error>

#include "common/panic.h"
#include "dispatch/failure_answer.h"

namespace dispatch {
namespace {

// The operation of a call whose row registers one, from the moment it is received: a cancel
// sent while the command still waits for a thread reaches it.
std::shared_ptr<RegisteredOp> register_on_receipt(const CommandRow& row, const shell::CommandCall& call,
                                                  TransferOps& ops) {
  if (row.op != OpRegistration::OnReceipt || !call.args || !call.args->is_object()) return nullptr;
  const auto found = call.args->find("opId");
  if (found == call.args->end() || !found->is_string()) return nullptr;  // the body's reading rejects it
  return std::make_shared<RegisteredOp>(ops, found->get<std::string>());
}

}  // namespace

Dispatcher::Dispatcher(CommandTable table, AppHandle app, std::size_t max_threads)
    : table_(std::move(table)), app_(app), lanes_(max_threads) {}

void Dispatcher::run(const CommandRow& row, shell::CommandCall& call, std::shared_ptr<RegisteredOp> op) {
  Result<Json> result = fail("internal error in command " + row.name);
  // A body that fails is logged; the page still gets its one answer.
  common::run_reporting_panics([&] {
    ArgReader reader(row.name, call.args, app_, call.window, op ? op->flag() : nullptr);
    result = row.body(reader);
  });
  // A page that hears the answer never finds the id still registered.
  op.reset();
  if (!result) result = fail(failure_answer(result.error()));
  call.answer(std::move(result));
}

bool Dispatcher::dispatch(shell::CommandCall call) {
  const CommandRow* row = table_.find(call.name);
  if (row == nullptr) return false;
  if (row->runs == Runs::OnLoop) {
    run(*row, call, nullptr);
    return true;
  }
  auto op = register_on_receipt(*row, call, app_.transfer_ops);
  const auto answer = call.answer;
  try {
    ChangeScope scope = row->scope ? row->scope(call.args ? *call.args : Json()) : ChangeScope{};
    lanes_.spawn(*row, std::move(scope),
                 [this, row, call = std::move(call), op = std::move(op)]() mutable { run(*row, call, std::move(op)); });
  } catch (const std::system_error& error) {
    // No thread could be had: the task was not queued and will never answer.
    answer(fail("Cannot start command " + row->name + ": " + error.what()));
  }
  return true;
}

}  // namespace dispatch
