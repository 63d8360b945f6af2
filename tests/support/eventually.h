// Waiting for what another thread or process makes true when there is nothing to be woken by:
// the condition is looked at again and again; the limit only keeps a broken case from hanging.
#pragma once

#include <chrono>
#include <thread>

namespace test_support {

template <typename Condition>
bool eventually(Condition&& condition, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace test_support
