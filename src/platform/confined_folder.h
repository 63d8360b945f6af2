// Writing below one folder without ever leaving it: paths are given as name components and
// no link met on the way is followed, so nothing written through it can land elsewhere.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace platform::confined_folder {

struct Handle;

// A file being written under a hidden temporary name; it takes its place only on `commit`
// and is discarded when dropped uncommitted.
class PendingFile {
 public:
  PendingFile(PendingFile&&) noexcept;
  PendingFile& operator=(PendingFile&&) noexcept;
  ~PendingFile();

  // Appends `size` bytes; fails with the system's text.
  Result<void> write(const char* data, std::size_t size);
  // Puts the file in place, replacing a file (or link) there.
  Result<void> commit();

 private:
  friend class Folder;
  explicit PendingFile(std::unique_ptr<Handle> folder, std::unique_ptr<Handle> file, std::string temporary,
                       std::string name);
  std::unique_ptr<Handle> folder_;
  std::unique_ptr<Handle> file_;
  std::string temporary_;
  std::string name_;
};

class Folder {
 public:
  // Opens `path` (created beforehand by the caller) as the root.
  static Result<Folder> open(const std::string& path);
  Folder(Folder&&) noexcept;
  Folder& operator=(Folder&&) noexcept;
  ~Folder();

  // Creates the folders `parts` below the root, existing ones accepted. Answers false,
  // creating nothing further, when a link or a non-folder is in the way.
  Result<bool> create_folders(const std::vector<std::string>& parts);
  // Starts the file `parts` below the root, creating its folders. None when a link or a
  // non-folder is in the way.
  Result<std::optional<PendingFile>> create_file(const std::vector<std::string>& parts);

 private:
  explicit Folder(std::unique_ptr<Handle> root);
  // The folder `parts` opened without following links; none when something else is in the way.
  Result<std::optional<std::unique_ptr<Handle>>> descend(const std::vector<std::string>& parts, std::size_t count);
  std::unique_ptr<Handle> root_;
};

}  // namespace platform::confined_folder
