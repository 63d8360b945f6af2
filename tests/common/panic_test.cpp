// A boundary reports what its body throws once, by the exception's text, and lets nothing past.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/panic.h"

namespace {

// Installs a panic hook that collects the payload of every report, then runs throwing bodies
// through the boundary and checks what reached the hook. The hook is global and captures the
// fixture, so TearDown must remove it before the fixture is destroyed.
class PanicBoundary : public ::testing::Test {
 protected:
  void SetUp() override {
    common::set_panic_hook([this](const common::PanicInfo& info) { reported.push_back(info.payload); });
  }
  void TearDown() override { common::set_panic_hook(nullptr); }
  std::vector<std::string> reported;
};

TEST_F(PanicBoundary, ReportsEachKindOfFailureOnce) {
  EXPECT_TRUE(common::run_reporting_panics([] {}));
  EXPECT_FALSE(common::run_reporting_panics([] { common::panic("broken"); }));
  EXPECT_FALSE(common::run_reporting_panics([] { throw std::runtime_error("no disk"); }));
  // An int carries no text, so the report falls back to "panic".
  EXPECT_FALSE(common::run_reporting_panics([] { throw 7; }));
  // Three entries for four calls: the body that returns normally reports nothing.
  EXPECT_EQ(reported, (std::vector<std::string>{"broken", "no disk", "panic"}));
}

TEST_F(PanicBoundary, NamesTheCallersFile) {
  std::string file;
  // Takes the place of the fixture's hook for this test, so nothing is added to reported.
  common::set_panic_hook([&](const common::PanicInfo& info) { file = info.file; });
  common::run_reporting_panics([] { throw std::runtime_error("x"); });
  EXPECT_EQ(file, "tests/common/panic_test.cpp");
  common::report_exception_as_panic(nullptr);
  EXPECT_EQ(file, "tests/common/panic_test.cpp");
}

}  // namespace
