/*
 * Tells a crash from a normal end by a file that a run writes at its start and deletes at its end.
 * The check must look before it writes, or it would find its own marker; calling it twice in one
 * run therefore reports an unclean exit.
 */
#include "host/exit_marker.h"

#include <filesystem>
#include <system_error>

#include "common/path_rules.h"
#include "platform/atomic_file.h"
#include "host/data_dir.h"
#include "host/error_log.h"

namespace host {
namespace {
constexpr const char* kMarkerName = ".running";
}

bool check_unclean_exit() {
  const auto dir = logs_dir();
  if (!dir) return false;
  const std::string marker = common::path_rules::join(*dir, kMarkerName);
  std::error_code ignored;
  // A failed query answers false and so counts as a clean exit.
  const bool left_behind = std::filesystem::exists(marker, ignored);
  if (left_behind) append_error_log("unclean-exit", "Previous session did not close cleanly (possible crash).");
  std::filesystem::create_directories(*dir, ignored);
  (void)platform::write_file_atomically(marker, "1");
  return left_behind;
}

void mark_clean_exit() {
  const auto dir = logs_dir();
  if (!dir) return;
  std::error_code ignored;
  std::filesystem::remove(common::path_rules::join(*dir, kMarkerName), ignored);
}

}  // namespace host
