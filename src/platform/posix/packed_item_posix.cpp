/*
 * Describes one path by its own metadata, without following a final link. A failed lstat or an
 * unreadable link target gives a default Item, never a half-filled one.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "platform/packed_item.h"

namespace platform::packed_item {
namespace {

Kind kind_of(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFREG: return Kind::File;
    case S_IFDIR: return Kind::Folder;
    case S_IFLNK: return Kind::Link;
    case S_IFIFO: return Kind::Pipe;
    case S_IFCHR:
    case S_IFBLK: return Kind::Device;
    case S_IFSOCK: return Kind::Socket;
    default: return Kind::Other;
  }
}

// The target as written; a link that changes while it is read is read again at its new length.
bool read_target(const std::string& path, std::size_t expected, std::string& target) {
  // readlink cuts a long target short without an error, so only a result smaller than the buffer
  // proves it whole. With expected 5 the room is 6: 5 bytes are accepted, 6 bytes mean another try
  // with 12.
  for (std::size_t room = expected + 1;; room *= 2) {
    target.resize(room);
    const ssize_t got = readlink(path.c_str(), target.data(), room);
    if (got < 0) return false;
    if (static_cast<std::size_t>(got) < room) {
      target.resize(static_cast<std::size_t>(got));
      return true;
    }
  }
}

}  // namespace

Item inspect(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return {};
  Item item{kind_of(info.st_mode),
            static_cast<std::uint32_t>(info.st_mode),
            0,
            {},
            false,
            FileTime{std::chrono::sys_seconds(std::chrono::seconds(info.st_mtim.tv_sec)),
                     static_cast<std::uint32_t>(info.st_mtim.tv_nsec)}};
  // Other kinds keep size 0; for a link, st_size only serves as the first guess at the target's
  // length.
  if (item.kind == Kind::File) item.size = static_cast<std::uint64_t>(info.st_size);
  if (item.kind == Kind::Link && !read_target(path, static_cast<std::size_t>(info.st_size), item.link_target))
    return {};
  return item;
}

}  // namespace platform::packed_item
