#include "platform/installer.h"

#include <windows.h>
// Trust verification after <windows.h>, which it builds on.
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include "common/ascii_case.h"
#include "common/path_rules.h"
#include "platform/installer_system.h"
#include "platform/win32/system_program.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"

namespace platform::installer {

struct InstallerFile::Handle {
  win32::UniqueHandle file;
};

void InstallerFile::HandleRelease::operator()(Handle* handle) const noexcept { delete handle; }

namespace {

bool exists(const std::string& path) {
  return GetFileAttributesW(win32::to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The signer's name, as the certificate's subject shows it, of a verification that succeeded.
std::optional<std::wstring> signer_name(HANDLE state) {
  CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(state);
  if (provider == nullptr) return std::nullopt;
  CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  if (signer == nullptr || signer->csCertChain == 0 || signer->pasCertChain[0].pCert == nullptr) return std::nullopt;
  const PCCERT_CONTEXT certificate = signer->pasCertChain[0].pCert;
  const DWORD length = CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
  if (length <= 1) return std::nullopt;
  std::wstring name(length, L'\0');
  CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), length);
  name.resize(length - 1);
  return name;
}

}  // namespace

namespace native {

bool is_absolute(const std::string& path) { return common::path_rules::is_windows_form(path); }

// A package is opened as named.
std::string file_to_run(const std::string& path) {
  if (common::ascii_iends_with(path, ".exe") || common::ascii_iends_with(path, ".msi")) return path;
  return exists(path + ".exe") ? path + ".exe" : path;
}

Result<InstallerFile::HandlePtr> hold(const std::string& file) {
  // Others may read it, as the installer service and the loader will; nobody may write,
  // rename or delete it while it is held.
  win32::UniqueHandle opened(CreateFileW(win32::to_wide(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!opened.valid()) return fail(win32::last_error_text());
  InstallerFile::HandlePtr handle(new InstallerFile::Handle);
  handle->file = std::move(opened);
  return handle;
}

bool is_file(const InstallerFile::Handle& handle) { return GetFileType(handle.file.get()) == FILE_TYPE_DISK; }

std::uint64_t size_of(const InstallerFile::Handle& handle) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(handle.file.get(), &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

// Nobody can write the held file, so the size checked at the open is the size checked here.
Result<void> check_publisher(InstallerFile::Handle& handle, const std::string& path, const std::string& publisher,
                             std::uint64_t) {
  const std::wstring wide_path = win32::to_wide(path);
  WINTRUST_FILE_INFO file{};
  file.cbStruct = sizeof file;
  file.pcwszFilePath = wide_path.c_str();
  // The very bytes held open are checked, not whatever the path names by then.
  file.hFile = handle.file.get();
  WINTRUST_DATA trust{};
  trust.cbStruct = sizeof trust;
  trust.dwUIChoice = WTD_UI_NONE;
  // Revocation would need the network at install time; the signature and its chain are
  // checked offline.
  trust.fdwRevocationChecks = WTD_REVOKE_NONE;
  trust.dwUnionChoice = WTD_CHOICE_FILE;
  trust.pFile = &file;
  trust.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID policy = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const HWND no_user = static_cast<HWND>(INVALID_HANDLE_VALUE);
  const LONG status = WinVerifyTrust(no_user, &policy, &trust);
  const std::optional<std::wstring> signer = status == ERROR_SUCCESS ? signer_name(trust.hWVTStateData) : std::nullopt;
  trust.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(no_user, &policy, &trust);
  if (status != ERROR_SUCCESS) return fail(kBadSignature);
  if (signer != win32::to_wide(publisher)) return fail(kNotByPublisher);
  return {};
}

// The loader opens the file again by its path; the held handle lets it read but keeps every
// writer out, so what it reads is what was checked.
Result<void> run(const InstallerFile::Handle&, const std::string& path) { return win32::start_program(path, {}); }

void end_process(int code) { ExitProcess(static_cast<UINT>(code)); }

}  // namespace native

Result<void> start_installer_service(const std::vector<std::string>& arguments) {
  auto program = win32::system_program("msiexec.exe");
  if (!program) return fail(program.error());
  return win32::start_program(*program, arguments);
}

}  // namespace platform::installer
