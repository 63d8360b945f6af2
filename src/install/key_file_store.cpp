#include "install/key_file_store.h"

#include <filesystem>

#include "common/path_rules.h"
#include "host/text_file.h"
#include "platform/atomic_file.h"
#include "platform/file_info.h"
#include "platform/file_ops.h"

namespace install {
namespace {

// A desktop's lists and entries are a few KiB; a file far larger would hold up every call
// that reads it.
constexpr std::uint64_t kMaxKeyFileBytes = 4 << 20;

}  // namespace

Result<std::optional<KeyFile>> load_key_file(const std::string& path) {
  auto info = platform::query_file_info(path, platform::Links::Follow);
  if (!info) return std::optional<KeyFile>();
  auto text = host::read_utf8_file(path, kMaxKeyFileBytes);
  if (!text) return fail(text.error());
  return std::optional<KeyFile>(KeyFile(*text));
}

Result<void> store_key_file(const std::string& path, const KeyFile& file) {
  if (auto dir = common::path_rules::parent(path)) {
    if (auto made = platform::create_folders(*dir); !made) return made;
  }
  std::error_code unknown;
  const auto old = std::filesystem::status(path, unknown);
  if (auto written = platform::write_file_atomically(path, file.text()); !written) return written;
  // A launcher on the desktop is trusted by its execute bit; the replacement must keep it.
  if (!unknown && std::filesystem::exists(old)) {
    std::error_code ignored;
    std::filesystem::permissions(path, old.permissions(), ignored);
  }
  return {};
}

}  // namespace install
