// Downloads one installer address into TMPDIR through the back end's update download, as the
// settings page's download does; bench/compare_update.sh times it against curl.
//   update_bench URL
#include <cstdio>

#include "install/update_fetch.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: update_bench URL\n", stderr);
    return 2;
  }
  unsigned events = 0;
  auto saved = install::download_update(argv[1], [&](std::uint32_t) { ++events; });
  if (!saved) {
    std::fprintf(stderr, "%s\n", saved.error().text.c_str());
    return 1;
  }
  std::printf("%s (%u progress events)\n", saved->c_str(), events);
  return 0;
}
