// Feeds arbitrary text to the bridge's message reader and the dispatcher, as a page would post
// it: every message that names its caller is answered exactly once (unknown names by the
// shell's fallback, as the shell does), and nothing crashes. The probe commands read their
// arguments with every reader the program's commands use.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "common/panic.h"
#include "dispatch/dispatcher.h"
#include "shell/ipc_message.h"
#include "support/fake_shell.h"
#include "support/probe_commands.h"

namespace {

struct Answers {
  std::mutex mutex;
  std::condition_variable arrived;
  int count = 0;
};

struct Fixture {
  test_support::Probe probe;
  test_support::FakeShell shell;
  dispatch::DetachPaths detach_paths;
  dispatch::TransferOps transfer_ops;
  dispatch::Dispatcher dispatcher{test_support::probe_table(probe),
                                  dispatch::AppHandle{detach_paths, transfer_ops, shell}};
  Fixture() {
    shell.add_window("main");
    // A panic's report would go to the error log; here it only has to leave one answer.
    common::set_panic_hook([](const common::PanicInfo&) {});
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  // The previous message's answers, looked at again once its task has had time to answer twice.
  static std::shared_ptr<Answers> previous;
  static int previous_expected = 0;
  if (previous && previous->count != previous_expected) __builtin_trap();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto answers = std::make_shared<Answers>();
  const auto answer = [answers](Result<Json> result) {
    // Every answer must be writable as the page's text.
    std::string storage;
    (void)shell::answer_text(result, storage);
    std::lock_guard lock(answers->mutex);
    ++answers->count;
    answers->arrived.notify_all();
  };
  auto request = shell::parse_ipc_message(text);
  int expected = 0;
  if (!request) {
    if (request.error().id) {
      answer(fail(request.error().message));
      expected = 1;
    }
  } else {
    expected = 1;
    const std::string name = request->cmd;
    shell::CommandCall call{name, std::move(request->args), fixture.shell.find_window("main"), answer};
    if (!fixture.dispatcher.dispatch(std::move(call))) answer(fail("Command " + name + " not found"));
  }
  std::unique_lock lock(answers->mutex);
  answers->arrived.wait(lock, [&] { return answers->count >= expected; });
  if (answers->count != expected) __builtin_trap();
  previous = answers;
  previous_expected = expected;
  return 0;
}
