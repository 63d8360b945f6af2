#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/system_error.h"
#include "platform/confined_folder.h"
#include "platform/temporary_name.h"

namespace platform::confined_folder {

struct Handle {
  explicit Handle(int descriptor) : fd(descriptor) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (fd >= 0) close(fd);
  }
  int fd;
};

namespace {

// Errors that mean something other than a plain folder stands in the way.
bool blocked(int error) { return error == ELOOP || error == ENOTDIR || error == EMLINK; }

int open_folder_at(int parent, const std::string& name) {
  return openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

PendingFile::PendingFile(std::unique_ptr<Handle> folder, std::unique_ptr<Handle> file, std::string temporary,
                         std::string name)
    : folder_(std::move(folder)), file_(std::move(file)), temporary_(std::move(temporary)), name_(std::move(name)) {}
PendingFile::PendingFile(PendingFile&&) noexcept = default;
PendingFile& PendingFile::operator=(PendingFile&&) noexcept = default;

PendingFile::~PendingFile() {
  if (!folder_ || temporary_.empty()) return;
  file_.reset();
  unlinkat(folder_->fd, temporary_.c_str(), 0);
}

Result<void> PendingFile::write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(file_->fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return fail(put < 0 ? last_system_error_text() : system_error_text(EIO));
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return {};
}

Result<void> PendingFile::commit() {
  const int fd = file_->fd;
  file_->fd = -1;
  if (close(fd) != 0) return fail(last_system_error_text());
  if (renameat(folder_->fd, temporary_.c_str(), folder_->fd, name_.c_str()) != 0) return fail(last_system_error_text());
  temporary_.clear();
  return {};
}

Folder::Folder(std::unique_ptr<Handle> root) : root_(std::move(root)) {}
Folder::Folder(Folder&&) noexcept = default;
Folder& Folder::operator=(Folder&&) noexcept = default;
Folder::~Folder() = default;

Result<Folder> Folder::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(last_system_error_text());
  return Folder(std::make_unique<Handle>(fd));
}

Result<std::optional<std::unique_ptr<Handle>>> Folder::descend(const std::vector<std::string>& parts,
                                                               std::size_t count) {
  auto current = std::make_unique<Handle>(dup(root_->fd));
  if (current->fd < 0) return fail(last_system_error_text());
  for (std::size_t i = 0; i < count; ++i) {
    int next = open_folder_at(current->fd, parts[i]);
    if (next < 0 && errno == ENOENT) {
      if (mkdirat(current->fd, parts[i].c_str(), 0777) != 0 && errno != EEXIST) return fail(last_system_error_text());
      next = open_folder_at(current->fd, parts[i]);
    }
    if (next < 0) {
      if (blocked(errno)) return std::optional<std::unique_ptr<Handle>>();
      return fail(last_system_error_text());
    }
    current = std::make_unique<Handle>(next);
  }
  return std::optional<std::unique_ptr<Handle>>(std::move(current));
}

Result<bool> Folder::create_folders(const std::vector<std::string>& parts) {
  auto folder = descend(parts, parts.size());
  if (!folder) return fail(folder.error());
  return folder->has_value();
}

Result<std::optional<PendingFile>> Folder::create_file(const std::vector<std::string>& parts) {
  if (parts.empty()) return std::optional<PendingFile>();
  auto folder = descend(parts, parts.size() - 1);
  if (!folder) return fail(folder.error());
  if (!folder->has_value()) return std::optional<PendingFile>();
  for (;;) {
    std::string temporary = hidden_temporary_name(parts.back());
    const int fd =
        openat((**folder)->fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return fail(last_system_error_text());
    return std::optional<PendingFile>(
        PendingFile(std::move(**folder), std::make_unique<Handle>(fd), std::move(temporary), parts.back()));
  }
}

}  // namespace platform::confined_folder
