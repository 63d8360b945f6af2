/*
 * Takes the mutex, then an exclusive flock on the logs folder; a wait broken by a signal is
 * resumed, any other failure leaves just the mutex.
 */
#include "host/log_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace host {
namespace {
std::mutex& log_mutex() {
  static std::mutex mutex;
  return mutex;
}
}  // namespace

LogLock::LogLock(const std::string& logs_dir)
    : in_process_(log_mutex()), folder_(::open(logs_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (!folder_.valid()) return;
  while (::flock(folder_.get(), LOCK_EX) != 0 && errno == EINTR) {
  }
}

}  // namespace host
