#include "fs_services/abandoned_temporaries.h"

#include <optional>

#include "platform/temporary_name.h"

namespace fs_services {

void for_each_abandoned_temporary(const platform::Directory& folder,
                                  const std::function<void(const platform::Directory&, const std::string&)>& found) {
  // Asked only once a temporary of ours is met: most folders hold none.
  std::optional<bool> shared;
  for (const auto& entry : folder.read_names()) {
    if (!platform::is_hidden_temporary_name(entry.name)) continue;
    // A copy's temporary is a file or a link, never a folder; one of another account's is
    // theirs, whatever its name says.
    const auto own = folder.info_of(entry.name);
    if (!own || own->kind == platform::FileKind::Directory || !folder.is_own(entry.name)) continue;
    if (!shared) shared = folder.may_be_shared();
    if (platform::is_abandoned_temporary(entry.name, {*shared, own->modified.seconds})) found(folder, entry.name);
  }
}

void for_each_abandoned_temporary(const std::string& path,
                                  const std::function<void(const platform::Directory&, const std::string&)>& found) {
  if (auto folder = platform::Directory::open(path)) for_each_abandoned_temporary(*folder, found);
}

void remove_abandoned_temporaries(const platform::Directory& folder) {
  for_each_abandoned_temporary(
      folder, [](const platform::Directory& listing, const std::string& name) { (void)listing.remove(name, false); });
}

void remove_abandoned_temporaries(const std::string& path) {
  if (auto folder = platform::Directory::open(path)) remove_abandoned_temporaries(*folder);
}

}  // namespace fs_services
