/*
 * Keeps a window's web view on the application's own pages and reports failed loads and ended page
 * processes on stderr. Signals of the view lead to static handlers, which get the object back
 * through their data pointer where they need it. Navigations are judged before they start, while
 * the address behind `shows_app_origin` is recorded apart from that, by `document_committed`, so
 * that answer is only as fresh as the last such call.
 */
#include "shell/gtk/page_navigation.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "shell/app_origin.h"
#include "shell/gtk/main_loop.h"

namespace shell::gtk {

PageNavigation::PageNavigation(const WindowWidgets& widgets, const WindowClose& close, std::string label)
    : widgets_(widgets), close_(close), label_(std::move(label)) {
  WebKitWebView* view = widgets_.view();
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(view, "create", G_CALLBACK(on_create), this);
}

PageNavigation::~PageNavigation() { widgets_.disconnect(this); }

// Judges the address recorded at the last commit, not the view's current one, which can already
// name a page still loading.
bool PageNavigation::shows_app_origin() const { return widgets_.view() != nullptr && is_app_address(committed_uri_); }

void PageNavigation::document_committed() {
  const char* uri = webkit_web_view_get_uri(widgets_.view());
  // Copied, since the view owns the string and may replace it at the next navigation.
  committed_uri_ = uri != nullptr ? uri : "";
}

gboolean PageNavigation::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                          gpointer self) {
  gboolean handled = FALSE;
  guarded([&] {
    auto* navigation = static_cast<PageNavigation*>(self);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      // TRUE ends the signal's handling here; after FALSE, WebKit's default handler would go on to
      // decide.
      handled = TRUE;
      return;
    }
    // Other decisions, such as those on responses, are left to WebKit's default.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string_view target = uri != nullptr ? uri : "";
    // Only the application's pages are ever shown, so no other page can reach the commands;
    // the blank page is where a closing window unloads to.
    const bool allowed =
        navigation->close_.closing() ? target == "about:blank" : (is_app_address(target) || target == "about:blank");
    // In a closing window even an application address ends up here, so the page cannot navigate
    // its way out of being unloaded.
    if (!allowed) {
      webkit_policy_decision_ignore(decision);
      handled = TRUE;
    }
  });
  return handled;
}

gboolean PageNavigation::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
  auto* navigation = static_cast<PageNavigation*>(self);
  // A refused navigation is reported as cancelled; only real failures are worth a line.
  if (!g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) &&
      !g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    std::fprintf(stderr, "window %s: cannot load %s: %s\n", navigation->label_.c_str(), uri, error->message);
  }
  // FALSE leaves WebKit to show its own error page.
  return FALSE;
}

void PageNavigation::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                               gpointer self) {
  auto* navigation = static_cast<PageNavigation*>(self);
  std::fprintf(stderr, "window %s: the page's process ended (%s)\n", navigation->label_.c_str(),
               reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "over its memory limit");
}

// Null means that no new view is made for the page's request.
GtkWidget* PageNavigation::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace shell::gtk
