// Stands in for a downloaded installer: writes its own path and every descriptor it was
// started with beyond the standard three, one per line, to the file FM_STAND_IN_LOG names.
// The file is written whole under another name and then renamed, so that a reader who sees
// it sees all of it.
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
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
  // A record already there (an earlier start) is kept before this one.
  std::ostringstream earlier;
  earlier << std::ifstream(log_path, std::ios::binary).rdbuf();
  const std::string partial = std::string(log_path) + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << earlier.str() << lines;
    if (!out.flush()) return 1;
  }
  return std::rename(partial.c_str(), log_path) == 0 ? 0 : 1;
}
