// Probe commands shaped like the program's own (one argument reader of each kind among
// them, a failing, a panicking and a throwing one), for tests of the dispatcher itself.
#pragma once

#include <atomic>
#include <stdexcept>
#include <thread>

#include "common/panic.h"
#include "dispatch/command_table.h"

namespace test_support {

struct Probe {
  std::atomic<int> body_runs{0};
  std::atomic<std::thread::id> body_thread;  // where the last body of read_directory or transfer_items ran
};

inline dispatch::CommandTable probe_table(Probe& probe) {
  dispatch::CommandTable table;
  table.add("read_directory", dispatch::Runs::OnLoop, [&probe](dispatch::ArgReader& a) {
    auto path = a.path("path");
    auto show_hidden = a.boolean("showHidden");
    return a.answer([&] {
      ++probe.body_runs;
      probe.body_thread = std::this_thread::get_id();
      return Json::array({path, show_hidden});
    });
  });
  table.add("search_files", dispatch::Runs::OnLoop, [&probe](dispatch::ArgReader& a) {
    auto path = a.path("path");
    auto query = a.text("query");
    auto max_results = a.size("maxResults");
    auto min_size = a.optional_u64("minSize");
    auto date_from = a.optional_text("dateFrom");
    auto file_types = a.optional_texts("fileTypes");
    return a.answer([&] {
      ++probe.body_runs;
      return Json{{"path", path},
                  {"query", query},
                  {"max", max_results},
                  {"min", min_size ? Json(*min_size) : Json(nullptr)},
                  {"from", date_from ? Json(*date_from) : Json(nullptr)},
                  {"types", file_types ? Json(*file_types) : Json(nullptr)}};
    });
  });
  table.add("get_detach_path", dispatch::Runs::OnLoop, [](dispatch::ArgReader& a) {
    auto window = a.window();
    return a.answer([&] { return window->label(); });
  });
  // Fails with the kind numbered `kind` and the text `text`, which may hold any character.
  table.add("fails", dispatch::Runs::OnLoop, [](dispatch::ArgReader& a) {
    auto kind = a.size("kind");
    auto text = a.any_text("text");
    return a.answer([&]() -> Result<void> { return fail(static_cast<FailureKind>(kind), text); });
  });
  table.add("panics", dispatch::Runs::OnLoop, [](dispatch::ArgReader& a) {
    return a.answer([]() -> Result<void> { common::panic("invariant broken"); });
  });
  table.add("throws", dispatch::Runs::FileWork, [](dispatch::ArgReader& a) -> Result<Json> {
    if (a.optional_text("why")) throw std::runtime_error("thrown");
    return a.answer([] { return 1; });
  });
  table.add("maybe", dispatch::Runs::OnLoop, [](dispatch::ArgReader& a) {
    auto path = a.optional_text("path");
    return a.answer([&] { return path; });
  });
  table.add("transfer_items", dispatch::Runs::FileWork, [&probe](dispatch::ArgReader& a) {
    auto op_id = a.text("opId");
    return a.answer([&] {
      ++probe.body_runs;
      probe.body_thread = std::this_thread::get_id();
      return op_id;
    });
  });
  return table;
}

}  // namespace test_support
