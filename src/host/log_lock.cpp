/*
 * Takes the mutex first, then the folder lock, following the member order.
 */
#include "host/log_lock.h"

namespace host {
namespace {
std::mutex& log_mutex() {
  static std::mutex mutex;
  return mutex;
}
}  // namespace

LogLock::LogLock(const std::string& logs_dir) : in_process_(log_mutex()), folder_(logs_dir) {}

}  // namespace host
