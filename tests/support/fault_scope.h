// Faults armed for one test through the platform's fault seam, all disarmed when it ends.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/fault_injection.h"

namespace test_support {

class FaultScope {
 public:
  FaultScope() = default;
  FaultScope(const FaultScope&) = delete;
  FaultScope& operator=(const FaultScope&) = delete;
  ~FaultScope() { disarm(); }

  void inject(platform::fault_injection::Fault fault) {
    armed_.push_back(platform::fault_injection::inject(std::move(fault)));
  }
  // Disarms the faults (early, before the test looks at the outcome). A fault that never
  // acted means the test did not reach what it meant to test.
  void disarm() {
    for (const auto number : armed_) EXPECT_GT(platform::fault_injection::fired(number), 0u) << "fault " << number;
    armed_.clear();
    platform::fault_injection::clear();
  }

 private:
  std::vector<std::size_t> armed_;
};

}  // namespace test_support
