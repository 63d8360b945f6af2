// The pieces of large answers on their way to one page. Handed over all at once, they would
// hold the window's loop while each is passed on, and queue up in the page, where any later
// answer waits behind all of them; so a piece goes only once the page is through with all but
// one of those before it; and the rest of an answer the page stopped taking goes not at all.
// Main thread.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace shell::gtk {

class AnswerFeed {
 public:
  // Calls the page's function with one piece's arguments; `done` runs once the page has run it
  // (or could not), told whether the page takes the answer's further pieces.
  using CallPage = std::function<void(GVariant* arguments, std::function<void(bool takes_more)> done)>;

  explicit AnswerFeed(CallPage call_page);
  AnswerFeed(const AnswerFeed&) = delete;
  AnswerFeed& operator=(const AnswerFeed&) = delete;
  // The page's calls still under way hand nothing more over.
  ~AnswerFeed();

  // Queues the pieces' arguments (floating a{sv} variants, taken) to go in order after those
  // queued before; `after` runs on the main thread once the page has had the last of them.
  void push(std::vector<GVariant*> pieces, std::function<void()> after);
  // Drops every piece not yet handed over: the page that asked is gone.
  void clear();

 private:
  struct Piece {
    GVariant* arguments;
    std::uint64_t answer;         // which push it came with
    std::function<void()> after;  // of the answer's last piece
  };
  struct State {
    CallPage call_page;
    std::deque<Piece> queued;
    int in_flight = 0;
    std::uint64_t answers = 0;
    ~State();
  };
  static void pump(const std::shared_ptr<State>& state);
  // Drops the queued pieces of `answer`, running its `after`.
  static void drop(State& state, std::uint64_t answer);

  std::shared_ptr<State> state_;
};

}  // namespace shell::gtk
