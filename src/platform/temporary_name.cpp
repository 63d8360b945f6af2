#include "platform/temporary_name.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <random>
#include <string_view>

#include "common/path_rules.h"
#include "platform/process_instance.h"

namespace platform {
namespace {

using process_instance::Instance;

constexpr std::string_view marker = ".partial-";
constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t random_length = 8;
// Bytes of the final name kept, so that the whole stays within 255.
constexpr std::size_t kept_name_bytes = 180;

// `name`'s first bytes up to `limit`, never cutting a UTF-8 sequence in two.
std::string_view leading_part(std::string_view name, std::size_t limit) {
  if (name.size() <= limit) return name;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// "MACHINE-BOOT-ID-STARTED-": the writer's machine and boot tags in eight hexadecimal digits,
// its id and start time in decimal.
std::string writer_mark(const Instance& writer) {
  char tags[18];
  std::snprintf(tags, sizeof tags, "%08x-%08x", static_cast<unsigned>(writer.machine),
                static_cast<unsigned>(writer.boot));
  return std::string(tags) + "-" + std::to_string(writer.id) + "-" + std::to_string(writer.started) + "-";
}

// Reads a number in `base` at the start of `text` that takes exactly `digits` characters (any
// number of them when 0) and is followed by '-'; moves `text` past the '-'.
template <typename Number>
std::optional<Number> take_number(std::string_view& text, int base, std::size_t digits = 0) {
  Number value = 0;
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, value, base);
  const auto length = static_cast<std::size_t>(rest - text.data());
  if (error != std::errc() || length == 0 || (digits != 0 && length != digits) || rest == end || *rest != '-') {
    return std::nullopt;
  }
  text.remove_prefix(length + 1);
  return value;
}

// The writer that a hidden temporary name of ours names; none for any other name.
std::optional<Instance> writer_of(std::string_view name) {
  const auto at = name.rfind(marker);
  if (!name.starts_with('.') || at == std::string_view::npos || at < 2) return std::nullopt;
  std::string_view rest = name.substr(at + marker.size());
  const auto machine = take_number<std::uint32_t>(rest, 16, 8);
  const auto boot = machine ? take_number<std::uint32_t>(rest, 16, 8) : std::nullopt;
  const auto id = boot ? take_number<std::uint64_t>(rest, 10) : std::nullopt;
  const auto started = id ? take_number<std::uint64_t>(rest, 10) : std::nullopt;
  if (!started || rest.size() != random_length || rest.find_first_not_of(alphabet) != std::string_view::npos) {
    return std::nullopt;
  }
  return Instance{*machine, *boot, *id, *started};
}

}  // namespace

std::string hidden_temporary_name(const std::string& name) {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string hidden = ".";
  hidden.append(leading_part(name, kept_name_bytes)).append(marker).append(writer_mark(process_instance::current()));
  for (std::size_t i = 0; i < random_length; ++i) hidden += alphabet[generator() % alphabet.size()];
  return hidden;
}

std::string temporary_path_for(const std::string& target) {
  const std::string hidden = hidden_temporary_name(common::path_rules::file_name(target));
  const auto folder = common::path_rules::parent(target);
  return folder ? common::path_rules::join(*folder, hidden) : hidden;
}

bool is_hidden_temporary_name(const std::string& name) { return writer_of(name).has_value(); }

bool is_abandoned_temporary(const std::string& name, const TemporarySite& site) {
  const auto writer = writer_of(name);
  if (!writer) return false;
  switch (process_instance::liveness_of(*writer)) {
    case process_instance::Liveness::Ended: return true;
    case process_instance::Liveness::EndedUnlessCloned:
      return !site.shared_folder ||
             std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) - site.modified > kCloneGrace;
    case process_instance::Liveness::MayBeRunning: return false;
  }
  return false;
}

}  // namespace platform
