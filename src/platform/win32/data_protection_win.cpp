// The data protection API in user scope: the system holds the key, so a sealed form is always
// made; the version byte goes before the system's blob.
#include "platform/data_protection.h"

#include <windows.h>
#include <dpapi.h>

#include "platform/win32/win32_error.h"

namespace platform::data_protection {
namespace {

DATA_BLOB blob_of(std::string_view bytes) {
  return DATA_BLOB{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

// Takes over a blob the system allocated.
std::string take(DATA_BLOB& blob) {
  std::string bytes(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
  SecureZeroMemory(blob.pbData, blob.cbData);
  LocalFree(blob.pbData);
  return bytes;
}

}  // namespace

Result<std::optional<std::string>> protect(std::string_view plain) {
  DATA_BLOB in = blob_of(plain);
  DATA_BLOB out{};
  if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    return fail("Cannot protect the data: " + win32::last_error_text());
  }
  std::string sealed(1, kSealedFormVersion);
  sealed += take(out);
  return sealed;
}

Result<std::string> unprotect(std::string_view sealed) {
  if (sealed.empty() || sealed.front() != kSealedFormVersion)
    return fail("The protected data is cut short or of an unknown version");
  DATA_BLOB in = blob_of(sealed.substr(1));
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    return fail("The protected data was altered or protected for another user: " + win32::last_error_text());
  }
  return take(out);
}

}  // namespace platform::data_protection
