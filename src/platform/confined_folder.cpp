// The rules of a confined folder, the same on every system; confined_folder_system.h holds
// the calls each system makes for them.
#include "platform/confined_folder.h"

#include <random>
#include <string_view>

#include "common/path_rules.h"
#include "platform/confined_folder_system.h"
#include "platform/temporary_name.h"

namespace platform::confined_folder {
namespace {

// Eight letters and digits, so that a name made with them is most likely free.
std::string random_letters() {
  constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  // Each thread has a generator of its own, seeded once, so no lock is needed. Eight draws from 36
  // characters give 36^8, about 2.8 trillion, names; a clash is still possible, and
  // make_fresh_private_folder then draws again.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string letters;
  for (int i = 0; i < 8; ++i) letters += alphabet[generator() % alphabet.size()];
  return letters;
}

}  // namespace

PendingFile::PendingFile(HandlePtr folder, HandlePtr file, std::string temporary, std::string name)
    : folder_(std::move(folder)), file_(std::move(file)), temporary_(std::move(temporary)), name_(std::move(name)) {}
PendingFile::PendingFile(PendingFile&&) noexcept = default;
PendingFile& PendingFile::operator=(PendingFile&&) noexcept = default;

// Discards the temporary file only while both handles are held: commit resets file_, and moving
// from an object empties both, so a committed or moved-from one does nothing here.
PendingFile::~PendingFile() {
  if (folder_ && file_) system::discard(*folder_, std::move(file_), temporary_);
}

// Loops because write_some may take fewer bytes than it was given: of 10 bytes with 4 taken, the
// next round starts 4 further on with 6 left. A failure can leave the earlier part written.
Result<void> PendingFile::write(const char* data, std::size_t size) {
  while (size > 0) {
    auto put = system::write_some(*file_, data, size);
    if (!put) return fail(put.error());
    data += *put;
    size -= *put;
  }
  return {};
}

Result<Placed> PendingFile::commit(std::optional<std::chrono::system_clock::time_point> modified) {
  // Dated before it is placed, so that the final name does not first show the file with the time
  // of writing.
  if (modified) system::set_modified(*file_, *modified);
  auto placed = system::place(*folder_, *file_, temporary_, name_);
  if (!placed) return placed;
  // Only success gives up the handle: after a failed place it stays, and the destructor discards
  // the temporary file. No write may follow a successful commit, since file_ is null then.
  file_.reset();
  return placed;
}

Folder::Folder(HandlePtr root, Access access, std::string path)
    : root_(std::move(root)), access_(access), path_(std::move(path)) {}
Folder::Folder(Folder&&) noexcept = default;
Folder& Folder::operator=(Folder&&) noexcept = default;
Folder::~Folder() = default;

Result<Folder> Folder::open(const std::string& path) {
  auto root = system::open_root(path);
  if (!root) return fail(root.error());
  return Folder(std::move(*root), Access::Shared, path);
}

Result<Folder> Folder::open_private(const std::string& path, PrivateRule rule) {
  const auto parent = common::path_rules::parent(path);
  const std::string name = common::path_rules::file_name(path);
  if (!parent || !system::plain_name(name)) return fail(path + " names no folder inside another one");
  // Others answer the path later (a program that opens a file in it): no one may redirect it.
  if (auto why = system::way_not_private(*parent)) return fail(path + " " + *why);
  auto folder = system::open_root(*parent);
  if (!folder) return fail(folder.error());
  return enter_private(std::move(*folder), name, path, rule);
}

Result<Folder> Folder::open_private_folder(const std::string& name, PrivateRule rule) const {
  const std::string path = common::path_rules::join(path_, name);
  if (!system::plain_name(name)) return fail(path + " names no folder inside another one");
  // A duplicate, because enter_made moves the handle it is given on to the child, while root_ must
  // go on naming this root.
  auto folder = system::duplicate(*root_);
  if (!folder) return fail(folder.error());
  return enter_private(std::move(*folder), name, path, rule);
}

Result<Folder> Folder::make_fresh_private_folder(const std::string& prefix) const {
  for (;;) {
    const std::string name = prefix + random_letters();
    const std::string path = common::path_rules::join(path_, name);
    if (!system::plain_name(name)) return fail(path + " names no folder inside another one");
    auto folder = system::duplicate(*root_);
    if (!folder) return fail(folder.error());
    // A false answer means the name was already taken and starts another round, so an existing
    // folder is not adopted. A failure ends the loop.
    auto made = system::make_folder(**folder, name, Access::OwnerOnly);
    if (!made) return fail(made.error());
    // Anything already there, a folder of another's making too, is passed by for another name.
    if (*made) return enter_made(std::move(*folder), name, path, PrivateRule::RefuseOpen);
  }
}

Result<Folder> Folder::enter_private(HandlePtr parent, const std::string& name, const std::string& path,
                                     PrivateRule rule) {
  // Whether the folder was made now or was there before makes no difference here: enter_made holds
  // both to `rule`.
  if (auto made = system::make_folder(*parent, name, Access::OwnerOnly); !made) return fail(made.error());
  return enter_made(std::move(parent), name, path, rule);
}

Result<Folder> Folder::enter_made(HandlePtr parent, const std::string& name, const std::string& path,
                                  PrivateRule rule) {
  // This moves the handle itself on: before it *parent is the outer folder, after it the folder
  // `name`. The objection below is therefore asked of the very folder that is returned, not of
  // whatever `path` leads to by then.
  auto entered = system::enter(*parent, name);
  if (!entered) return fail(entered.error());
  if (*entered != system::Entry::Entered) return fail(path + " is a link or something other than a folder");
  if (auto why = system::private_objection(*parent, rule)) return fail(path + " " + *why);
  return Folder(std::move(parent), Access::OwnerOnly, path);
}

// Walks from a duplicate of the root, one component at a time, through the first `count` of
// `parts`: for {"a", "b", "c.txt"} with 2 it ends in a/b, and with 0 it answers the root itself.
// Folders made before a later component stops the walk stay.
Result<std::optional<HandlePtr>> Folder::descend(const std::vector<std::string>& parts, std::size_t count, bool make) {
  auto current = system::duplicate(*root_);
  if (!current) return fail(current.error());
  for (std::size_t i = 0; i < count; ++i) {
    if (!system::plain_name(parts[i])) return std::optional<HandlePtr>();
    auto entered = system::enter(**current, parts[i]);
    if (make && entered && *entered == system::Entry::Missing) {
      if (auto made = system::make_folder(**current, parts[i], access_); !made) return fail(made.error());
      // Entered like any other rather than taken as made: if something else got the name
      // meanwhile, the check below still sees it.
      entered = system::enter(**current, parts[i]);
    }
    if (!entered) return fail(entered.error());
    if (*entered != system::Entry::Entered) return std::optional<HandlePtr>();
  }
  return std::optional<HandlePtr>(std::move(*current));
}

Result<bool> Folder::create_folders(const std::vector<std::string>& parts) {
  auto folder = descend(parts, parts.size());
  if (!folder) return fail(folder.error());
  return folder->has_value();
}

Result<std::optional<PendingFile>> Folder::create_file(const std::vector<std::string>& parts,
                                                       std::optional<unsigned> permissions) {
  // Checked before descend, so that a bad file name leaves no new folders behind.
  if (parts.empty() || !system::plain_name(parts.back())) return std::optional<PendingFile>();
  auto folder = descend(parts, parts.size() - 1);
  if (!folder) return fail(folder.error());
  if (!folder->has_value()) return std::optional<PendingFile>();
  for (;;) {
    std::string temporary = hidden_temporary_name(parts.back());
    auto file = system::create_new_file(***folder, temporary, access_, permissions);
    if (!file) return fail(file.error());
    // The random name was taken: another one.
    if (!*file) continue;
    // The folder's handle goes along with the file, so commit places it in the folder reached
    // here, whatever has become of the path since.
    return std::optional<PendingFile>(
        PendingFile(std::move(**folder), std::move(**file), std::move(temporary), parts.back()));
  }
}

Result<LinkMade> Folder::create_link(const std::vector<std::string>& parts, const std::string& target,
                                     std::optional<std::chrono::system_clock::time_point> modified) {
  if (parts.empty() || !system::plain_name(parts.back())) return LinkMade::InTheWay;
  auto folder = descend(parts, parts.size() - 1);
  if (!folder) return fail(folder.error());
  if (!folder->has_value()) return LinkMade::InTheWay;
  auto made = system::make_link(***folder, parts.back(), target);
  // Only a link made just now is dated; with InTheWay the name belongs to something else, whose
  // date must stay.
  if (made && *made == LinkMade::Made && modified) system::set_link_modified(***folder, parts.back(), *modified);
  return made;
}

void Folder::settle_folder(const std::vector<std::string>& parts, std::optional<unsigned> permissions,
                           std::optional<std::chrono::system_clock::time_point> modified) {
  // Failures end silently, as there is no result to carry them. Empty `parts` settle the root
  // itself.
  auto folder = descend(parts, parts.size(), false);
  if (!folder || !folder->has_value()) return;
  if (permissions) system::narrow_permissions(***folder, *permissions);
  if (modified) system::set_modified(***folder, *modified);
}

Result<bool> Folder::remove_empty_file(const std::vector<std::string>& parts) {
  if (parts.empty() || !system::plain_name(parts.back())) return false;
  auto folder = descend(parts, parts.size() - 1, false);
  if (!folder) return fail(folder.error());
  if (!folder->has_value()) return false;
  // Read before the removal, which itself changes the folder's date, and set back only when a file
  // was removed.
  const auto dated = system::modified_of(***folder);
  auto removed = system::remove_empty_file(***folder, parts.back());
  if (removed && *removed && dated) system::set_modified(***folder, *dated);
  return removed;
}

}  // namespace platform::confined_folder
