// The program's named commands: how each runs and how its arguments become a call of its body.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dispatch/arg_reader.h"
#include "dispatch/change_scope.h"

namespace dispatch {

// Where a command runs. Only what drives a window or touches nothing but memory runs on the
// window's loop; everything that may wait for the disk, a child program, the keyring or the
// network runs off it, on a lane of its own kind, so that one kind of wait never holds the
// threads another needs. The one-at-a-time lanes keep the arrival order among their commands
// (a save before the load that follows it); item changes keep it among those whose paths meet.
// The side-by-side lanes that reach the file system cap what one set of volumes may hold.
enum class Runs {
  OnLoop,       // on the window's loop, in arrival order, answered at once
  Stores,       // the data folder's stores and the desktop's settings: one at a time, in arrival order
  ItemChanges,  // what reads or changes the user's items (create, rename, delete, restore, copy, move, pack,
                // unpack, through child programs too): side by side, in arrival order where their paths meet
  Keyring,      // the stored cloud tokens: one at a time, in arrival order
  FileWork,     // quick reads and opens of local files (listings, conflict checks, previews), side by side
  Walks,        // walks of whole trees (folder sizes, searches), side by side, never holding FileWork's threads
  Thumbnails,   // thumbnails waiting for their decoders, side by side, never holding FileWork's threads
  Request,      // network requests and the sign-in's wait for the browser, side by side
  Download,     // long network transfers, side by side
};

// Whether the call's «opId» names a cancel flag that is registered when the call is received,
// before the command has a thread, and removed when it ends.
enum class OpRegistration { None, OnReceipt };

// Reads the arguments and calls the body; answers its result or the rejection.
using CommandBody = std::function<Result<Json>(ArgReader&)>;

struct CommandRow {
  std::string name;
  Runs runs;
  CommandBody body;
  OpRegistration op = OpRegistration::None;
  ScopeOf scope;  // what a call touches; none where it names no path or its lane reaches no file system
  // What a call of an item change answers when a cancel takes it back before it started; none:
  // the cancel's failure.
  std::optional<Json> cancelled_before_start = std::nullopt;
};

class CommandTable {
 public:
  // Adds a command; a name added twice is a programming error, and so is an item change here.
  void add(std::string name, Runs runs, CommandBody body, OpRegistration op = OpRegistration::None);
  // Adds a command of Runs::ItemChanges whose calls touch what `scope` reads from their arguments.
  // A cancel of its «opId» (OpRegistration::OnReceipt) before it started answers it
  // `cancelled_before_start` (none: the cancel's failure), and nothing of it runs.
  void add_item_change(std::string name, ScopeOf scope, CommandBody body, OpRegistration op = OpRegistration::None,
                       std::optional<Json> cancelled_before_start = std::nullopt);
  // Adds a command of another lane that reaches the file system (FileWork, Walks, Thumbnails, Download)
  // whose calls touch what `scope` reads from their arguments: they count against its volumes.
  void add_touching(std::string name, Runs runs, ScopeOf scope, CommandBody body,
                    OpRegistration op = OpRegistration::None);
  // Exact, case-sensitive lookup.
  const CommandRow* find(std::string_view name) const;
  std::size_t size() const { return rows_.size(); }

 private:
  void insert(CommandRow row);

  std::unordered_map<std::string, CommandRow> rows_;
};

}  // namespace dispatch
