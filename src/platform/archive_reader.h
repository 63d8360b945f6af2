// Reading archives of formats that libzip does not read (RAR 4 and RAR 5), entry by entry.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace platform::archive_reader {

// True where this system reads RAR itself; elsewhere only an installed archiver does.
bool reads_rar();

enum class EntryType { File, Folder, SymbolicLink, HardLink, Other };

struct Header {
  std::optional<std::string> name;  // as stored, "/" between folders; none when it cannot be read
  EntryType type = EntryType::Other;
  unsigned permissions = 0;  // the permission bits of its mode
  std::string link_target;   // of a symbolic link, or the entry a hard link repeats
  std::optional<std::uint64_t> size;
  bool encrypted = false;                                         // its data needs a password
  std::optional<std::string> unreadable;                          // why its header cannot be used, when it cannot
  std::optional<std::chrono::system_clock::time_point> modified;  // when it was last changed
};

class Reader {
 public:
  // A RAR archive in the files `parts`, its volumes in order (only regular files are opened);
  // fails with the reason, where this system has no reader of the format among them.
  static Result<Reader> open_rar(const std::vector<std::string>& parts);
  Reader(Reader&&) noexcept;
  Reader& operator=(Reader&&) noexcept;
  ~Reader();

  // The next entry's header; none after the last. Fails with the reader's text when the archive
  // cannot be read on.
  Result<std::optional<Header>> next();
  // Up to `size` bytes of the current entry's data; 0 at its end. After a failure,
  // `entry_alone_failed` tells whether the next entry can still be read.
  Result<std::size_t> read(char* buffer, std::size_t size);
  bool entry_alone_failed() const;
  // How many bytes of the archive the reader has taken in so far.
  std::uint64_t consumed() const;

  struct State;

 private:
  explicit Reader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace platform::archive_reader
