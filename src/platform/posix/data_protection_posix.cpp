#include <glib.h>
#include <libsecret/secret.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "common/call_within.h"
#include "platform/data_protection.h"

namespace platform::data_protection {
namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
// A read never prompts, so a keyring that has not answered by then will not.
constexpr auto kReadDeadline = std::chrono::seconds(10);
// A save may wait for the user to unlock the keyring at its prompt.
constexpr auto kSaveDeadline = std::chrono::minutes(10);

const SecretSchema* key_schema() {
  static const SecretSchema schema = {
      "org.velmora-labs.DataProtection",
      SECRET_SCHEMA_NONE,
      {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}
constexpr const char* kPurpose = "user-data-key";

// Without a session bus GLib would try to start one (and a keyring with it); say "none" instead.
bool session_bus_known() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  struct stat info {};
  return ::stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

bool is_locked(const GError* error) { return g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED); }

// The bus knows no Secret Service and cannot start one.
bool no_secret_service(const GError* error) {
  return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

struct ServiceUnref {
  void operator()(SecretService* service) const { g_object_unref(service); }
};
using ServicePtr = std::unique_ptr<SecretService, ServiceUnref>;

struct ItemsFree {
  void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using ItemsPtr = std::unique_ptr<GList, ItemsFree>;

// What the keyring holds for this program.
struct StoredKey {
  enum class State { Found, Absent, Locked } state;
  std::string key;  // when found
};

enum class Unlock { Ask, DoNotAsk };

// The keyring's key; none when no Secret Service answers at all (no bus, or none on it). With
// Unlock::Ask a locked keyring is asked to unlock (the desktop prompts the user) before it
// counts as locked.
Result<std::optional<StoredKey>> look_up_key(GCancellable* cancellable, Unlock unlock) {
  GError* raw_error = nullptr;
  ServicePtr service(secret_service_get_sync(SECRET_SERVICE_NONE, cancellable, &raw_error));
  ErrorPtr error(raw_error);
  if (!service) return std::optional<StoredKey>();
  GHashTable* attributes = secret_attributes_build(key_schema(), "purpose", kPurpose, nullptr);
  raw_error = nullptr;
  const int flags = SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS | (unlock == Unlock::Ask ? SECRET_SEARCH_UNLOCK : 0);
  ItemsPtr items(secret_service_search_sync(service.get(), key_schema(), attributes,
                                            static_cast<SecretSearchFlags>(flags), cancellable, &raw_error));
  g_hash_table_unref(attributes);
  error.reset(raw_error);
  if (error) {
    if (no_secret_service(error.get())) return std::optional<StoredKey>();
    return fail(error->message);
  }
  bool locked = false;
  for (GList* each = items.get(); each != nullptr; each = each->next) {
    auto* item = static_cast<SecretItem*>(each->data);
    SecretValue* value = secret_item_get_locked(item) ? nullptr : secret_item_get_secret(item);
    if (value == nullptr) {
      locked = true;
      continue;
    }
    const gchar* text = secret_value_get_text(value);
    gsize length = 0;
    guchar* decoded = text != nullptr ? g_base64_decode(text, &length) : nullptr;
    secret_value_unref(value);
    std::string key = decoded != nullptr ? std::string(reinterpret_cast<const char*>(decoded), length) : std::string();
    OPENSSL_cleanse(decoded, length);
    g_free(decoded);
    if (key.size() != kKeyBytes) return fail("The keyring's key for this program is damaged");
    return std::optional<StoredKey>(StoredKey{StoredKey::State::Found, std::move(key)});
  }
  return std::optional<StoredKey>(StoredKey{locked ? StoredKey::State::Locked : StoredKey::State::Absent, {}});
}

// Whether the keyring has a default collection (a login keyring) to keep a new key in. Without
// one, storing would make the keyring prompt for a new keyring's password.
Result<bool> has_default_collection(GCancellable* cancellable) {
  GError* raw_error = nullptr;
  ServicePtr service(secret_service_get_sync(SECRET_SERVICE_NONE, cancellable, &raw_error));
  ErrorPtr error(raw_error);
  if (!service) return fail(error ? error->message : "The keyring did not answer");
  raw_error = nullptr;
  SecretCollection* collection = secret_collection_for_alias_sync(service.get(), SECRET_COLLECTION_DEFAULT,
                                                                  SECRET_COLLECTION_NONE, cancellable, &raw_error);
  error.reset(raw_error);
  if (collection != nullptr) {
    g_object_unref(collection);
    return true;
  }
  if (error) return fail(error->message);
  return false;
}

// Fails as KeyringLocked (kLockedForSaving) when the keyring's collection stays locked.
Result<void> store_key(const std::string& key, GCancellable* cancellable) {
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(key.data()), key.size());
  GError* raw_error = nullptr;
  const gboolean stored =
      secret_password_store_sync(key_schema(), SECRET_COLLECTION_DEFAULT, "Zemrath Tovimark data key", encoded,
                                 cancellable, &raw_error, "purpose", kPurpose, nullptr);
  ErrorPtr error(raw_error);
  OPENSSL_cleanse(encoded, std::strlen(encoded));
  g_free(encoded);
  if (stored) return {};
  if (is_locked(error.get())) return fail(FailureKind::KeyringLocked, kLockedForSaving);
  return fail(error ? error->message : "The keyring did not store the key");
}

// One key for every save: two first saves at once must not each make their own.
std::mutex& key_creation() {
  static std::mutex mutex;
  return mutex;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

Result<std::string> seal(const std::string& key, std::string_view plain) {
  std::string sealed(1 + kNonceBytes + plain.size() + kTagBytes, '\0');
  sealed[0] = kSealedFormVersion;
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  if (RAND_bytes(out + 1, kNonceBytes) != 1) return fail("No random bytes for the nonce");
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int written = 0;
  int tail = 0;
  const auto* key_bytes = reinterpret_cast<const unsigned char*>(key.data());
  if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key_bytes, out + 1) != 1 ||
      EVP_EncryptUpdate(context.get(), nullptr, &written, out, 1) != 1 ||
      EVP_EncryptUpdate(context.get(), out + 1 + kNonceBytes, &written,
                        reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), out + 1 + kNonceBytes + written, &tail) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, out + 1 + kNonceBytes + plain.size()) != 1) {
    return fail("The cipher failed");
  }
  return sealed;
}

