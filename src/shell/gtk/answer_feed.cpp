#include "shell/gtk/answer_feed.h"

#include <utility>

namespace shell::gtk {
namespace {

// Two in flight: the page reads one while the next is passed to it, and an answer sent beside
// them waits behind at most those two.
constexpr int pieces_in_flight = 2;

}  // namespace

AnswerFeed::State::~State() {
  for (Piece& piece : queued) g_variant_unref(piece.arguments);
}

AnswerFeed::AnswerFeed(CallPage call_page) : state_(std::make_shared<State>()) {
  state_->call_page = std::move(call_page);
}

AnswerFeed::~AnswerFeed() {
  clear();
  state_->call_page = nullptr;
}

void AnswerFeed::push(std::vector<GVariant*> pieces, std::function<void()> after) {
  const std::uint64_t answer = ++state_->answers;
  for (std::size_t at = 0; at < pieces.size(); ++at) {
    state_->queued.push_back({g_variant_ref_sink(pieces[at]), answer, at + 1 == pieces.size() ? after : nullptr});
  }
  pump(state_);
}

void AnswerFeed::clear() {
  for (Piece& piece : state_->queued) g_variant_unref(piece.arguments);
  state_->queued.clear();
}

void AnswerFeed::drop(State& state, std::uint64_t answer) {
  std::function<void()> after;
  std::erase_if(state.queued, [&](Piece& piece) {
    if (piece.answer != answer) return false;
    if (piece.after) after = std::move(piece.after);
    g_variant_unref(piece.arguments);
    return true;
  });
  if (after) after();
}

void AnswerFeed::pump(const std::shared_ptr<State>& state) {
  while (state->call_page && state->in_flight < pieces_in_flight && !state->queued.empty()) {
    Piece piece = std::move(state->queued.front());
    state->queued.pop_front();
    ++state->in_flight;
    // The page may call back after the feed is gone (its window closed): the state stays until then.
    state->call_page(piece.arguments, [state, answer = piece.answer, after = std::move(piece.after)](bool takes_more) {
      --state->in_flight;
      if (after) after();
      if (!takes_more) drop(*state, answer);
      pump(state);
    });
    g_variant_unref(piece.arguments);
  }
}

}  // namespace shell::gtk
