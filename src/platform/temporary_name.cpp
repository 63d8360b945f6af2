#include "platform/temporary_name.h"

#include <random>

#include "common/path_rules.h"

namespace platform {

std::string hidden_temporary_name(const std::string& name) {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string hidden = ".";
  hidden.append(name, 0, 200).append(".partial-");
  for (int i = 0; i < 8; ++i) hidden += alphabet[generator() % (sizeof alphabet - 1)];
  return hidden;
}

std::string temporary_path_for(const std::string& target) {
  const std::string hidden = hidden_temporary_name(path_rules::file_name(target));
  const auto folder = path_rules::parent(target);
  return folder ? path_rules::join(*folder, hidden) : hidden;
}

}  // namespace platform
