#include "platform/installer.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "common/system_error.h"
#include "platform/installer_system.h"
#include "platform/posix/posix_fd.h"

extern char** environ;

namespace platform::installer {

struct InstallerFile::Handle {
  UniqueFd fd;
  // The copy that the check read and the start runs: sealed, so that nobody can change it.
  UniqueFd sealed;
  // Anything but an ELF program is run by an interpreter that opens it again as /dev/fd/N.
  bool needs_interpreter = false;
};

void InstallerFile::HandleRelease::operator()(Handle* handle) const noexcept { delete handle; }

namespace {

using PublicKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// The setting holds the publisher's key as PEM, or as base64 of its 32 raw bytes.
PublicKey publisher_key(const std::string& publisher) {
  if (publisher.find("-----BEGIN") != std::string::npos) {
    std::unique_ptr<BIO, decltype(&BIO_free)> text(
        BIO_new_mem_buf(publisher.data(), static_cast<int>(publisher.size())), &BIO_free);
    EVP_PKEY* key = text ? PEM_read_bio_PUBKEY(text.get(), nullptr, nullptr, nullptr) : nullptr;
    if (key != nullptr && EVP_PKEY_id(key) != EVP_PKEY_ED25519) {
      EVP_PKEY_free(key);
      key = nullptr;
    }
    return PublicKey(key, &EVP_PKEY_free);
  }
  std::string trimmed;
  for (char c : publisher) {
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') trimmed += c;
  }
  if (trimmed.size() != 44) return PublicKey(nullptr, &EVP_PKEY_free);
  unsigned char raw[33] = {};
  if (EVP_DecodeBlock(raw, reinterpret_cast<const unsigned char*>(trimmed.data()), 44) != 33) {
    return PublicKey(nullptr, &EVP_PKEY_free);
  }
  return PublicKey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw, 32), &EVP_PKEY_free);
}

Result<std::string> read_whole(int fd) {
  std::string bytes;
  char buffer[1 << 16];
  for (off_t offset = 0;;) {
    const ssize_t count = ::pread(fd, buffer, sizeof buffer, offset);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return fail(common::last_system_error_text());
    if (count == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(count));
    offset += count;
  }
}

