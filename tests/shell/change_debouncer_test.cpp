// When a stream of changes is reported, on a clock the test moves by hand.
#include "shell/change_debouncer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::ChangeDebouncer;
using std::chrono::milliseconds;

// At `at_ms`: a change, or a look whether a report is due (and whether one is expected).
struct Step {
  // Both reported and quiet ask whether a report is due; they differ only in the answer expected.
  enum What { change, reported, quiet } what;
  int at_ms;
};

struct Case {
  std::string name;
  int delay_ms;
  std::vector<Step> steps;
};

// At a multiple of the delay, the look comes before the change of the same moment. With changes
// every 10 ms and a delay of 100, the report at 100 ends the first wait and the change at 100
// starts the next, due at 200. In the other order, that change would join the first report and the
// next wait would start at 110. The delay must be a multiple of the interval and not zero.
std::vector<Step> steady_stream(int every_ms, int until_ms, int delay_ms) {
  std::vector<Step> steps;
  for (int at = 0; at <= until_ms; at += every_ms) {
    if (at > 0 && at % delay_ms == 0) steps.push_back({Step::reported, at});
    steps.push_back({Step::change, at});
  }
  return steps;
}

TEST(ChangeDebouncer, ReportsOnceADelayAfterTheFirstUnreportedChange) {
  const std::vector<Case> cases = {
      {"nothing changed", 300, {{Step::quiet, 0}, {Step::quiet, 1000}}},
      {"one change", 300, {{Step::change, 0}, {Step::quiet, 299}, {Step::reported, 300}, {Step::quiet, 5000}}},
      {"a burst is one report",
       300,
       {{Step::change, 10},
        {Step::change, 11},
        {Step::change, 200},
        {Step::change, 309},
        {Step::quiet, 309},
        {Step::reported, 310},
        {Step::quiet, 700}}},
      {"a change after a report starts a new wait",
       100,
       {{Step::change, 0}, {Step::reported, 150}, {Step::change, 160}, {Step::quiet, 259}, {Step::reported, 260}}},
      {"a late look still reports once", 100, {{Step::change, 0}, {Step::reported, 10000}, {Step::quiet, 10001}}},
      {"no delay reports at once", 0, {{Step::change, 5}, {Step::reported, 5}, {Step::quiet, 5}}},
      {"a steady stream is reported once per delay", 100, steady_stream(10, 400, 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = ChangeDebouncer::Clock::time_point{} + std::chrono::hours(1);
    ChangeDebouncer debouncer(milliseconds(c.delay_ms));
    for (const Step& step : c.steps) {
      const auto now = start + milliseconds(step.at_ms);
      if (step.what == Step::change) {
        debouncer.note_change(now);
        // The due time is read on the next line, so the test has to stop here if there is none.
        ASSERT_TRUE(debouncer.due().has_value()) << "at " << step.at_ms;
        // Later changes never push the report back: in the burst case the change at 309 leaves it
        // due at 310, well before 309 + 300.
        EXPECT_LE(*debouncer.due(), now + milliseconds(c.delay_ms)) << "at " << step.at_ms;
      } else {
        // Taking a due report also clears it, so a second look at the same moment finds nothing.
        EXPECT_EQ(debouncer.take_due(now), step.what == Step::reported) << "at " << step.at_ms;
      }
    }
  }
}

TEST(ChangeDebouncer, SaysWhenTheNextReportIsDue) {
  const auto start = ChangeDebouncer::Clock::time_point{};
  ChangeDebouncer debouncer(milliseconds(300));
  EXPECT_FALSE(debouncer.due().has_value());
  debouncer.note_change(start + milliseconds(40));
  debouncer.note_change(start + milliseconds(90));
  // The wait runs from the first change, 40 + 300 = 340; the one at 90 does not move it.
  EXPECT_EQ(debouncer.due(), start + milliseconds(340));
  EXPECT_TRUE(debouncer.take_due(start + milliseconds(340)));
  EXPECT_FALSE(debouncer.due().has_value());
}

}  // namespace
