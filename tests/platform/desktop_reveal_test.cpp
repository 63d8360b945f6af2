// Showing an item in the file manager: the call that a file manager on a private session bus
// receives.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <signal.h>

#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop.h"

namespace {

// Sends a real ShowItems call over a private bus and checks the URI that arrives. The test starts
// the bus, puts its address in the environment and waits until the fake file manager has set
// itself up on a thread of its own. The reveal call then reaches on_call on that thread, which
// passes the URIs back through a promise before it replies. The description below declares the
// argument types that on_call unpacks, so the two must change together.
constexpr const char* file_manager_interface = R"(
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>)";

// A session bus of our own, started for this test program and stopped with it.
class PrivateBus {
 public:
  // The daemon prints its address and then its process id, one per line, and the reads follow that
  // order. If it cannot be started, no lines come, the address stays empty and the test skips
  // itself.
  PrivateBus() {
    FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (out == nullptr) return;
    char line[1024];
    if (fgets(line, sizeof line, out) != nullptr) address_ = trimmed(line);
    if (fgets(line, sizeof line, out) != nullptr) pid_ = std::stoi(trimmed(line));
    pclose(out);
  }
  ~PrivateBus() {
    // The guard matters because kill with a pid of 0 would signal the test's own process group.
    if (pid_ > 0) kill(pid_, SIGTERM);
  }
  const std::string& address() const { return address_; }

 private:
  static std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
  std::string address_;
  int pid_ = 0;
};

// Owns the file manager's name on the bus and hands the URIs of the first ShowItems call over.
class FakeFileManager {
 public:
  // Returns only after serve has reported through the promise, so the object is registered and the
  // name requested before the test makes its call.
  explicit FakeFileManager(const std::string& address) {
    std::promise<bool> ready;
    auto ready_future = ready.get_future();
    thread_ = std::thread([this, address, ready = std::move(ready)]() mutable { serve(address, ready); });
    ready_ok_ = ready_future.get();
  }
  ~FakeFileManager() {
    if (loop_ != nullptr) g_main_loop_quit(loop_);
    // serve uses this object's members until it returns, so the thread must end before they are
    // destroyed; destroying a joinable std::thread would also terminate the program.
    thread_.join();
  }
  bool ready() const { return ready_ok_; }
  // May be called once: a promise gives out a single future and throws on a second request.
  std::future<std::vector<std::string>> shown() { return shown_.get_future(); }

 private:
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeFileManager*>(data);
    std::vector<std::string> uris;
    if (std::string(method) == "ShowItems") {
      GVariantIter* iter = nullptr;
      const gchar* startup_id = nullptr;
      // "as" yields an iterator that must be freed, while "&s" lends a pointer into the parameters
      // that must not be. The URIs are borrowed too and are copied into strings.
      g_variant_get(parameters, "(as&s)", &iter, &startup_id);
      const gchar* uri = nullptr;
      while (g_variant_iter_next(iter, "&s", &uri)) uris.emplace_back(uri);
      g_variant_iter_free(iter);
    }
    // A promise can be set only once, so later calls are answered but not recorded.
    if (!self->answered_) {
      self->answered_ = true;
      self->shown_.set_value(uris);
    }
    // The reply comes after the promise is set, so a caller that waited for it finds the future
    // ready. A null value is the empty reply of a method without out arguments.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  void serve(const std::string& address, std::promise<bool>& ready) {
    GMainContext* context = g_main_context_new();
    // GDBus delivers method calls in the context that was the thread's default at registration, so
    // this comes before registering, and the loop runs on the same context.
    g_main_context_push_thread_default(context);
    GDBusConnection* connection =
        g_dbus_connection_new_for_address_sync(address.c_str(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, nullptr);
    bool ok = connection != nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(file_manager_interface, nullptr);
    if (ok) {
      static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
      ok = g_dbus_connection_register_object(connection, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable,
                                             this, nullptr, nullptr) > 0;
      GVariant* reply = g_dbus_connection_call_sync(
          connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
          nullptr, nullptr);
      ok = ok && reply != nullptr;
      if (reply != nullptr) g_variant_unref(reply);
    }
    // Assigned before the constructor is released through `ready`, so the destructor sees the
    // pointer.
    loop_ = g_main_loop_new(context, FALSE);
    ready.set_value(ok);
    if (ok) g_main_loop_run(loop_);
    g_main_loop_unref(loop_);
    g_dbus_node_info_unref(node);
    if (connection != nullptr) g_object_unref(connection);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  std::thread thread_;
  GMainLoop* loop_ = nullptr;
  bool ready_ok_ = false;
  bool answered_ = false;
  std::promise<std::vector<std::string>> shown_;
};

TEST(DesktopReveal, FileManagerIsAskedToShowTheItem) {
  PrivateBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon is not available";
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  // Declared after the bus and so destroyed before it: the fake is gone before the daemon is
  // stopped.
  FakeFileManager file_manager(bus.address());
  ASSERT_TRUE(file_manager.ready());
  auto shown = file_manager.shown();

  const auto result = platform::desktop::show_item_in_folder("/tmp/some folder/r\xC3\xA9port #1.txt");
  ASSERT_TRUE(result.has_value()) << result.error().text;
  // The file manager hands over what it was asked to show before it answers.
  ASSERT_EQ(shown.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the file manager was not asked";
  // The space becomes %20, the two UTF-8 bytes C3 A9 become %C3%A9, and "#" becomes %23, since
  // unescaped it would start a URI fragment. The slashes stay.
  EXPECT_EQ(shown.get(), std::vector<std::string>{"file:///tmp/some%20folder/r%C3%A9port%20%231.txt"});
}

}  // namespace
