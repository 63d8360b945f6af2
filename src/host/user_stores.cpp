#include "host/user_stores.h"

#include <filesystem>
#include <system_error>

#include "common/path_rules.h"
#include "common/utf8.h"
#include "platform/atomic_file.h"
#include "host/data_dir.h"
#include "host/text_file.h"

namespace host {
namespace {

struct TextStore {
  const char* file_name;
  const char* missing_text;  // answered when the file does not exist
  const char* noun;          // in "Cannot read <noun>: " and "Cannot save <noun>: "
};

// Far beyond what the page writes; a larger file would hold up every window's start.
constexpr std::uint64_t kMaxStoreBytes = 64 << 20;

constexpr TextStore kSession{"session.json", "null", "session"};
constexpr TextStore kBookmarks{"bookmarks.json", "[]", "bookmarks"};

Result<std::string> load(const TextStore& store) {
  auto path = data_file_path(store.file_name);
  if (!path) return fail(path.error());
  // The metadata query is the existence test: anything it cannot see counts as missing.
  std::error_code unseen;
  if (!std::filesystem::exists(std::filesystem::status(*path, unseen))) return std::string(store.missing_text);
  auto text = read_utf8_file(*path, kMaxStoreBytes);
  if (!text) return fail(text.error().within("Cannot read " + std::string(store.noun) + ": "));
  return text;
}

Result<void> save(const TextStore& store, const std::string& data) {
  // What could not be read back is not written over what can.
  if (data.size() > kMaxStoreBytes) {
    return fail("Cannot save " + std::string(store.noun) + ": the text is larger than " + size_text(kMaxStoreBytes) +
                ", the most that is read back");
  }
  // Nor what is not UTF-8 (a call's lone surrogates, which the page's own JSON text escapes).
  if (!common::is_valid_utf8(data))
    return fail("Cannot save " + std::string(store.noun) + ": the text is not valid UTF-8, as it is read back");
  auto dir = create_data_dir();
  if (!dir) return fail(dir.error());
  auto written = platform::write_file_atomically(common::path_rules::join(*dir, store.file_name), data);
  if (!written) return fail(written.error().within("Cannot save " + std::string(store.noun) + ": "));
  return {};
}

}  // namespace

Result<std::string> load_session() { return load(kSession); }
Result<void> save_session(const std::string& data) { return save(kSession, data); }
Result<std::string> load_bookmarks() { return load(kBookmarks); }
Result<void> save_bookmarks(const std::string& data) { return save(kBookmarks, data); }

}  // namespace host
