#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "common/system_error.h"
#include "platform/posix/posix_fd.h"

extern char** environ;

namespace platform::process {
namespace {

std::vector<char*> c_argv(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const auto& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Spawns with standard input from /dev/null and, when `output_fd` >= 0, standard output and
// error into it; the child starts a session of its own so that it outlives a closing terminal.
Result<pid_t> spawn(const std::vector<std::string>& argv, int output_fd, bool new_session) {
  if (argv.empty()) return fail(common::system_error_text(EINVAL));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (output_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, output_fd, 2);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (new_session) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  auto pointers = c_argv(argv);
  pid_t pid = 0;
  const int status = posix_spawnp(&pid, argv[0].c_str(), &actions, &attributes, pointers.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (status != 0) return fail(common::system_error_text(status));
  return pid;
}

}  // namespace

Result<void> spawn_detached(const std::vector<std::string>& argv) {
  auto pid = spawn(argv, -1, true);
  if (!pid) return fail(pid.error());
  // Not waited for by the caller; a small waiter reaps it so that no zombie stays behind.
  std::thread([child = *pid] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

Result<Finished> run_and_wait(const std::vector<std::string>& argv) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return fail(common::last_system_error_text());
  UniqueFd read_end(pipe_fds[0]), write_end(pipe_fds[1]);
  auto pid = spawn(argv, write_end.get(), false);
  // The child's copy is then the only writer, so the read ends where its output does.
  write_end.reset();
  if (!pid) return fail(pid.error());
  Finished finished;
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(read_end.get(), buffer, sizeof buffer);
    if (count > 0) {
      finished.output.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  // A child still writing after a failed read gets a broken pipe rather than waiting forever.
  read_end.reset();
  int status = 0;
  while (waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
  }
  finished.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return finished;
}

std::string find_on_path(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string_view remaining = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!remaining.empty()) {
    const auto colon = remaining.find(':');
    std::string dir(remaining.substr(0, colon));
    remaining = colon == std::string_view::npos ? std::string_view() : remaining.substr(colon + 1);
    if (dir.empty()) continue;
    std::string candidate = dir + "/" + name;
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

}  // namespace platform::process