// The detached signature beside the installer: exactly 64 bytes, or none.
std::optional<std::string> read_signature(const std::string& installer) {
  UniqueFd file(::open((installer + ".sig").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!file.valid()) return std::nullopt;
  auto bytes = read_whole(file.get());
  if (!bytes || bytes->size() != kDetachedSignatureSize) return std::nullopt;
  return *bytes;
}

// Kernels before 6.3 know no MFD_EXEC; later ones may make a memfd without it unexecutable.
#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

// A copy of the whole file in memory that can no longer be written, grown or shrunk; fails
// rather than copy more than `max_size` bytes of a file that grows meanwhile.
Result<UniqueFd> sealed_copy(int file, std::uint64_t max_size) {
  const unsigned flags = MFD_CLOEXEC | MFD_ALLOW_SEALING;
  UniqueFd copy(::memfd_create("installer", flags | MFD_EXEC));
  if (!copy.valid() && errno == EINVAL) copy.reset(::memfd_create("installer", flags));
  if (!copy.valid()) return fail(common::last_system_error_text());
  for (off_t offset = 0;;) {
    // One byte past the limit tells a file that grew beyond it.
    const auto room = std::min<std::uint64_t>(max_size - static_cast<std::uint64_t>(offset), (1 << 30) - 1) + 1;
    const ssize_t sent = ::sendfile(copy.get(), file, &offset, static_cast<std::size_t>(room));
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0) return fail(common::last_system_error_text());
    if (static_cast<std::uint64_t>(offset) > max_size) return fail(too_large(max_size));
    if (sent == 0) break;
  }
  if (::fcntl(copy.get(), F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
    return fail(common::last_system_error_text());
  }
  return copy;
}

// The sealed copy's bytes, read in place: they are the ones that start.
class SealedBytes {
 public:
  static Result<SealedBytes> map(int sealed) {
    struct stat info {};
    if (::fstat(sealed, &info) != 0) return fail(common::last_system_error_text());
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size == 0) return SealedBytes(nullptr, 0);
    void* start = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, sealed, 0);
    if (start == MAP_FAILED) return fail(common::last_system_error_text());
    return SealedBytes(static_cast<const unsigned char*>(start), size);
  }
  SealedBytes(SealedBytes&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  SealedBytes& operator=(SealedBytes&&) = delete;
  ~SealedBytes() {
    if (data_ != nullptr) ::munmap(const_cast<unsigned char*>(data_), size_);
  }
  const unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool is_elf_program() const {
    return size_ >= 4 && std::memcmp(data_,
                                     "\x7f"
                                     "ELF",
                                     4) == 0;
  }

 private:
  SealedBytes(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  const unsigned char* data_;
  std::size_t size_;
};

// Runs in the forked child: only async-signal-safe calls until the program replaces it.
[[noreturn]] void become(int program, bool needs_interpreter, int report, const char* path) {
  ::setsid();
  // Nothing of ours reaches the installer but the standard streams, and a script its own text.
  ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
  if (needs_interpreter) ::fcntl(program, F_SETFD, 0);
  char* const argv[] = {const_cast<char*>(path), nullptr};
  ::fexecve(program, argv, environ);
  const int error = errno;
  [[maybe_unused]] auto ignored = ::write(report, &error, sizeof error);
  ::_exit(127);
}

void reap_in_background(pid_t child) {
  std::thread([child] {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

namespace native {

bool is_absolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string file_to_run(const std::string& path) { return path; }

Result<InstallerFile::HandlePtr> hold(const std::string& file) {
  // A pipe's open would wait for a writer; reads of a file ignore the flag.
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) return fail(common::last_system_error_text());
  InstallerFile::HandlePtr handle(new InstallerFile::Handle);
  handle->fd = std::move(fd);
  return handle;
}

bool is_file(const InstallerFile::Handle& handle) {
  struct stat info {};
  return ::fstat(handle.fd.get(), &info) == 0 && S_ISREG(info.st_mode);
}

std::uint64_t size_of(const InstallerFile::Handle& handle) {
  struct stat info {};
  return ::fstat(handle.fd.get(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// Ed25519 signs the message in one pass, so the check reads the sealed copy whole; the limit
// bounds what that copy holds.
Result<void> check_publisher(InstallerFile::Handle& handle, const std::string& file, const std::string& publisher,
                             std::uint64_t max_size) {
  PublicKey key = publisher_key(publisher);
  if (!key) return fail(kNotByPublisher);
  const auto signature = read_signature(file);
  if (!signature) return fail(kBadSignature);
  auto sealed = sealed_copy(handle.fd.get(), max_size);
  if (!sealed) return fail(sealed.error());
  auto bytes = SealedBytes::map(sealed->get());
  if (!bytes) return fail(bytes.error());
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  const bool valid = context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
                     EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->data()),
                                      signature->size(), bytes->data(), bytes->size()) == 1;
  // A well-formed signature that this key does not confirm was made by someone else, or over
  // other bytes: the two cannot be told apart.
  if (!valid) return fail(kBadSignature);
  handle.sealed = std::move(*sealed);
  handle.needs_interpreter = !bytes->is_elf_program();
  return {};
}

Result<void> run(const InstallerFile::Handle& handle, const std::string& file) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return fail(common::last_system_error_text());
  UniqueFd read_end(report[0]), write_end(report[1]);
  const pid_t child = ::fork();
  if (child < 0) return fail(common::last_system_error_text());
  if (child == 0) become(handle.sealed.get(), handle.needs_interpreter, write_end.get(), file.c_str());
  write_end.reset();
  int error = 0;
  ssize_t got = 0;
  while ((got = ::read(read_end.get(), &error, sizeof error)) < 0 && errno == EINTR) {
  }
  if (got == sizeof error) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return fail(common::system_error_text(error));
  }
  reap_in_background(child);
  return {};
}

void end_process(int code) { std::_Exit(code); }

}  // namespace native

Result<void> start_installer_service(const std::vector<std::string>&) { return fail("program not found"); }

}  // namespace platform::installer
