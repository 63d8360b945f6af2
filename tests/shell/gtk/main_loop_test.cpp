#include "shell/gtk/main_loop.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

namespace shell::gtk {
namespace {

// Notes the thread that destroys it.
struct Destroyed {
  std::optional<std::thread::id>& by;
  ~Destroyed() { by = std::this_thread::get_id(); }
};

// Runs the default main context until `done` holds; each iteration waits for a source to dispatch.
template <typename Done>
void iterate_until(Done done) {
  while (!done()) g_main_context_iteration(nullptr, TRUE);
}

TEST(ShareFromMainThread, LastReleaseOnAnotherThreadDeletesOnTheMainThread) {
  std::optional<std::thread::id> destroyed_by;
  auto shared = share_from_main_thread(std::make_unique<Destroyed>(destroyed_by));
  std::thread worker([held = std::move(shared)]() mutable { held.reset(); });
  worker.join();
  iterate_until([&] { return destroyed_by.has_value(); });
  EXPECT_EQ(*destroyed_by, std::this_thread::get_id());
}

TEST(ShareFromMainThread, LastReleaseOnTheMainThreadDeletesAtOnce) {
  std::optional<std::thread::id> destroyed_by;
  auto shared = share_from_main_thread(std::make_unique<Destroyed>(destroyed_by));
  shared.reset();
  ASSERT_TRUE(destroyed_by.has_value());
  EXPECT_EQ(*destroyed_by, std::this_thread::get_id());
}

}  // namespace
}  // namespace shell::gtk
