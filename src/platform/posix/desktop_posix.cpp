/*
 * Hands files, folders and URIs to other programs through the desktop. Paths become file URIs
 * before GIO's default handler gets them, while folders go to xdg-open in a detached process. The
 * chooser works asynchronously: the call shows a GTK dialog and returns, and a response handler
 * launches the chosen program later from state that the signal connection owns. Showing an item
 * asks the file manager over D-Bus first and falls back to opening the parent folder.
 */
#include "platform/desktop.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <memory>

#include "common/path_rules.h"
#include "platform/process.h"

namespace platform::desktop {
namespace {

// Drops one reference, so wrap only pointers whose reference this code owns, never a borrowed one
// such as the window from active_window.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

std::string uri_of_path(const std::string& path) {
  GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GCharPtr uri(g_file_get_uri(file.get()));
  return uri.get();
}

// The desktop's default handler for `uri`; GIO returns once the program has been started.
Result<void> launch_default_for_uri(const std::string& uri) {
  GError* raw_error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw_error)) return {};
  // GIO allocates the error on failure and leaves freeing it to the caller.
  GErrorPtr error(raw_error);
  return fail(error ? error->message : "no program is registered for it");
}

// What the chooser needs after it has been answered.
struct ChooserState {
  GObjectPtr<GFile> file;
};

// Any answer but OK, such as cancelling or closing the dialog, launches nothing and only destroys
// it.
void on_chooser_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* state = static_cast<ChooserState*>(data);
  if (response == GTK_RESPONSE_OK) {
    GObjectPtr<GAppInfo> app(gtk_app_chooser_get_app_info(GTK_APP_CHOOSER(dialog)));
    if (app) {
      // A one-element list on the stack is enough, because the launch call only reads it; the
      // file's reference stays with the state.
      GList files{state->file.get(), nullptr, nullptr};
      GObjectPtr<GdkAppLaunchContext> context(
          gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(dialog))));
      GError* raw_error = nullptr;
      // What the chosen program does after its start is not ours to report.
      if (!g_app_info_launch(app.get(), &files, G_APP_LAUNCH_CONTEXT(context.get()), &raw_error)) {
        GErrorPtr error(raw_error);
        g_warning("Open with: %s", error ? error->message : "the program could not be started");
      }
    }
  }
  // Destroying the dialog drops its signal connection and with it the state, so neither may be
  // used after this.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void free_chooser_state(gpointer data, GClosure* /*closure*/) { delete static_cast<ChooserState*>(data); }

// The content type of `path` from its contents when it can be read, else from its name.
std::string content_type_of(GFile* file, const std::string& path) {
  GObjectPtr<GFileInfo> info(
      g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
  if (info && g_file_info_get_content_type(info.get()) != nullptr) return g_file_info_get_content_type(info.get());
  GCharPtr guessed(g_content_type_guess(path.c_str(), nullptr, 0, nullptr));
  return guessed.get();
}

// The program's window that has the focus, which the chooser is placed over; none when none has.
GtkWindow* active_window() {
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* active = nullptr;
  for (GList* item = windows; item != nullptr && active == nullptr; item = item->next) {
    if (gtk_window_is_active(GTK_WINDOW(item->data))) active = GTK_WINDOW(item->data);
  }
  // Frees only the list's nodes. The windows belong to GTK, and the returned pointer carries no
  // reference.
  g_list_free(windows);
  return active;
}

// Asks the file manager on the session bus to show `path` selected; false when none answers.
bool ask_file_manager_to_show(const std::string& path) {
  GError* raw_error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  // Past this check raw_error is still null, so the call below can reuse it.
  if (!bus) {
    GErrorPtr unanswered(raw_error);
    return false;
  }
  const std::string uri = uri_of_path(path);
  const gchar* uris[] = {uri.c_str(), nullptr};
  // The call blocks its caller, so this bounds the wait to 5 seconds before the fallback is tried.
  constexpr int timeout_ms = 5000;
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr, &raw_error);
  if (reply == nullptr) {
    GErrorPtr unanswered(raw_error);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

}  // namespace

Result<void> open_folder(const std::string& dir) { return process::spawn_detached({"xdg-open", dir}); }

// Looks up the registered handler for folders without starting anything.
bool has_folder_opener() {
  const GObjectPtr<GAppInfo> opener(g_app_info_get_default_for_type("inode/directory", FALSE));
  return opener != nullptr;
}

Result<void> open_default(const std::string& target) {
  GCharPtr scheme(g_uri_parse_scheme(target.c_str()));
  return launch_default_for_uri(scheme ? target : uri_of_path(target));
}

// Skips the scheme test of open_default, so a file named "a:b" is still taken as a path and not as
// a URI.
Result<void> open_item(const std::string& path) { return launch_default_for_uri(uri_of_path(path)); }

// Success means the dialog is on screen, not that a program was chosen or started; a later launch
// failure is only logged.
Result<void> open_with_chooser(const std::string& path) {
  if (gdk_display_get_default() == nullptr) return fail("no display to show the chooser on");
  // GTK may be used only from the thread that runs the main loop, so a call from a worker thread
  // is turned down here.
  if (!g_main_context_is_owner(g_main_context_default())) {
    return fail("the chooser can only be shown from the main loop");
  }
  auto state = std::make_unique<ChooserState>(ChooserState{GObjectPtr<GFile>(g_file_new_for_path(path.c_str()))});
  const std::string content_type = content_type_of(state->file.get(), path);
  GtkWidget* dialog = gtk_app_chooser_dialog_new_for_content_type(active_window(), GTK_DIALOG_DESTROY_WITH_PARENT,
                                                                  content_type.c_str());
  GCharPtr name(g_file_get_basename(state->file.get()));
  gtk_window_set_title(GTK_WINDOW(dialog), name.get());
  gtk_app_chooser_widget_set_show_all(
      GTK_APP_CHOOSER_WIDGET(gtk_app_chooser_dialog_get_widget(GTK_APP_CHOOSER_DIALOG(dialog))), TRUE);
  // From here the connection owns the state: free_chooser_state deletes it when the handler goes
  // away, even if the dialog is destroyed with its parent and never answered. Everything that
  // reads the state must therefore come before release().
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_chooser_response), state.release(), free_chooser_state,
                        GConnectFlags{});
  gtk_widget_show(dialog);
  return {};
}

Result<void> show_item_in_folder(const std::string& path) {
  if (ask_file_manager_to_show(path)) return {};
  // For "/a/b.txt" this opens "/a"; a path without a parent is opened itself.
  const auto dir = common::path_rules::parent(path);
  return open_folder(dir ? *dir : path);
}

}  // namespace platform::desktop
