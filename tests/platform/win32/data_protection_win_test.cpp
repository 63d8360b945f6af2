// The data protection API under the test's own user.
#include <gtest/gtest.h>

#include "../sealing_checks.h"

namespace {

TEST(DataProtectionWin, SealedBytesRoundTripAndRefuseTampering) {
  test_support::expect_sealed_round_trips_and_refuses_tampering();
}

}  // namespace
