// Temporaries that a killed copy left behind: ours of an ended writer go, everything else stays.
#include "fs_services/abandoned_temporaries.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fs_services/transfer_fixtures.h"
#include "platform/temporary_name.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::ScratchFolder;

TEST(AbandonedTemporaries, OnlyThoseOfAnEndedWriterAreRemoved) {
  ScratchFolder scratch;
  const std::string target = scratch.path("report.pdf");
  const std::string ended = test_support::temporary_of_ended_writer(target);
  const std::string ended_name = fs::path(ended).filename().string();
  const std::string live = scratch.write(fs::path(platform::temporary_path_for(target)).filename().string(), "live");
  // A folder under the name of an ended writer's temporary, and names that only look like ours.
  const std::string folder = test_support::temporary_of_ended_writer(scratch.path("sub"));
  fs::remove(folder);
  fs::create_directory(folder);
  const std::string random_part = ended_name.substr(ended_name.rfind("partial-") + 8);
  const std::vector<std::string> kept = {
      folder,
      scratch.write(".report.pdf.partial-k3x9a0qe", "an older program's, or the user's"),
      scratch.write(ended_name.substr(1), "no leading dot"),
      scratch.write(ended_name + "x", "one character more"),
      scratch.write(".partial-" + random_part, "no name before it"),
  };
  ASSERT_TRUE(fs::exists(ended));

  fs_services::remove_abandoned_temporaries(scratch.root());
  EXPECT_FALSE(fs::exists(ended));
  EXPECT_TRUE(fs::exists(live));
  for (const auto& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
}

}  // namespace
