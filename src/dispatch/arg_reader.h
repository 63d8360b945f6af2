// Reads one command's arguments by camelCase key, in the order the command lists them. The
// first failure is remembered with the page's exact rejection text; later reads are not
// examined and return empty values, and the body is never called.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "dispatch/app_handle.h"

namespace dispatch {

class ArgReader {
 public:
  // `args` is none when the call carried a raw byte payload instead of JSON; `cancel` is the
  // flag the dispatcher registered for the call's operation id, if any.
  ArgReader(std::string_view command, const std::optional<Json>& args, AppHandle& app,
            std::shared_ptr<shell::Window> window, CancelFlag cancel = nullptr);

  // Texts that may become a path, a name or a handle: one holding a NUL, which a system call
  // would cut at, is refused.
  std::string text(std::string_view key);
  std::vector<std::string> texts(std::string_view key);
  std::optional<std::string> optional_text(std::string_view key);
  std::optional<std::vector<std::string>> optional_texts(std::string_view key);
  // Paths and names: refused as texts are, and where longer than the system takes (as a whole or
  // in one of their names), before anything reads the disk.
  std::string path(std::string_view key);
  std::vector<std::string> paths(std::string_view key);
  std::optional<std::string> optional_path(std::string_view key);
  std::optional<std::vector<std::string>> optional_paths(std::string_view key);
  // A text that never reaches the file system as it is (a message, a stored document, a cloud
  // file's name before it is made a local one): any character, NUL too.
  std::string any_text(std::string_view key);
  // A text that must be exactly one of `allowed`: any other is refused, naming them.
  std::string one_of(std::string_view key, std::span<const std::string_view> allowed);
  std::optional<std::uint64_t> optional_u64(std::string_view key);
  std::uint64_t size(std::string_view key);
  bool boolean(std::string_view key);

  // «app»: never fails.
  AppHandle& app() { return app_; }
  // «window»: the calling window; fails when the caller is not a single-webview window.
  std::shared_ptr<shell::Window> window();
  // The cancel flag registered under the call's «opId» since the call was received; for a
  // command that registers none, a flag that nothing sets.
  CancelFlag cancel_flag();

  const std::optional<std::string>& rejection() const { return rejection_; }

  // The command's answer: the first rejection, or `body()`'s result as JSON.
  template <typename Body>
  Result<Json> answer(Body&& body);

 private:
  // The value under `key`, or none after an earlier failure, on a bytes payload or when absent
  // (`required` then records the matching rejection).
  const Json* lookup(std::string_view key, bool required);
  void reject(std::string_view key, const std::string& detail);
  // What a string argument may hold.
  enum class TextKind { any, no_nul, path };
  // The string `value`, or none after recording why not (not a string; a NUL or a length that
  // `kind` refuses).
  std::optional<std::string> string_of(std::string_view key, const Json& value, TextKind kind);
  std::string required_string(std::string_view key, TextKind kind);
  std::optional<std::string> optional_string(std::string_view key, TextKind kind);
  std::vector<std::string> strings(std::string_view key, TextKind kind);
  std::optional<std::vector<std::string>> optional_strings(std::string_view key, TextKind kind);

  std::string command_;
  const std::optional<Json>& args_;
  AppHandle& app_;
  std::shared_ptr<shell::Window> window_;
  CancelFlag cancel_;
  std::optional<std::string> rejection_;
};

// JSON of a body's result: nothing → null, optional → value or null, records through their
// `to_json`.
template <typename T>
Json to_answer_json(T&& value) {
  using Plain = std::remove_cvref_t<T>;
  if constexpr (requires {
                  value.has_value();
                  *value;
                } &&
                !std::is_same_v<Plain, Json>) {
    return value.has_value() ? Json(*std::forward<T>(value)) : Json(nullptr);
  } else {
    return Json(std::forward<T>(value));
  }
}

template <typename T>
struct IsResult : std::false_type {};
template <typename T>
struct IsResult<Result<T>> : std::true_type {};

template <typename Body>
Result<Json> ArgReader::answer(Body&& body) {
  if (rejection_) return fail(*rejection_);
  using Returned = std::invoke_result_t<Body>;
  if constexpr (std::is_void_v<Returned>) {
    body();
    return Json(nullptr);
  } else if constexpr (IsResult<Returned>::value) {
    auto result = body();
    if (!result) return fail(std::move(result.error()));
    if constexpr (std::is_void_v<typename Returned::value_type>) {
      return Json(nullptr);
    } else {
      return to_answer_json(std::move(*result));
    }
  } else {
    return to_answer_json(body());
  }
}

}  // namespace dispatch
