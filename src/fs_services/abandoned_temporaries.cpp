#include "fs_services/abandoned_temporaries.h"

#include <optional>

#include "platform/temporary_name.h"

namespace fs_services {

void for_each_abandoned_temporary(const std::string& folder,
                                  const std::function<void(const platform::Directory&, const std::string&)>& found) {
  auto listing = platform::Directory::open(folder);
  if (!listing) return;
  // Asked only once a temporary of ours is met: most folders hold none.
  std::optional<bool> shared;
  for (const auto& entry : listing->read_names()) {
    if (!platform::is_hidden_temporary_name(entry.name)) continue;
    // A copy's temporary is a file or a link, never a folder.
    const auto own = listing->info_of(entry.name);
    if (!own || own->kind == platform::FileKind::Directory) continue;
    if (!shared) shared = listing->may_be_shared();
    if (platform::is_abandoned_temporary(entry.name, {*shared, own->modified.seconds})) found(*listing, entry.name);
  }
}

void remove_abandoned_temporaries(const std::string& folder) {
  for_each_abandoned_temporary(
      folder, [](const platform::Directory& listing, const std::string& name) { (void)listing.remove(name, false); });
}

}  // namespace fs_services
