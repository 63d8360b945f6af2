// Text on the system clipboard (the CLIPBOARD selection, what Ctrl+C and Ctrl+V use).
#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "common/utf8.h"
#include "shell/gtk/main_loop.h"
#include "shell/gtk/plugin_commands.h"

namespace shell::gtk {
namespace {

using Answer = std::function<void(Result<Json>)>;

GtkClipboard* system_clipboard() {
  return gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
}

Result<Json> write_text(PluginCall& call) {
  auto text = text_arg(call.args, "text");
  if (!text) return fail(text.error());
  if (!common::is_valid_utf8(*text)) return fail("clipboard text must be valid UTF-8");
  GtkClipboard* clipboard = system_clipboard();
  gtk_clipboard_set_text(clipboard, text->data(), static_cast<gint>(text->size()));
  // Hands the text to a clipboard manager, where one runs, so that it outlives the program.
  gtk_clipboard_store(clipboard);
  return Json(nullptr);
}

void on_text_received(GtkClipboard*, const gchar* text, gpointer data) {
  guarded([&] {
    std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
    if (text == nullptr) {
      (*answer)(fail("the clipboard holds no text"));
    } else {
      (*answer)(Json(std::string(text)));
    }
  });
}

}  // namespace

void add_clipboard_commands(PluginTable& table) {
  table["plugin:clipboard-manager|write_text"] = answering(write_text);
  // The owner of the selection may be another program: its answer comes later.
  table["plugin:clipboard-manager|read_text"] = [](PluginCall& call) {
    gtk_clipboard_request_text(system_clipboard(), on_text_received, new Answer(call.answer));
  };
}

}  // namespace shell::gtk
