// A copy whose target replaces nothing, when its name is taken: it goes to the next name it
// is offered, or nowhere, and what stands there stays; with unnamed files and without them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "fs_services/transfer_fixtures.h"
#include "platform/fault_injection.h"
#include "platform/file_copy.h"
#include "support/fault_scope.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::fault_injection::Call;
using platform::file_copy::Outcome;
using Tree = std::map<std::string, std::string>;

// One row of the table. With link set the test calls copy_link, otherwise copy_file. The
// destination is compared with everything tree_of lists in dst, so an extra entry fails a row just
// as a wrong one does.
struct TakenTarget {
  const char* label;
  bool link;
  bool unnamed_files;
  bool next_name;  // offers "x (2)" once x is found taken
  Outcome outcome;
  Tree destination;
};

// GoogleTest finds this by the namespace of its argument and prints the label where it would
// otherwise dump the struct's bytes.
void PrintTo(const TakenTarget& taken, std::ostream* out) { *out << taken.label; }

class TakenTargets : public testing::TestWithParam<TakenTarget> {};

TEST_P(TakenTargets, GoToTheNextNameOrNowhere) {
  const auto& param = GetParam();
  test_support::ScratchFolder scratch;
  const std::string source = scratch.write("src/x", "new");
  // Nothing named far is made in src, so the link points nowhere. The copy has to remake the link
  // itself, which the tree shows as "-> far".
  if (param.link) fs::create_symlink("far", scratch.path("src/link"));
  scratch.write("dst/x", "there");
  test_support::FaultScope faults;
  if (!param.unnamed_files)
    faults.inject({Call::CreateUnnamed, "", 0, 0, platform::fault_injection::Error::Unsupported, {}});
  bool offered = false;
  // Gives one further name at most, and nullopt ends the offers. The lambda holds param and
  // offered by reference, so the target must not outlive them.
  const platform::EntryTarget target(scratch.path("dst/x"), [&]() -> std::optional<std::string> {
    if (!param.next_name || offered) return std::nullopt;
    offered = true;
    return scratch.path("dst/x (2)");
  });

  // No row expects Stopped, so a run that never set the outcome could not pass.
  Outcome outcome = Outcome::Stopped;
  if (param.link) {
    // A taken name is an outcome and not an error: the result holds a value in the Taken rows too.
    auto linked = platform::file_copy::copy_link(scratch.path("src/link"), target);
    ASSERT_TRUE(linked) << linked.error().text;
    outcome = *linked;
  } else {
    const platform::file_copy::Observer observer{[] { return false; }, [](std::uint64_t) {}};
    auto copied = platform::file_copy::copy_file(source, target, observer);
    ASSERT_TRUE(copied) << copied.error().cause;
    outcome = *copied;
  }
  faults.disarm();
  EXPECT_EQ(outcome, param.outcome);
  EXPECT_EQ(test_support::tree_of(scratch.path("dst")), param.destination);
}

// In file_next_name, x is found taken, the callback offers "x (2)" and the copy completes there,
// leaving "there" in x and "new" in "x (2)". In file_nowhere the first call already answers
// nullopt, so the outcome is Taken and dst holds x alone.
INSTANTIATE_TEST_SUITE_P(
    FilesAndLinks, TakenTargets,
    testing::Values(
        TakenTarget{"file_next_name", false, true, true, Outcome::Completed, {{"x", "there"}, {"x (2)", "new"}}},
        TakenTarget{"file_nowhere", false, true, false, Outcome::Taken, {{"x", "there"}}},
        TakenTarget{"file_next_name_without_unnamed_files",
                    false,
                    false,
                    true,
                    Outcome::Completed,
                    {{"x", "there"}, {"x (2)", "new"}}},
        TakenTarget{"file_nowhere_without_unnamed_files", false, false, false, Outcome::Taken, {{"x", "there"}}},
        TakenTarget{"link_next_name", true, true, true, Outcome::Completed, {{"x", "there"}, {"x (2)", "-> far"}}},
        TakenTarget{"link_nowhere", true, true, false, Outcome::Taken, {{"x", "there"}}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