Result<std::string> open_sealed(const std::string& key, std::string_view sealed) {
  if (sealed.size() < 1 + kNonceBytes + kTagBytes || sealed[0] != kSealedFormVersion) {
    return fail("The protected data is cut short or of an unknown version");
  }
  const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
  const std::size_t cipher_size = sealed.size() - 1 - kNonceBytes - kTagBytes;
  std::string plain(cipher_size, '\0');
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int written = 0;
  int tail = 0;
  std::string tag(sealed.substr(1 + kNonceBytes + cipher_size));
  if (!context ||
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                         in + 1) != 1 ||
      EVP_DecryptUpdate(context.get(), nullptr, &written, in, 1) != 1 ||
      EVP_DecryptUpdate(context.get(), out, &written, in + 1 + kNonceBytes, static_cast<int>(cipher_size)) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(context.get(), out + written, &tail) != 1) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return fail("The protected data was altered or protected for another user");
  }
  return plain;
}

Result<std::optional<std::string>> protect_now(const std::string& plain, GCancellable* cancellable) {
  std::lock_guard lock(key_creation());
  auto stored = look_up_key(cancellable, Unlock::Ask);
  if (!stored) return fail(stored.error().within("The keyring failed: "));
  if (!*stored) return std::optional<std::string>();
  // A key the keyring holds locked is not replaced: what it sealed stays readable.
  if ((*stored)->state == StoredKey::State::Locked) return fail(FailureKind::KeyringLocked, kLockedForSaving);
  std::string& key = (*stored)->key;
  if ((*stored)->state == StoredKey::State::Absent) {
    auto has_default = has_default_collection(cancellable);
    if (!has_default) return fail(has_default.error().within("The keyring failed: "));
    if (!*has_default) return fail(kNoKeyringSetUp);
    key.assign(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeyBytes) != 1)
      return fail("No random bytes for a key");
    if (auto kept = store_key(key, cancellable); !kept) {
      OPENSSL_cleanse(key.data(), key.size());
      return fail(kept.error().is(FailureKind::KeyringLocked) ? kept.error()
                                                              : kept.error().within("The keyring failed: "));
    }
  }
  auto sealed = seal(key, plain);
  OPENSSL_cleanse(key.data(), key.size());
  if (!sealed) return fail(sealed.error());
  return std::optional<std::string>(std::move(*sealed));
}

Result<std::string> unprotect_now(const std::string& sealed, GCancellable* cancellable) {
  // Read without asking to unlock: a locked keyring answers so at once, with no prompt to wait for.
  auto stored = look_up_key(cancellable, Unlock::DoNotAsk);
  if (!stored) return fail(stored.error().within("The keyring failed: "));
  if (!*stored) return fail("No Secret Service answers on the session bus");
  switch ((*stored)->state) {
    case StoredKey::State::Locked: return fail(FailureKind::KeyringLocked, kLockedForReading);
    case StoredKey::State::Absent: return fail("The key that protected this data is not in the user's keyring");
    case StoredKey::State::Found: break;
  }
  auto plain = open_sealed((*stored)->key, sealed);
  OPENSSL_cleanse((*stored)->key.data(), (*stored)->key.size());
  return plain;
}

using CancellablePtr = std::shared_ptr<GCancellable>;

// Runs `work` on a thread of its own and waits for it until `deadline`: a libsecret call that
// never returns (a cancelled search does not, with some versions) holds only that thread. At
// the deadline its cancel is asked for too, for the versions that honour it.
template <typename T>
Result<T> keyring_call(std::chrono::seconds deadline, const std::string& too_late,
                       std::function<Result<T>(GCancellable*)> work) {
  CancellablePtr cancellable(g_cancellable_new(), g_object_unref);
  auto answer = common::call_within<Result<T>>(
      deadline, [cancellable, work = std::move(work)] { return work(cancellable.get()); });
  if (answer) return std::move(*answer);
  g_cancellable_cancel(cancellable.get());
  return fail(too_late);
}

}  // namespace

Result<std::optional<std::string>> protect(std::string_view plain) {
  if (!session_bus_known()) return std::optional<std::string>();
  return keyring_call<std::optional<std::string>>(
      kSaveDeadline, "The keyring did not answer within 10 minutes: nothing is saved",
      [plain = std::string(plain)](GCancellable* cancellable) { return protect_now(plain, cancellable); });
}

Result<std::string> unprotect(std::string_view sealed) {
  if (!session_bus_known()) return fail("No Secret Service answers: there is no session bus");
  return keyring_call<std::string>(
      kReadDeadline, "The keyring did not answer within 10 seconds",
      [sealed = std::string(sealed)](GCancellable* cancellable) { return unprotect_now(sealed, cancellable); });
}

}  // namespace platform::data_protection
