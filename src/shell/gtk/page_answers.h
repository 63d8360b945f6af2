// Answers to the page's calls: an answer's text is made on the thread that answers, then
// handed to the page on the main loop, a large one in pieces.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "common/json.h"
#include "common/result.h"
#include "shell/gtk/app_window.h"

namespace shell::gtk {

// The answer of call `id` from the document `caller` shows now. Made on the main thread;
// callable from any thread, and only its first call counts. An answer for a document the
// window no longer shows is dropped: a reloaded page numbers its calls afresh.
std::function<void(Result<Json>)> answer_to(const std::shared_ptr<AppWindow>& caller, std::uint64_t id);

}  // namespace shell::gtk
