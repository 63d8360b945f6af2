// The pieces of large answers go to the page two at a time, each once the page is through with
// all but one of those before it, in order; a page that is gone gets none of the rest, and an
// answer the page stopped taking none of its rest.
#include "shell/gtk/answer_feed.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace shell::gtk {
namespace {

// A page that notes the pieces it was handed and finishes them when the test says.
struct RecordingPage {
  std::vector<std::string> handed;
  std::vector<std::function<void(bool)>> unfinished;

  AnswerFeed::CallPage caller() {
    return [this](GVariant* arguments, std::function<void(bool)> done) {
      handed.emplace_back(g_variant_get_string(arguments, nullptr));
      unfinished.push_back(std::move(done));
    };
  }
  // `takes_more` false: the page takes none of that answer's further pieces.
  void finish_oldest(bool takes_more = true) {
    auto done = std::move(unfinished.front());
    unfinished.erase(unfinished.begin());
    done(takes_more);
  }
};

std::vector<GVariant*> pieces(const std::vector<std::string>& texts) {
  std::vector<GVariant*> made;
  for (const std::string& text : texts) made.push_back(g_variant_new_string(text.c_str()));
  return made;
}

TEST(AnswerFeed, HandsPiecesOverAsThePageFinishesThem) {
  RecordingPage page;
  AnswerFeed feed(page.caller());
  int afters = 0;
  feed.push(pieces({"a0", "a1", "a2", "a3"}), [&] { ++afters; });
  feed.push(pieces({"b0"}), [&] { afters += 10; });
  EXPECT_EQ(page.handed, (std::vector<std::string>{"a0", "a1"}));
  page.finish_oldest();
  EXPECT_EQ(page.handed, (std::vector<std::string>{"a0", "a1", "a2"}));
  page.finish_oldest();
  page.finish_oldest();
  EXPECT_EQ(page.handed, (std::vector<std::string>{"a0", "a1", "a2", "a3", "b0"}));
  EXPECT_EQ(afters, 0);
  page.finish_oldest();  // a3, the first answer's last
  EXPECT_EQ(afters, 1);
  page.finish_oldest();
  EXPECT_EQ(afters, 11);
  EXPECT_TRUE(page.unfinished.empty());
}

TEST(AnswerFeed, GivesAGonePageNoneOfTheRest) {
  RecordingPage page;
  bool after_ran = false;
  {
    AnswerFeed feed(page.caller());
    feed.push(pieces({"a0", "a1", "a2"}), [&] { after_ran = true; });
    feed.clear();  // a new document
    feed.push(pieces({"b0", "b1", "b2"}), nullptr);
    page.finish_oldest();
    page.finish_oldest();
    EXPECT_EQ(page.handed, (std::vector<std::string>{"a0", "a1", "b0", "b1"}));
  }
  // The window closed with two pieces under way: their calls still end, and nothing follows.
  page.finish_oldest();
  page.finish_oldest();
  EXPECT_EQ(page.handed, (std::vector<std::string>{"a0", "a1", "b0", "b1"}));
  EXPECT_FALSE(after_ran);
}

TEST(AnswerFeed, HandsOverNoMoreOfAnAnswerThePageStoppedTaking) {
  RecordingPage page;
  AnswerFeed feed(page.caller());
  std::vector<std::string> afters;
  feed.push(pieces({"a0", "a1", "a2", "a3", "a4"}), [&] { afters.emplace_back("a"); });
  feed.push(pieces({"b0", "b1"}), [&] { afters.emplace_back("b"); });
  page.finish_oldest();       // a0
  page.finish_oldest(false);  // a1: the page's taker stopped; a2 is under way already
  EXPECT_EQ(afters, (std::vector<std::string>{"a"}));
  page.finish_oldest(false);  // a2, to a settled call
  page.finish_oldest();
  page.finish_oldest();
  EXPECT_EQ(page.handed, (std::vector<std::string>{"a0", "a1", "a2", "b0", "b1"}));
  EXPECT_EQ(afters, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(page.unfinished.empty());
}

}  // namespace
}  // namespace shell::gtk
