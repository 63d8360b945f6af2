/*
 * Writes, removes and reads back the program's shell integrations in the current user's registry.
 * The verb written by set_context_menu is the base: set_default_handler writes it first and then
 * names it as the default, while the Win+E command stands apart from it. read_status looks at the
 * same keys afresh and keeps no state between calls.
 */
#include "install/registry_integration.h"

namespace install::registry {
namespace {

using platform::registry::Registry;
using platform::registry::Root;

struct VerbRoot {
  const char* path;
  const char* placeholder;
};
// The shell replaces %1 with the item clicked; a click on a folder's background has no such item,
// so %V supplies the folder that is open.
constexpr VerbRoot kVerbRoots[] = {{kFolderRoot, "%1"}, {kBackgroundRoot, "%V"}, {kDriveRoot, "%1"}};

std::string verb_key(const char* root) { return std::string(root) + "\\" + kVerbName; }

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

Result<void> write_verb(Registry& registry, const VerbRoot& root, const std::string& exe) {
  auto verb = registry.create_key(Root::CurrentUser, verb_key(root.path));
  if (!verb) return fail(verb.error());
  if (auto label = registry.set_string(**verb, "", kMenuLabel); !label) return label;
  if (auto icon = registry.set_string(**verb, "Icon", exe); !icon) return icon;
  auto command = registry.create_key(Root::CurrentUser, verb_key(root.path) + "\\command");
  if (!command) return fail(command.error());
  // Both parts are quoted so that spaces do not split them: C:\My Apps\a.exe gives "C:\My
  // Apps\a.exe" "%1".
  return registry.set_string(**command, "", quoted(exe) + " " + quoted(root.placeholder));
}

}  // namespace

Result<void> set_context_menu(Registry& registry, const std::string& exe, bool enable) {
  for (const VerbRoot& root : kVerbRoots) {
    if (enable) {
      if (auto written = write_verb(registry, root, exe); !written) return written;
    } else {
      // A verb that was never written is no failure, and one root's failure does not keep the
      // others from being tried.
      [[maybe_unused]] auto ignored = registry.delete_tree(Root::CurrentUser, verb_key(root.path));
    }
  }
  return {};
}

Result<void> set_default_handler(Registry& registry, const std::string& exe, bool enable) {
  if (enable) {
    // The verb comes before the defaults, so that a failure here leaves no default newly naming a
    // verb that was not written.
    if (auto verb = set_context_menu(registry, exe, true); !verb) return verb;
  }
  for (const char* path : {kFolderRoot, kDriveRoot}) {
    // Also when disabling: a missing root is created, empty.
    auto root = registry.create_key(Root::CurrentUser, path);
    if (!root) return fail(root.error());
    if (enable) {
      if (auto named = registry.set_string(**root, "", kVerbName); !named) return named;
    } else if (auto current = registry.get_string(**root, ""); current && *current == kVerbName) {
      // Reached only when the default names our verb; another program's choice stays. The verb
      // itself stays in the menu as well.
      [[maybe_unused]] auto ignored = registry.delete_value(**root, "");
    }
  }
  return {};
}

Result<void> set_win_e(Registry& registry, const std::string& exe, bool enable) {
  if (!enable) {
    // Removes the whole class key and not just the command, so no empty parent keys stay behind.
    [[maybe_unused]] auto ignored = registry.delete_tree(Root::CurrentUser, kWinEClassKey);
    return {};
  }
  auto command = registry.create_key(Root::CurrentUser, kWinECommandKey);
  if (!command) return fail(command.error());
  if (auto line = registry.set_string(**command, "", quoted(exe)); !line) return line;
  // Empty but present: the user's value hides the machine-wide one of the same name, so that the
  // shell runs the command line above instead of its own handler.
  return registry.set_string(**command, "DelegateExecute", "");
}

WinIntegrationStatus read_status(Registry& registry) {
  WinIntegrationStatus status;
  // Only the folder root is looked at; the background and drive roots are written along with it.
  status.context_menu = registry.open_key(Root::CurrentUser, verb_key(kFolderRoot)).has_value();
  if (auto root = registry.open_key(Root::CurrentUser, kFolderRoot)) {
    auto current = registry.get_string(**root, "");
    status.default_handler = current && *current == kVerbName;
  }
  status.win_e = registry.open_key(Root::CurrentUser, kWinECommandKey).has_value();
  return status;
}

}  // namespace install::registry
