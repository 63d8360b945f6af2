#include "dispatch/command_lanes.h"

#include "common/panic.h"

namespace dispatch {

CommandLanes::CommandLanes(std::size_t max_threads)
    : file_work_(max_threads), thumbnails_(max_threads), archiver_(max_threads), request_(max_threads), download_(max_threads) {}

common::TaskRuntime& CommandLanes::lane(Runs runs) {
  switch (runs) {
    case Runs::Stores: return stores_;
    case Runs::ItemChanges: return item_changes_;
    case Runs::Keyring: return keyring_;
    case Runs::FileWork: return file_work_;
    case Runs::Thumbnails: return thumbnails_;
    case Runs::Archiver: return archiver_;
    case Runs::Request: return request_;
    case Runs::Download: return download_;
    case Runs::OnLoop: break;
  }
  common::panic("a command of the window's loop was sent to a lane");
}

}  // namespace dispatch
