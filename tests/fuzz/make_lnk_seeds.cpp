// Writes a few well-formed shortcut files into the folder named by the first argument, as the
// fuzzer's starting corpus.
#include <fstream>
#include <string>

#include "fs_services/lnk_bytes.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  using test_support::LnkSpec;
  const std::pair<const char*, LnkSpec> seeds[] = {
      {"relative", {.relative_path = "..\\Data\\doc.txt"}},
      {"ansi", {.name = "Doc", .relative_path = "doc.txt", .unicode = false}},
      {"base", {.id_list = std::string(20, '\x14'), .local_base_path = "C:\\Data\\doc.txt"}},
      {"suffix", {.local_base_path = "C:\\Data\\", .common_path_suffix = "doc.txt", .relative_path = "doc.txt"}},
      {"non_bmp", {.relative_path = "\xF0\x9F\x93\x84.txt"}},
      {"no_info", {.local_base_path = "C:\\x", .force_no_link_info = true}},
  };
  for (const auto& [name, spec] : seeds) {
    std::ofstream(std::string(argv[1]) + "/" + name + ".lnk", std::ios::binary) << test_support::lnk_bytes(spec);
  }
  return 0;
}
