/*
 * Tells what kind of item a path names and whether two paths name the same one, looking at links
 * themselves and not their targets.
 */
#include "platform/file_identity.h"

#include "platform/file_info.h"

namespace platform::file_identity {

Entry inspect(const std::string& path) {
  const auto info = query_file_info(path, Links::DontFollow);
  // Any failed lookup, not just a missing item, ends in the default Entry.
  if (!info) return Entry{};
  switch (info->kind) {
    case FileKind::File: return Entry{Kind::File, info->size};
    case FileKind::Directory: return Entry{Kind::Folder, 0};
    case FileKind::Symlink: return Entry{Kind::Link, 0};
    case FileKind::Other: return Entry{Kind::Other, 0};
  }
  return Entry{};
}

bool same_entry(const std::string& a, const std::string& b) {
  const auto first = query_file_info(a, Links::DontFollow);
  const auto second = query_file_info(b, Links::DontFollow);
  // Two hard links to one file match; a link and its target do not.
  return first && second && first->id == second->id;
}

}  // namespace platform::file_identity
