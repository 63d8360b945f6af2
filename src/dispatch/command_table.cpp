#include "dispatch/command_table.h"

#include "common/panic.h"

namespace dispatch {

void CommandTable::add(std::string name, Runs runs, CommandBody body, OpRegistration op) {
  if (rows_.count(name) != 0) common::panic("command added twice: " + name);
  std::string key = name;
  rows_.emplace(std::move(key), CommandRow{std::move(name), runs, std::move(body), op});
}

const CommandRow* CommandTable::find(std::string_view name) const {
  auto found = rows_.find(std::string(name));
  return found == rows_.end() ? nullptr : &found->second;
}

}  // namespace dispatch
