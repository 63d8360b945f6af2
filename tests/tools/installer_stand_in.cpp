// Stands in for a downloaded installer: writes its own path and every descriptor it was
// started with beyond the standard three, one per line, to the file FM_STAND_IN_LOG names.
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int, char** argv) {
  const char* log_path = std::getenv("FM_STAND_IN_LOG");
  if (log_path == nullptr) return 1;
  std::string lines = std::string("started ") + argv[0] + "\n";
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(fds)) {
      const int fd = std::atoi(entry->d_name);
      if (entry->d_name[0] != '.' && fd > 2 && fd != dirfd(fds)) lines += std::string("fd ") + entry->d_name + "\n";
    }
    closedir(fds);
  }
  if (std::FILE* log = std::fopen(log_path, "a")) {
    std::fputs(lines.c_str(), log);
    std::fclose(log);
  }
  return 0;
}
