// Serialises every change to the error log: one mutex for the threads of this process and the
// platform's folder lock on the logs folder for other processes of the program.
#pragma once

#include <mutex>
#include <string>

#include "platform/folder_lock.h"

namespace host {

class LogLock {
 public:
  // Blocks until both locks are held. When `logs_dir` cannot be opened (not created yet) only
  // the in-process lock is taken.
  explicit LogLock(const std::string& logs_dir);
  LogLock(const LogLock&) = delete;
  LogLock& operator=(const LogLock&) = delete;

 private:
  std::unique_lock<std::mutex> in_process_;
  platform::FolderLock folder_;  // declared last: released first
};

}  // namespace host
