/*
 * Lets automation sessions attach to the program's web context. The context first announces a
 * session, which is given the program's name and version, and the session later asks for a view
 * and gets whatever `driven_view` answers at that moment. Both handlers share one `Automation`
 * object.
 */
#include "shell/gtk/automation.h"

#include <cstdio>
#include <utility>

#include "shell/gtk/main_loop.h"

namespace shell::gtk {
namespace {

// What the sessions are told and drive, owned by the web context.
struct Automation {
  std::string name;
  std::string version;
  DrivenView driven_view;
};

WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer data) {
  WebKitWebView* view = nullptr;
  guarded([&] { view = static_cast<Automation*>(data)->driven_view(); });
  return view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  guarded([&] {
    auto* automation = static_cast<Automation*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, automation->name.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    // Parts that cannot be read stay 0: "1.4" gives 1, 4, 0, and "2.0.1-beta" gives 2, 0, 1.
    std::sscanf(automation->version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                        static_cast<guint64>(micro));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The session only borrows `automation`; the connection on the web context owns it.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), automation);
  });
}

}  // namespace

void allow_automation(WebKitWebContext* web_context, std::string name, std::string version, DrivenView driven_view) {
  webkit_web_context_set_automation_allowed(web_context, TRUE);
  // The object is deleted by the closure's notify, when this handler is disconnected or the
  // context goes.
  g_signal_connect_data(
      web_context, "automation-started", G_CALLBACK(on_automation_started),
      new Automation{std::move(name), std::move(version), std::move(driven_view)},
      [](gpointer data, GClosure*) { delete static_cast<Automation*>(data); }, GConnectFlags{});
}

}  // namespace shell::gtk
