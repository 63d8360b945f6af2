// A page's events: kept until its document has loaded and then delivered in order, handed to
// the listeners of their own event only, and never to a listener removed or of an old document.
#include "shell/page_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/ipc_message.h"

namespace {

class PageEventsTest : public testing::Test {
 protected:
  // Builds the expected script with the ids in the order given, so a test also pins the order in
  // which listeners are named.
  static std::string delivered(const std::string& event, int payload, std::vector<std::uint64_t> ids) {
    return shell::event_script(event, Json(payload), ids);
  }

  // Declared before events, so it is built first and destroyed last; the callback pushes into it
  // through this.
  std::vector<std::string> scripts;
  shell::PageEvents events{[this](const std::string& script) { scripts.push_back(script); }};
};

TEST_F(PageEventsTest, EventsSentBeforeTheLoadReachItsListenersInOrderOnceLoaded) {
  events.document_committed();
  events.send("a", Json(1));
  events.send("b", Json(2));
  // The page registers its listeners while it loads.
  events.add_listener("a", 1);
  events.add_listener("b", 2);
  events.send("a", Json(3));
  EXPECT_TRUE(scripts.empty());

  // Listeners are looked up at delivery, not when an event is sent: the first "a" was sent before
  // listener 1 existed and still reaches it.
  events.document_loaded();
  EXPECT_EQ(scripts,
            (std::vector<std::string>{delivered("a", 1, {1}), delivered("b", 2, {2}), delivered("a", 3, {1})}));
  // Delivered once only.
  scripts.clear();
  // A repeated load report must find the queue already emptied.
  events.document_loaded();
  EXPECT_TRUE(scripts.empty());
}

TEST_F(PageEventsTest, ALoadedPageGetsAnEventAtOnceByTheListenersOfItAlone) {
  events.document_committed();
  events.document_loaded();
  events.add_listener("a", 3);
  events.add_listener("a", 1);
  events.add_listener("b", 2);
  events.send("a", Json(7));
  events.send("unheard", Json(8));
  // The ids come out in ascending order although 3 was registered before 1. The event nobody
  // listens to yields no script at all, not one with an empty list.
  EXPECT_EQ(scripts, (std::vector<std::string>{delivered("a", 7, {1, 3})}));
}

TEST_F(PageEventsTest, ARemovedListenerGetsNothingMore) {
  events.document_loaded();
  events.add_listener("a", 1);
  events.add_listener("a", 2);
  events.remove_listener(1);
  events.send("a", Json(1));
  events.remove_listener(2);
  events.remove_listener(9);  // never registered
  events.send("a", Json(2));
  EXPECT_EQ(scripts, (std::vector<std::string>{delivered("a", 1, {2})}));
}

TEST_F(PageEventsTest, ANewDocumentHasNoneOfTheOldListenersAndWaitsForItsLoad) {
  events.document_loaded();
  events.add_listener("a", 1);
  // Committing a new document after a load drops listener 1 and starts the waiting again, so the
  // event sent next is kept until the second load and then reaches listener 5 only.
  events.document_committed();
  events.send("a", Json(1));
  EXPECT_TRUE(scripts.empty());
  events.add_listener("a", 5);
  events.document_loaded();
  EXPECT_EQ(scripts, (std::vector<std::string>{delivered("a", 1, {5})}));
}

TEST_F(PageEventsTest, APageThatNeverLoadsKeepsOnlyTheNewestEvents) {
  events.add_listener("a", 1);
  // Three more than are kept: payloads 0, 1 and 2 are dropped as the oldest, so delivery starts at
  // 3 and ends with the last one sent.
  const int sent = static_cast<int>(shell::max_kept_events) + 3;
  for (int i = 0; i < sent; ++i) events.send("a", Json(i));
  events.document_loaded();
  ASSERT_EQ(scripts.size(), shell::max_kept_events);
  EXPECT_EQ(scripts.front(), delivered("a", 3, {1}));
  EXPECT_EQ(scripts.back(), delivered("a", sent - 1, {1}));
}

}  // namespace
