/*
 * Describes a path for packing by looking first at the entry itself and, if that is a link, at
 * what it leads to. The mode follows from the kind alone, and the result records whether a link
 * was passed through.
 */
#include "platform/packed_item.h"

#include "platform/file_info.h"

namespace platform::packed_item {
namespace {

// The Unix modes a zip writer gives when it is told none.
constexpr std::uint32_t file_mode = 0100644, folder_mode = 040755;

Item item_of(const FileInfo& info, bool through_link) {
  switch (info.kind) {
    case FileKind::File: return {Kind::File, file_mode, info.size, {}, through_link, info.modified};
    case FileKind::Directory: return {Kind::Folder, folder_mode, 0, {}, through_link, info.modified};
    case FileKind::Symlink:
    case FileKind::Other: break;
  }
  return {Kind::Other, 0, 0, {}, through_link, {}};
}

}  // namespace

Item inspect(const std::string& path) {
  const auto own = query_file_info(path, Links::DontFollow);
  // A path that cannot be queried gives a default Item, not an error.
  if (!own) return {};
  if (own->kind != FileKind::Symlink) return item_of(*own, false);
  const auto target = query_file_info(path, Links::Follow);
  // The link itself was found just before, so a failure here is put down to its target.
  if (!target) return {Kind::BrokenLink, 0, 0, {}, true, {}};
  return item_of(*target, true);
}

}  // namespace platform::packed_item
