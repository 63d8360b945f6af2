// The program's named commands: how each runs and how its arguments become a call of its body.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dispatch/arg_reader.h"

namespace host {

enum class Runs {
  Sync,   // on the main loop's thread, in arrival order
  Async,  // as a task on the shared runtime
};

// Reads the arguments and calls the body; answers its result or the rejection.
using CommandBody = std::function<Result<Json>(ArgReader&)>;

struct CommandRow {
  std::string name;
  Runs runs;
  CommandBody body;
};

class CommandTable {
 public:
  // Adds a command; a name added twice is a programming error.
  void add(std::string name, Runs runs, CommandBody body);
  // Exact, case-sensitive lookup.
  const CommandRow* find(std::string_view name) const;
  std::size_t size() const { return rows_.size(); }

 private:
  std::unordered_map<std::string, CommandRow> rows_;
};

}  // namespace host
