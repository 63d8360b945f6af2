// The yardstick for the program's footprint: a bare WebKitGTK window of the same size showing a
// small page, nothing else. Its page notes in `window.__painted` (ms since the epoch) when its
// first frame was drawn; it stays open until it is ended. With --automation WebKitWebDriver can
// drive it, as it drives the program.
//   bare_webview [WIDTH HEIGHT] [--automation]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string_view>

namespace {

// Two frames after the page's content is in, the first of them has been drawn.
constexpr const char* page = R"html(<!doctype html><html><head><meta charset="utf-8"><title>bare</title></head>
<body><h1>A bare web view</h1><p>Nothing but a short page.</p>
<script>
requestAnimationFrame(() => requestAnimationFrame(() => { window.__painted = performance.timeOrigin + performance.now(); }));
</script></body></html>)html";

GtkWidget* the_view = nullptr;

WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer) { return WEBKIT_WEB_VIEW(the_view); }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const bool automation = argc >= 2 && std::string_view(argv[argc - 1]) == "--automation";
  const int sizes = argc - (automation ? 1 : 0);
  const int width = sizes >= 3 ? std::atoi(argv[1]) : 1280;
  const int height = sizes >= 3 ? std::atoi(argv[2]) : 800;
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
  }
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation",
                                            automation ? TRUE : FALSE, nullptr));
  the_view = view;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
