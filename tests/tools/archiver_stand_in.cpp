// Stands in for an archiver this machine does not have: appends its arguments, one per line
// after a "--- call" line, to the file named by FM_STAND_IN_LOG and exits with the status
// in FM_STAND_IN_EXIT (0 when unset).
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (const char* log_path = std::getenv("FM_STAND_IN_LOG")) {
    if (std::FILE* log = std::fopen(log_path, "a")) {
      std::fputs("--- call\n", log);
      for (int i = 1; i < argc; ++i) std::fprintf(log, "%s\n", argv[i]);
      std::fclose(log);
    }
  }
  const char* status = std::getenv("FM_STAND_IN_EXIT");
  return status != nullptr ? std::atoi(status) : 0;
}
