#include "cloud_drive/token_store.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "common/utf8.h"
#include "host/data_dir.h"
#include "host/text_file.h"
#include "platform/atomic_file.h"
#include "platform/confined_folder.h"
#include "platform/data_protection.h"
#include "platform/file_ops.h"

namespace cloud_drive {
namespace {

// A record is a few hundred bytes; a file far larger is no token file and is not read whole.
constexpr std::uint64_t kMaxTokenFileBytes = 1 << 20;

// Following links, as a stored file that is a link to elsewhere is still the user's file.
bool token_file_exists(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  return !error && std::filesystem::exists(status);
}

// Writes and deletions of the token file one at a time, and the record's generation.
struct StoreLock {
  std::mutex mutex;
  std::uint64_t generation = 0;
};

StoreLock& store_lock() {
  static StoreLock lock;
  return lock;
}

// Writes `tokens` as a new generation, or only while the generation is still `renewed_from`
// (without starting a new one). `sealed` is their sealed form, none where no key store answers.
Result<void> store(const GoogleTokens& tokens, const std::optional<std::string>& sealed,
                   std::optional<std::uint64_t> renewed_from) {
  auto path = google_tokens_path();
  if (!path) return fail(path.error());
  auto dir = host::create_data_dir();
  if (!dir) return fail(dir.error());
  StoreLock& store = store_lock();
  std::lock_guard lock(store.mutex);
  if (renewed_from && *renewed_from != store.generation) return fail(FailureKind::RenewalOutdated, kRenewalOutdated);
  if (!renewed_from) ++store.generation;
  if (!sealed) {
    // No key store answers: the plain text is kept from other accounts by permissions alone.
    if (auto why = platform::confined_folder::private_folder_objection(
            *dir, platform::confined_folder::PrivateRule::RepairOpen)) {
      return fail("Cannot save tokens: " + *dir + " " + *why);
    }
  }
  if (auto written = platform::write_file_atomically(*path, sealed ? *sealed : write_google_tokens_pretty(tokens));
      !written) {
    return fail(written.error().within("Cannot save tokens: "));
  }
  return {};
}

// Saves `tokens` as a new generation, or only while the generation is still `renewed_from`.
Result<void> save(const GoogleTokens& tokens, std::optional<std::uint64_t> renewed_from) {
  if (auto path = google_tokens_path(); !path) return fail(path.error());
  // Sealed before the lock is taken: a keyring that prompts the user holds up no disconnect.
  auto sealed = platform::data_protection::protect(write_google_tokens_pretty(tokens));
  if (!sealed) return fail(sealed.error().within("Cannot save tokens: "));
  return store(tokens, *sealed, renewed_from);
}

// A plain token file where a key store answers (written where none did, or by hand) is sealed
// at once; one that cannot be is not taken as the user's tokens. `read_at` is the generation
// the file was read in: a save since then has replaced it already.
Result<void> seal_plain_file(const GoogleTokens& tokens, std::uint64_t read_at) {
  auto sealed = platform::data_protection::protect(write_google_tokens_pretty(tokens));
  if (!sealed)
    return fail(sealed.error().within("Cannot read tokens: the file is not sealed, and sealing it failed: "));
  if (!*sealed) return {};
  auto stored = store(tokens, *sealed, read_at);
  if (!stored && !stored.error().is(FailureKind::RenewalOutdated)) {
    return fail(stored.error().within("Cannot read tokens: the file is not sealed, and sealing it failed: "));
  }
  return {};
}

// A first byte that no JSON text begins with (a control character other than white space) is
// a sealed form's version byte.
bool is_version_byte(char first) {
  const auto byte = static_cast<unsigned char>(first);
  return byte < 0x20 && first != ' ' && first != '\t' && first != '\n' && first != '\r';
}

}  // namespace

Result<std::string> google_tokens_path() { return host::data_file_path("google_tokens.json"); }

Result<void> save_google_tokens(const GoogleTokens& tokens) { return save(tokens, std::nullopt); }

std::uint64_t token_generation() {
  StoreLock& store = store_lock();
  std::lock_guard lock(store.mutex);
  return store.generation;
}

Result<void> save_renewed_google_tokens(const GoogleTokens& tokens, std::uint64_t renewed_from) {
  return save(tokens, renewed_from);
}

Result<std::optional<GoogleTokens>> google_get_tokens() {
  auto path = google_tokens_path();
  if (!path) return fail(path.error());
  const std::uint64_t read_at = token_generation();
  if (!token_file_exists(*path)) return std::optional<GoogleTokens>();
  auto content = host::read_whole_file(*path, kMaxTokenFileBytes);
  if (!content) return fail(content.error().within("Cannot read tokens: "));
  const bool was_sealed = !content->empty() && is_version_byte(content->front());
  if (was_sealed) {
    if (content->front() != platform::data_protection::kSealedFormVersion) {
      return fail("Cannot read tokens: the file is sealed in a form of unknown version " +
                  std::to_string(static_cast<unsigned char>(content->front())) +
                  ", perhaps by a newer version of this program");
    }
    auto plain = platform::data_protection::unprotect(*content);
    if (!plain) return fail(plain.error().within("Cannot read tokens: "));
    *content = std::move(*plain);
  }
  if (!common::is_valid_utf8(*content)) return fail("Cannot read tokens: stream did not contain valid UTF-8");
  auto tokens = read_google_tokens_json(*content);
  if (!tokens) return fail(tokens.error().within("Cannot parse tokens: "));
  if (!was_sealed) {
    if (auto sealed = seal_plain_file(*tokens, read_at); !sealed) return fail(sealed.error());
  }
  return std::optional<GoogleTokens>(std::move(*tokens));
}

Result<void> google_disconnect() {
  auto path = google_tokens_path();
  if (!path) return fail(path.error());
  StoreLock& store = store_lock();
  std::lock_guard lock(store.mutex);
  ++store.generation;
  if (!token_file_exists(*path)) return {};
  if (auto removed = platform::remove_file(*path); !removed)
    return fail(removed.error().within("Cannot delete tokens: "));
  return {};
}

}  // namespace cloud_drive
