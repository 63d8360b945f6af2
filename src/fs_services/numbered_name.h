// The numbered names that keep both items of a conflict: "stem (n).ext".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace fs_services {

// `name` numbered `n`: " (n)" after its stem, its last extension kept (a leading dot starts no
// extension). Where that passes `limit` bytes the stem is shortened, never inside a UTF-8
// character, and an extension too long to keep a stem beside it counts as stem.
std::string numbered_name(const std::string& name, std::uint64_t n, std::size_t limit);

// The numbered names of `name` in `folder` as paths, "stem (2).ext" first, one per call, each
// within the limit of the folder's file system.
class NumberedNames {
 public:
  NumberedNames(std::string folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {}
  std::string next();

 private:
  std::string folder_;
  std::string name_;
  std::size_t limit_ = 0;  // asked for with the first name
  std::uint64_t number_ = 2;
};

}  // namespace fs_services
