// Joining and splitting paths by the path's own form: POSIX paths ("/"-separated) here,
// Windows rules for paths with a drive letter or a UNC prefix. No other code
// splits or joins paths by hand.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common::path_rules {

// The longest path the system takes and the longest name any of its disks can hold. Here
// PATH_MAX (its NUL aside), and the 255 UTF-16 units of exFAT and NTFS names, each up to 3 bytes
// of UTF-8: a name within that is the disk's to judge (ext4 takes 255 bytes). On Windows its
// long paths and names, in UTF-16 units.
struct LengthLimits {
  std::size_t path;
  std::size_t name;
  std::string_view unit;
};
#if defined(_WIN32)
inline constexpr LengthLimits system_limits{32767, 255, "UTF-16 units"};
#else
inline constexpr LengthLimits system_limits{4095, 765, "bytes"};
#endif

// Length of `text` in the unit of `system_limits`.
std::size_t system_length(std::string_view text);

// The one wording of a length refusal, which the page reads to word it in the user's language:
// "too long: a name of 304 bytes, beyond the 255 this folder takes: `head…`", where `what` is
// "a name" or "a path", `taker` "system" or "folder", and `text` is quoted by its head.
std::string too_long(std::string_view what, std::size_t length, std::size_t limit, std::string_view taker,
                     std::string_view text);

// Why `path` (or a bare name) names nothing on this system because it, or one of the names in
// it, is longer than `system_limits`; none when it fits. Quotes only a head of `path`.
std::optional<std::string> length_refusal(std::string_view path);

// True for "C:\...", "C:/...", "\\server\share..." forms; never for POSIX paths, whose names
// may hold backslashes.
bool is_windows_form(std::string_view path);

// True for a path that names one place whatever the working folder: "/..." here, a drive
// letter with its separator or a UNC prefix in Windows' form.
bool is_absolute(std::string_view path);

// The separator of `path`'s form: '\\' for Windows forms, '/' otherwise.
char separator_of(std::string_view path);

// `dir` joined with `name`; no separator is added when `dir` already ends in one.
std::string join(std::string_view dir, std::string_view name);

// The last component (after the last separator), ignoring trailing separators.
std::string file_name(std::string_view path);

// The folder above `path`, or none for a root or a bare name.
std::optional<std::string> parent(std::string_view path);

// `path` without the separators that end it; a root keeps its own ("/a/b/" gives "/a/b").
std::string without_trailing_separators(std::string_view path);

// The names of `path` after its root, as written ("." and ".." too), without empty ones.
std::vector<std::string> names_after_root(std::string_view path);

// `path` in its lexical normal form: repeated separators made one, "." dropped, ".." taking
// away the name before it (never the root), and no trailing separator but the root's. Windows
// forms take "\\" throughout. Links are not asked: "a/lnk/.." gives "a".
std::string normal_form(std::string_view path);

// True when `path` is `folder` or lies below it, by their texts (both in one form).
bool lies_in(std::string_view path, std::string_view folder);

// The root that `parent` never climbs above: "/", "C:\", "\\server\share\"; empty for a
// relative path.
std::string root_of(std::string_view path);

}  // namespace common::path_rules
