/*
 * Turns /proc/self/mountinfo into Mount records, one per line, and matches file system types
 * against a fixed list of names. A line that does not parse is dropped without losing the rest,
 * and a table that cannot be opened gives an empty list.
 */
#include "platform/posix/mount_table.h"

#include <array>
#include <fstream>
#include <sstream>
#include <string_view>

namespace platform::posix {
namespace {

// The table writes blanks, tabs, newlines and backslashes as octal escapes ("\040").
std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size()) {
      const std::string_view digits(text.data() + i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string_view::npos) {
        // For "\040" this is 0 * 64 + 4 * 8 + 0 = 32, a blank.
        out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

bool parse_mount_line(const std::string& line, Mount& out) {
  std::istringstream fields(line);
  std::string id, parent, options, field;
  if (!(fields >> id >> parent >> out.device >> out.root >> out.mount_point >> options)) return false;
  // Optional fields end at a lone "-".
  while (fields >> field && field != "-") {
  }
  // Without a lone "-" the loop stops at the line's end with something else in `field`, so the
  // line counts as malformed.
  if (field != "-" || !(fields >> out.fs_type >> out.source)) return false;
  // Unescaping waits until the fields are split, as a decoded blank would end a field early:
  // "/mnt/my\040disk" must be read as one.
  out.root = unescape(out.root);
  out.mount_point = unescape(out.mount_point);
  out.source = unescape(out.source);
  return true;
}

std::vector<Mount> read_mount_table() {
  std::vector<Mount> mounts;
  std::ifstream table("/proc/self/mountinfo");
  for (std::string line; std::getline(table, line);) {
    Mount mount;
    if (parse_mount_line(line, mount)) mounts.push_back(std::move(mount));
  }
  return mounts;
}

bool is_pseudo_file_system(const std::string& fs_type) {
  static constexpr std::array<std::string_view, 23> pseudo{
      "autofs",   "binfmt_misc", "bpf",        "cgroup",    "cgroup2", "configfs", "debugfs",  "devpts",
      "devtmpfs", "efivarfs",    "fusectl",    "hugetlbfs", "mqueue",  "nsfs",     "proc",     "pstore",
      "ramfs",    "rpc_pipefs",  "securityfs", "squashfs",  "sysfs",   "tracefs",  "selinuxfs"};
  for (auto name : pseudo) {
    if (fs_type == name) return true;
  }
  return false;
}

}  // namespace platform::posix
