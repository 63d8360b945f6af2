// Stands in for an archiver this machine does not have: appends its arguments, one per line
// after a "--- call" line, to the file named by FM_STAND_IN_LOG, writes FM_STAND_IN_OUTPUT to
// its standard output, makes the archive of a packing call ("a", the archive after "--") a file
// that says so, and exits with the status in FM_STAND_IN_EXIT (0 when unset).
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (const char* log_path = std::getenv("FM_STAND_IN_LOG")) {
    if (std::FILE* log = std::fopen(log_path, "a")) {
      std::fputs("--- call\n", log);
      for (int i = 1; i < argc; ++i) std::fprintf(log, "%s\n", argv[i]);
      std::fclose(log);
    }
  }
  if (const char* output = std::getenv("FM_STAND_IN_OUTPUT")) std::fputs(output, stdout);
  if (argc > 1 && std::strcmp(argv[1], "a") == 0) {
    for (int i = 2; i + 1 < argc; ++i) {
      if (std::strcmp(argv[i], "--") != 0) continue;
      if (std::FILE* archive = std::fopen(argv[i + 1], "wb")) {
        std::fputs("stand-in archive", archive);
        std::fclose(archive);
      }
      break;
    }
  }
  const char* status = std::getenv("FM_STAND_IN_EXIT");
  return status != nullptr ? std::atoi(status) : 0;
}
