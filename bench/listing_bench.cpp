// The back end's listing, folder-size and search work as the page's commands do it, repeated in
// one process as in the running program; prints the best wall-clock seconds of five runs.
//   listing_bench list DIR | size DIR | search DIR QUERY
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "common/json.h"
#include "fs_services/directory_listing.h"
#include "fs_services/file_search.h"

namespace {

constexpr int runs = 5;

int usage() {
  std::fprintf(stderr, "usage: listing_bench list DIR | size DIR | search DIR QUERY\n");
  return 2;
}

// Best wall-clock seconds of `runs` calls of `work`; `work` answers a short summary.
double best_seconds(const std::function<std::string()>& work, std::string& summary) {
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    summary = work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string mode = argv[1];
  const std::string dir = argv[2];
  const std::string query = argc >= 4 ? argv[3] : "";
  std::function<std::string()> work;
  if (mode == "list") {
    // Built, sorted and serialized as the command's answer is.
    work = [&] {
      const auto json = fs_services::read_directory_json(dir, true);
      if (!json) return json.error().text;
      return std::to_string(json->bytes.size()) + " bytes of JSON";
    };
  } else if (mode == "size") {
    work = [&] { return std::to_string(fs_services::calculate_dir_size(dir)) + " bytes"; };
  } else if (mode == "search" && argc >= 4) {
    work = [&] {
      return std::to_string(fs_services::search_files(dir, query, UINT64_MAX, {}).entries.size()) + " found";
    };
  } else {
    return usage();
  }
  std::string summary;
  const double seconds = best_seconds(work, summary);
  std::fprintf(stderr, "%s\n", summary.c_str());
  std::printf("%.4f\n", seconds);
  return 0;
}
