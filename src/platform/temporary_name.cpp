#include "platform/temporary_name.h"

#include <charconv>
#include <optional>
#include <random>
#include <string_view>

#include "common/path_rules.h"
#include "platform/process_instance.h"

namespace platform {
namespace {

constexpr std::string_view marker = ".partial-";
constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t random_length = 8;

// Reads the decimal number that `text` starts with, up to `end`; none unless it ends there.
std::optional<std::uint64_t> number_before(std::string_view& text, char end) {
  std::uint64_t value = 0;
  const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || rest == text.data() || rest == text.data() + text.size() || *rest != end) {
    return std::nullopt;
  }
  text.remove_prefix(static_cast<std::size_t>(rest - text.data()) + 1);
  return value;
}

// The writer named by a hidden temporary name; none when `name` is not one of ours.
std::optional<process_instance::Instance> writer_of(std::string_view name) {
  const auto at = name.rfind(marker);
  if (!name.starts_with('.') || at == std::string_view::npos || at < 2) return std::nullopt;
  std::string_view rest = name.substr(at + marker.size());
  const auto id = number_before(rest, '-');
  if (!id) return std::nullopt;
  const auto started = number_before(rest, '-');
  if (!started || rest.size() != random_length || rest.find_first_not_of(alphabet) != std::string_view::npos) {
    return std::nullopt;
  }
  return process_instance::Instance{*id, *started};
}

}  // namespace

std::string hidden_temporary_name(const std::string& name) {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  const auto writer = process_instance::current();
  std::string hidden = ".";
  hidden.append(name, 0, 200).append(marker);
  hidden.append(std::to_string(writer.id)).append("-").append(std::to_string(writer.started)).append("-");
  for (std::size_t i = 0; i < random_length; ++i) hidden += alphabet[generator() % alphabet.size()];
  return hidden;
}

std::string temporary_path_for(const std::string& target) {
  const std::string hidden = hidden_temporary_name(path_rules::file_name(target));
  const auto folder = path_rules::parent(target);
  return folder ? path_rules::join(*folder, hidden) : hidden;
}

bool is_abandoned_temporary(const std::string& name) {
  const auto writer = writer_of(name);
  return writer && !process_instance::may_be_running(*writer);
}

}  // namespace platform
