#include "shell/gtk/page_answers.h"

#include <glib.h>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/free_memory.h"
#include "shell/answer_pieces.h"
#include "shell/answer_text_check.h"
#include "shell/gtk/main_loop.h"
#include "shell/ipc_message.h"

namespace shell::gtk {
namespace {

// The arguments of the page's answer function for piece `part` of call `id`'s answer; takes
// `piece` over without copying it.
GVariant* answer_arguments(std::uint64_t id, bool ok, std::string piece, std::size_t part, bool more) {
  auto* owned = new std::string(std::move(piece));
  GVariant* text = g_variant_new_from_data(
      G_VARIANT_TYPE_STRING, owned->c_str(), owned->size() + 1, TRUE,
      [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&arguments, "{sv}", "id", g_variant_new_double(static_cast<double>(id)));
  // The page takes numbers and texts as arguments, not truth values.
  g_variant_builder_add(&arguments, "{sv}", "ok", g_variant_new_double(ok ? 1 : 0));
  g_variant_builder_add(&arguments, "{sv}", "text", text);
  g_variant_builder_add(&arguments, "{sv}", "part", g_variant_new_double(static_cast<double>(part)));
  g_variant_builder_add(&arguments, "{sv}", "more", g_variant_new_double(more ? 1 : 0));
  return g_variant_builder_end(&arguments);
}

// An answer of this many pieces or more leaves enough freed memory behind to give back.
constexpr std::size_t large_answer_pieces = 16;

}  // namespace

std::function<void(Result<Json>)> answer_to(const std::shared_ptr<AppWindow>& caller, std::uint64_t id) {
  auto answered = std::make_shared<std::atomic<bool>>(false);
  return [caller = std::weak_ptr<AppWindow>(caller), document = caller->bridge().document(), id,
          answered](Result<Json> answer) {
    if (answered->exchange(true)) return;
    // The text is made on the answering thread, so the main loop only hands it over.
    bool ok = answer.has_value();
    std::string storage;
    std::string_view text = answer_text(answer, storage);
    if (!is_valid_answer_text(text)) {
      ok = false;
      text = answer_text(fail("the answer is not valid UTF-8"), storage);
    }
    // A large answer goes in pieces, paced by the page: the page reads one while the next is
    // handed over, and the main loop and other answers get their turn between them.
    std::vector<std::string> pieces = answer_pieces(text, answer_piece_bytes);
    post_to_main_loop([caller, document, id, ok, pieces = std::move(pieces)]() mutable {
      auto window = caller.lock();
      if (!window || !window->alive() || window->bridge().document() != document) return;
      const std::size_t count = pieces.size();
      if (count == 1) {
        window->bridge().call_function(answer_function_body, answer_arguments(id, ok, std::move(pieces[0]), 0, false));
        return;
      }
      std::vector<GVariant*> arguments;
      arguments.reserve(count);
      for (std::size_t part = 0; part < count; ++part) {
        arguments.push_back(answer_arguments(id, ok, std::move(pieces[part]), part, part + 1 < count));
      }
      // What made a large answer is freed by then, and so are its pieces once handed over;
      // giving it back takes a while, which the loop does not wait for.
      window->bridge().answer_in_pieces(std::move(arguments), [large = count >= large_answer_pieces] {
        if (large) std::thread(platform::release_freed_memory).detach();
      });
    });
  };
}

}  // namespace shell::gtk
