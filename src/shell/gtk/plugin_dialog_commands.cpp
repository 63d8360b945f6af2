// Native dialogs a page opens on its window: a message, a yes/no question, and choosing files
// or folders to open or a file to save. None holds the main loop: each answers from its
// "response" signal, and a dialog destroyed without one (its parent window closed first)
// answers as if cancelled.
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/main_loop.h"
#include "shell/gtk/plugin_commands.h"
#include "shell/file_filters.h"

namespace shell::gtk {
namespace {

using Answer = std::function<void(Result<Json>)>;

// --- Labels --------------------------------------------------------------------------------

// A label the caller chose, shown as written: a "_" would otherwise mark a mnemonic.
std::string literal_label(const std::string& label) {
  std::string escaped;
  for (char c : label) {
    escaped += c;
    if (c == '_') escaped += '_';
  }
  return escaped;
}

// GTK's own wording of a standard button, in the user's language.
std::string standard_label(const char* label) { return g_dgettext("gtk30", label); }

// --- One open dialog and its single answer ---------------------------------------------------

// What a shown dialog turns into the page's answer. A response is followed by the dialog's
// destruction; the answer counts only its first call, so the destruction then says nothing.
struct PendingDialog {
  Answer answer;
  std::function<Result<Json>(GtkDialog*, int response)> read_response;
  Json when_destroyed;  // the answer of a dialog that went away without a response
};

void on_dialog_response(GtkDialog* dialog, int response, gpointer data) {
  guarded([&] {
    auto* pending = static_cast<PendingDialog*>(data);
    pending->answer(pending->read_response(dialog, response));
    gtk_widget_destroy(GTK_WIDGET(dialog));
  });
}

void on_dialog_destroy(GtkWidget*, gpointer data) {
  guarded([&] {
    auto* pending = static_cast<PendingDialog*>(data);
    pending->answer(pending->when_destroyed);
  });
}

// The window of the calling page, or null when it is gone.
GtkWindow* caller_window(PluginCall& call) {
  if (!call.caller->alive()) return nullptr;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(call.caller->view()));
  return GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
}

// Shows `dialog` modal on the caller's window; its response, or its destruction, answers the call.
void show_dialog(PluginCall& call, GtkWidget* dialog, const std::optional<std::string>& title,
                 std::function<Result<Json>(GtkDialog*, int)> read_response, Json when_destroyed) {
  auto* pending = new PendingDialog{call.answer, std::move(read_response), std::move(when_destroyed)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), pending);
  g_signal_connect_data(
      dialog, "destroy", G_CALLBACK(on_dialog_destroy), pending,
      [](gpointer data, GClosure*) { delete static_cast<PendingDialog*>(data); }, GConnectFlags(0));
  if (title) gtk_window_set_title(GTK_WINDOW(dialog), title->c_str());
  if (GtkWindow* parent = caller_window(call)) {
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  }
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_present(GTK_WINDOW(dialog));
}

// --- Messages and questions -----------------------------------------------------------------

Result<GtkMessageType> message_type(const Json& args) {
  auto kind = optional_text(args, "kind");
  if (!kind) return fail(kind.error());
  if (!*kind || **kind == "info") return GTK_MESSAGE_INFO;
  if (**kind == "warning") return GTK_MESSAGE_WARNING;
  if (**kind == "error") return GTK_MESSAGE_ERROR;
  return fail("unknown message kind " + **kind + " (info, warning or error)");
}

// The buttons of a message dialog: the label the caller gave, else GTK's own, with its response.
struct ButtonSpec {
  const char* label_key;
  const char* standard;
  int response;
};

// Shows a message with `buttons` (the last one the default); `answer_of` turns the response
// into the answer.
void show_message(PluginCall& call, std::vector<ButtonSpec> buttons, std::function<Json(int response)> answer_of) {
  auto text = text_arg(call.args, "message");
  auto type = message_type(call.args);
  auto title = optional_text(call.args, "title");
  if (!text || !type || !title) {
    call.answer(fail(!text ? text.error() : !type ? type.error() : title.error()));
    return;
  }
  std::vector<std::string> labels;
  for (const ButtonSpec& button : buttons) {
    auto given = optional_text(call.args, button.label_key);
    if (!given) {
      call.answer(fail(given.error()));
      return;
    }
    labels.push_back(*given ? literal_label(**given) : standard_label(button.standard));
  }

  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, *type, GTK_BUTTONS_NONE, "%s", text->c_str());
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), labels[i].c_str(), buttons[i].response);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons.back().response);
  const Json when_closed = answer_of(GTK_RESPONSE_DELETE_EVENT);
  show_dialog(
      call, dialog, *title, [answer_of](GtkDialog*, int response) -> Result<Json> { return answer_of(response); },
      when_closed);
}

// --- Choosing files ---------------------------------------------------------------------------

// A GtkFileFilter owned until it is handed to a chooser.
using FilterRef = std::unique_ptr<GtkFileFilter, decltype(&g_object_unref)>;

