#include "shell/gtk/gtk_shell.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "context/permissions.h"
#include "shell/answer_pieces.h"
#include "shell/gtk/asset_scheme.h"
#include "shell/gtk/main_loop.h"
#include "shell/gtk/plugin_commands.h"
#include "shell/ipc_message.h"

namespace shell::gtk {
namespace {

std::string current_dir() {
  std::error_code error;
  auto dir = std::filesystem::current_path(error);
  return error ? std::string() : dir.string();
}

void finish_not_found(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// The arguments of the page's answer function for piece `part` of call `id`'s answer; takes
// `piece` over without copying it.
GVariant* answer_arguments(std::uint64_t id, bool ok, std::string piece, std::size_t part, bool more) {
  auto* owned = new std::string(std::move(piece));
  GVariant* text = g_variant_new_from_data(G_VARIANT_TYPE_STRING, owned->c_str(), owned->size() + 1, TRUE,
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

}  // namespace

GtkShell::GtkShell(ShellOptions options) : options_(options) {}

GtkShell::~GtkShell() {
  instance_server_.reset();
  windows_.clear();
  if (web_context_ != nullptr) g_object_unref(web_context_);
}

Result<int> GtkShell::run(context::AppContext context, const std::vector<std::string>& argv, ShellHooks hooks) {
  context_ = std::make_unique<context::AppContext>(std::move(context));
  hooks_ = std::move(hooks);

  // The hand-over comes first: a later launch must end before it opens anything.
  if (auto dir = instance_dir(context_->identifier); !dir) {
    std::fprintf(stderr, "single instance unavailable: %s\n", dir.error().c_str());
  } else {
    auto claim = claim_instance(*dir, Handover{argv, current_dir()}, [this](Handover handover) {
      post_to_main_loop([this, handover = std::move(handover)]() mutable {
        if (hooks_.on_second_instance) hooks_.on_second_instance(std::move(handover));
      });
    });
    if (!claim) {
      std::fprintf(stderr, "single instance unavailable: %s\n", claim.error().c_str());
    } else if (claim->outcome == ClaimOutcome::handed_over) {
      return 0;
    } else if (claim->outcome == ClaimOutcome::unanswered) {
      // Starting anyway would make a second instance that later launches cannot reach.
      std::fprintf(stderr, "%s is running but did not answer; nothing was opened\n", context_->product_name.c_str());
      return 1;
    } else {
      instance_server_ = std::move(claim->server);
    }
  }

  if (auto started = start_display(); !started) return fail(started.error());
  for (const context::WindowSpec& spec : context_->windows) {
    if (!spec.create) continue;
    if (auto opened = open_window(spec); !opened) return fail(opened.error());
  }
  if (hooks_.setup) hooks_.setup(*this);
  if (!windows_.empty()) gtk_main();
  return 0;
}

Result<void> GtkShell::start_display() {
  // Window positions, keep-above and screen coordinates need X11; Wayland refuses them.
  gdk_set_allowed_backends("x11");
  g_set_prgname(context_->package_name.empty() ? "zemrath-tovimark" : context_->package_name.c_str());
  g_set_application_name(context_->product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    return fail(std::string("cannot open the X11 display ") + (display != nullptr ? display : "(DISPLAY not set)"));
  }

  web_context_ = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(web_context_, std::string(context::kAppScheme).c_str(), on_app_request,
                                         this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(context::kAppScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(context::kAppScheme).c_str());
  // The media player reads only http(s) and files: videos stream from a loopback server.
  if (auto media = MediaServer::start(); media) {
    media_server_ = std::move(*media);
  } else {
    std::fprintf(stderr, "videos cannot be streamed: %s\n", media.error().c_str());
  }
  register_asset_scheme(web_context_, [this](WebKitWebView* view) { return view_shows_app_origin(view); },
                        media_server_ ? media_server_->base() : std::string());

  if (options_.automation) {
    webkit_web_context_set_automation_allowed(web_context_, TRUE);
    g_signal_connect(web_context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }
  return {};
}

Result<void> GtkShell::open_window(const context::WindowSpec& spec) {
  if (spec.label.empty()) return fail("a window needs a label");
  if (!is_name_text(spec.label)) return fail("a window label holds only letters, digits and - / : _, not `" + spec.label + "`");
  if (windows_.contains(spec.label)) return fail("a window with label `" + spec.label + "` already exists");

  auto window = std::make_shared<AppWindow>(spec, page_uri_of(spec.url), web_context_, options_.automation);
  std::weak_ptr<AppWindow> weak = window;
  // The window calls back only on the main thread and never after it is destroyed.
  window->set_events(WindowEvents{
      .on_message = [this, weak](const std::string& text) {
        if (auto caller = weak.lock()) handle_message(caller, text);
      },
      .on_destroyed = [this, label = spec.label] { post_to_main_loop([this, label] { forget_window(label); }); },
  });
  windows_[spec.label] = window;
  {
    std::lock_guard lock(handles_mutex_);
    handles_[spec.label] = std::make_shared<WindowHandle>(spec.label, weak);
  }
  window->open();
  return {};
}

void GtkShell::forget_window(const std::string& label) {
  auto found = windows_.find(label);
  if (found == windows_.end() || found->second->alive()) return;
  windows_.erase(found);
  {
    std::lock_guard lock(handles_mutex_);
    handles_.erase(label);
  }
  if (windows_.empty()) gtk_main_quit();
}

AppWindow* GtkShell::window_named(const std::string& label) {
  auto found = windows_.find(label);
  return found != windows_.end() && found->second->alive() ? found->second.get() : nullptr;
}

bool GtkShell::view_shows_app_origin(WebKitWebView* view) const {
  for (const auto& [label, window] : windows_) {
    if (window->alive() && window->view() == view) return window->shows_app_origin();
  }
  return false;
}

std::function<void(Result<Json>)> GtkShell::answer_to(const std::shared_ptr<AppWindow>& caller, std::uint64_t id) {
  auto answered = std::make_shared<std::atomic<bool>>(false);
  // A reloaded page numbers its calls afresh: an answer for the old document must not settle
  // a call of the new one that happens to have the same number.
  return [caller = std::weak_ptr<AppWindow>(caller), document = caller->document(), id,
          answered](Result<Json> answer) {
    if (answered->exchange(true)) return;
    // The text is made on the answering thread, so the main loop only hands it over.
    bool ok = answer.has_value();
    std::string storage;
    std::string_view text = answer_text(answer, storage);
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
      ok = false;
      text = answer_text(fail("the answer is not valid UTF-8"), storage);
    }
    // A large answer goes in pieces, each its own task: the page reads one while the next is
    // handed over, and the main loop gets to other work between them.
    std::vector<std::string> pieces = answer_pieces(text, answer_piece_bytes);
    const std::size_t count = pieces.size();
    for (std::size_t part = 0; part < count; ++part) {
      post_to_main_loop([caller, document, id, ok, part, more = part + 1 < count,
                         piece = std::move(pieces[part])]() mutable {
        auto window = caller.lock();
        if (!window || !window->alive() || window->document() != document) return;
        window->call_function(answer_function_body, answer_arguments(id, ok, std::move(piece), part, more));
      });
    }
  };
}

void GtkShell::handle_message(const std::shared_ptr<AppWindow>& caller, const std::string& text) {
  auto request = parse_ipc_message(text);
  if (!request) {
    if (request.error().id) answer_to(caller, *request.error().id)(fail(request.error().message));
    return;
  }
  auto answer = answer_to(caller, request->id);
  const std::string& name = request->cmd;
  const bool from_app_origin = caller->shows_app_origin();

  if (name.starts_with("plugin:")) {
    if (auto allowed = context::check_command_access(name, caller->label(), caller->label(), from_app_origin);
        !allowed) {
      answer(fail(allowed.error()));
      return;
    }
    if (!request->args) {
      answer(fail("Command " + name + " takes JSON arguments"));
      return;
    }
    run_plugin_command(*this, caller, name, *request->args, answer);
    return;
  }
  if (!from_app_origin) {
    answer(fail("Command " + name + " not allowed by ACL"));
    return;
  }
  if (!hooks_.dispatch || !hooks_.dispatch(name, std::move(request->args), find_window(caller->label()), answer)) {
    answer(fail("Command " + name + " not found"));
  }
}

void GtkShell::emit_to_all(const std::string& event, const Json& payload) {
  post_to_main_loop([this, event, payload] {
    for (auto& [label, window] : windows_) {
      if (window->alive()) window->send_event(event, payload);
    }
  });
}

std::shared_ptr<Window> GtkShell::find_window(const std::string& label) {
  std::lock_guard lock(handles_mutex_);
  auto found = handles_.find(label);
  return found == handles_.end() ? nullptr : found->second;
}

void GtkShell::post_to_main(std::function<void()> task) { post_to_main_loop(std::move(task)); }

void GtkShell::on_app_request(WebKitURISchemeRequest* request, gpointer self) {
  guarded([&] {
    auto* shell = static_cast<GtkShell*>(self);
    const std::string uri = webkit_uri_scheme_request_get_uri(request);
    if (!(uri == app_origin || uri.starts_with(std::string(app_origin) + "/"))) {
      finish_not_found(request);
      return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto response = context::answer_asset_request(shell->context_->assets, path != nullptr ? path : "");
    if (!response) {
      finish_not_found(request);
      return;
    }
    auto* body = new std::vector<std::uint8_t>(std::move(response->body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); },
                                               body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_content_type(answer, response->mime_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", response->mime_type.c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", app_origin);
    if (!shell->context_->content_security_policy.empty() && response->mime_type.starts_with("text/html")) {
      soup_message_headers_append(headers, "Content-Security-Policy", shell->context_->content_security_policy.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, answer);
    g_object_unref(answer);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  });
}

void GtkShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  guarded([&] {
    auto* shell = static_cast<GtkShell*>(self);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, shell->context_->product_name.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    std::sscanf(shell->context_->version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                        static_cast<guint64>(micro));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), shell);
  });
}

WebKitWebView* GtkShell::on_automation_view(WebKitAutomationSession*, gpointer self) {
  WebKitWebView* view = nullptr;
  guarded([&] {
    auto* shell = static_cast<GtkShell*>(self);
    // The session drives the program's own first window rather than a browser tab of its own.
    AppWindow* window = shell->window_named("main");
    if (window == nullptr && !shell->windows_.empty()) window = shell->windows_.begin()->second.get();
    if (window != nullptr) view = window->view();
  });
  return view;
}

}  // namespace shell::gtk
