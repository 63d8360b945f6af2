#include "dispatch/dispatcher.h"

#include <atomic>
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

void Dispatcher::queue_item_change(const CommandRow& row, shell::CommandCall call, std::shared_ptr<RegisteredOp> op) {
  // Exactly one of the task, the refusal and a cancel before the start has the call.
  struct Queued {
    shell::CommandCall call;
    std::shared_ptr<RegisteredOp> op;
  };
  auto queued = std::make_shared<Queued>(Queued{std::move(call), std::move(op)});
  const CommandRow* const at = &row;
  // Set once queued: a cancel before then finds nothing to take back, and reaches the body.
  auto ticket = std::make_shared<std::atomic<ItemChangeLane::Ticket>>(0);
  if (queued->op) {
    queued->op->on_cancel([this, at, ticket, weak = std::weak_ptr<Queued>(queued)] {
      const auto taken = weak.lock();
      if (!taken || ticket->load() == 0 || !lanes_.withdraw_item_change(ticket->load())) return;
      taken->op.reset();
      taken->call.answer(at->cancelled_before_start ? Result<Json>(*at->cancelled_before_start)
                                                    : fail(failure_answer(Failure::cancel())));
    });
  }
  Json args = queued->call.args ? *queued->call.args : Json();
  try {
    ticket->store(lanes_.spawn_item_change([at, args = std::move(args)] { return at->scope(args); },
                                           [this, at, queued] { run(*at, queued->call, std::move(queued->op)); },
                                           [at, queued](const std::string& why) {
                                             queued->op.reset();
                                             queued->call.answer(fail("Cannot start command " + at->name + ": " + why));
                                           }));
  } catch (const std::system_error& error) {
    // No thread could be had: the task was not queued and will never answer.
    queued->op.reset();
    queued->call.answer(fail("Cannot start command " + row.name + ": " + error.what()));
  }
}

bool Dispatcher::dispatch(shell::CommandCall call) {
  const CommandRow* row = table_.find(call.name);
  if (row == nullptr) return false;
  if (row->runs == Runs::OnLoop) {
    run(*row, call, nullptr);
    return true;
  }
  auto op = register_on_receipt(*row, call, app_.transfer_ops);
  if (row->runs == Runs::ItemChanges) {
    queue_item_change(*row, std::move(call), std::move(op));
    return true;
  }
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