Result<std::vector<FilterRef>> file_filters(const Json& options) {
  auto read = read_file_filters(options);
  if (!read) return fail(read.error());
  std::vector<FilterRef> filters;
  for (const FileFilter& chosen : *read) {
    FilterRef filter(GTK_FILE_FILTER(g_object_ref_sink(gtk_file_filter_new())), g_object_unref);
    gtk_file_filter_set_name(filter.get(), chosen.name.c_str());
    for (const std::string& pattern : chosen.patterns) gtk_file_filter_add_pattern(filter.get(), pattern.c_str());
    filters.push_back(std::move(filter));
  }
  return filters;
}

struct ChooserOptions {
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  bool multiple = false;
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<FilterRef> filters;
};

Result<ChooserOptions> chooser_options(const Json& args, bool saving) {
  auto found = args.find("options");
  if (found == args.end() || !found->is_object()) return fail("missing dialog options");
  const Json& options = *found;
  ChooserOptions chosen;
  auto directory = optional_flag(options, "directory");
  auto multiple = optional_flag(options, "multiple");
  auto title = optional_text(options, "title");
  auto default_path = optional_path(options, "defaultPath");
  auto filters = file_filters(options);
  if (!directory) return fail(directory.error());
  if (!multiple) return fail(multiple.error());
  if (!title) return fail(title.error());
  if (!default_path) return fail(default_path.error());
  if (!filters) return fail(filters.error());
  if (saving) {
    chosen.action = GTK_FILE_CHOOSER_ACTION_SAVE;
  } else {
    chosen.action = *directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    chosen.multiple = *multiple;
  }
  chosen.title = std::move(*title);
  chosen.default_path = std::move(*default_path);
  chosen.filters = std::move(*filters);
  return chosen;
}

// Starts the chooser where `path` says: inside a folder it names, else on the file it names.
void start_at(GtkFileChooser* chooser, const std::string& path, GtkFileChooserAction action) {
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
  } else if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gchar* folder = g_path_get_dirname(path.c_str());
    gchar* name = g_path_get_basename(path.c_str());
    if (g_file_test(folder, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, folder);
    gtk_file_chooser_set_current_name(chooser, name);
    g_free(folder);
    g_free(name);
  } else {
    gtk_file_chooser_set_filename(chooser, path.c_str());
  }
}

// The chosen paths, as the file system names them: one text, or a list when several may be chosen.
Json chosen_paths(GtkFileChooser* chooser, bool multiple) {
  Json paths = Json::array();
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* item = names; item != nullptr; item = item->next) paths.push_back(static_cast<const char*>(item->data));
  g_slist_free_full(names, g_free);
  if (multiple) return paths;
  if (paths.empty()) return Json(nullptr);
  return paths.front();
}

const char* accept_label(GtkFileChooserAction action) {
  switch (action) {
    case GTK_FILE_CHOOSER_ACTION_SAVE: return "_Save";
    case GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER: return "_Select";
    default: return "_Open";
  }
}

void show_chooser(PluginCall& call, bool saving) {
  auto options = chooser_options(call.args, saving);
  if (!options) {
    call.answer(fail(options.error()));
    return;
  }
  const std::string cancel = standard_label("_Cancel");
  const std::string accept = standard_label(accept_label(options->action));
  GtkWidget* dialog = gtk_file_chooser_dialog_new(nullptr, nullptr, options->action, cancel.c_str(),
                                                  GTK_RESPONSE_CANCEL, accept.c_str(), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, options->multiple);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, saving);
  for (const FilterRef& filter : options->filters) gtk_file_chooser_add_filter(chooser, filter.get());
  if (options->default_path) start_at(chooser, *options->default_path, options->action);

  const bool multiple = options->multiple;
  show_dialog(
      call, dialog, options->title,
      [multiple](GtkDialog* shown, int response) -> Result<Json> {
        if (response != GTK_RESPONSE_ACCEPT) return Json(nullptr);
        return chosen_paths(GTK_FILE_CHOOSER(shown), multiple);
      },
      Json(nullptr));
}

}  // namespace

void add_dialog_commands(PluginTable& table) {
  table["plugin:dialog|message"] = [](PluginCall& call) {
    show_message(call, {{"okLabel", "_OK", GTK_RESPONSE_OK}}, [](int) { return Json(nullptr); });
  };
  table["plugin:dialog|ask"] = [](PluginCall& call) {
    show_message(call, {{"cancelLabel", "_No", GTK_RESPONSE_NO}, {"okLabel", "_Yes", GTK_RESPONSE_YES}},
                 [](int response) { return Json(response == GTK_RESPONSE_YES); });
  };
  table["plugin:dialog|confirm"] = [](PluginCall& call) {
    show_message(call, {{"cancelLabel", "_Cancel", GTK_RESPONSE_CANCEL}, {"okLabel", "_OK", GTK_RESPONSE_OK}},
                 [](int response) { return Json(response == GTK_RESPONSE_OK); });
  };
  table["plugin:dialog|open"] = [](PluginCall& call) { show_chooser(call, false); };
  table["plugin:dialog|save"] = [](PluginCall& call) { show_chooser(call, true); };
}

}  // namespace shell::gtk
