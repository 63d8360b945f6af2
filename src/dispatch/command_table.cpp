/*
 * Keeps the commands by name. The three adding methods differ in which lanes they refuse and
 * whether they take a scope; all end in `insert`, which panics on a name already there, so a row
 * is never replaced.
 */
#include "dispatch/command_table.h"

#include "common/panic.h"

namespace dispatch {

void CommandTable::add(std::string name, Runs runs, CommandBody body, OpRegistration op) {
  if (runs == Runs::ItemChanges) common::panic("an item change is added with its scope: " + name);
  // With an empty scope the dispatcher passes on a default ChangeScope, which names no volumes.
  insert(CommandRow{std::move(name), runs, std::move(body), op, nullptr});
}

void CommandTable::add_item_change(std::string name, ScopeOf scope, CommandBody body, OpRegistration op,
                                   std::optional<Json> cancelled_before_start) {
  insert(CommandRow{std::move(name), Runs::ItemChanges, std::move(body), op, std::move(scope),
                    std::move(cancelled_before_start)});
}

void CommandTable::add_touching(std::string name, Runs runs, ScopeOf scope, CommandBody body, OpRegistration op) {
  if (runs == Runs::ItemChanges) common::panic("an item change is added as one: " + name);
  insert(CommandRow{std::move(name), runs, std::move(body), op, std::move(scope)});
}

void CommandTable::insert(CommandRow row) {
  if (rows_.count(row.name) != 0) common::panic("command added twice: " + row.name);
  // Copied, not moved, since the row keeps its own name for messages and lane bookkeeping.
  std::string key = row.name;
  rows_.emplace(std::move(key), std::move(row));
}

// The pointer stays valid when later adds rehash the map, as std::unordered_map does not move its
// elements.
const CommandRow* CommandTable::find(std::string_view name) const {
  auto found = rows_.find(std::string(name));
  return found == rows_.end() ? nullptr : &found->second;
}

}  // namespace dispatch
