#include "platform/trash.h"

#include <windows.h>
#include <ntquery.h>
#include <shellapi.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <functional>

#include "common/path_rules.h"
#include "platform/file_ops.h"
#include "platform/win32/com_session.h"
#include "platform/win32/file_attributes.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"

namespace platform::trash {
namespace {

using win32::ComPtr;

std::wstring absolute(const std::string& path) {
  const std::wstring wide = win32::to_wide(path);
  wchar_t full[32768];
  const DWORD length = GetFullPathNameW(wide.c_str(), 32768, full, nullptr);
  return length > 0 && length < 32768 ? std::wstring(full, length) : wide;
}

std::wstring root_of(const std::wstring& path) {
  wchar_t root[MAX_PATH];
  return GetVolumePathNameW(path.c_str(), root, MAX_PATH) ? std::wstring(root) : path.substr(0, 3);
}

// The Recycle Bin of the user, as the shell shows it (Wine shows the desktop's trash there).
Result<ComPtr<IShellFolder2>> recycle_bin() {
  IShellFolder* desktop_raw = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop_raw))) return fail("Cannot open the Recycle Bin");
  ComPtr<IShellFolder> desktop(desktop_raw);
  ITEMIDLIST* location_raw = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &location_raw))) {
    return fail("Cannot open the Recycle Bin");
  }
  std::unique_ptr<ITEMIDLIST, win32::TaskMemFree> location(location_raw);
  IShellFolder2* bin = nullptr;
  if (FAILED(desktop->BindToObject(location.get(), nullptr, IID_IShellFolder2, reinterpret_cast<void**>(&bin)))) {
    return fail("Cannot open the Recycle Bin");
  }
  return ComPtr<IShellFolder2>(bin);
}

std::string text_of(STRRET& text, const ITEMIDLIST* item) {
  wchar_t* owned_text = nullptr;
  if (FAILED(StrRetToStrW(&text, item, &owned_text))) return {};
  std::unique_ptr<wchar_t, win32::TaskMemFree> owned(owned_text);
  return win32::name_to_utf8(owned_text);
}

// The bin's columns: name, original folder, deletion date.
enum Column : UINT { kName = 0, kFolder = 1, kDeleted = 2 };

// A detail by its property, else by its column's text: Wine answers only the columns.
std::string text_detail(IShellFolder2& bin, const ITEMIDLIST* item, const GUID& format, DWORD id, Column column) {
  SHCOLUMNID property{format, id};
  VARIANT value;
  VariantInit(&value);
  std::string text;
  if (SUCCEEDED(bin.GetDetailsEx(item, &property, &value)) && value.vt == VT_BSTR && value.bstrVal != nullptr) {
    text = win32::name_to_utf8(value.bstrVal);
  }
  VariantClear(&value);
  SHELLDETAILS details{};
  if (text.empty() && SUCCEEDED(bin.GetDetailsOf(item, column, &details))) text = text_of(details.str, item);
  return text;
}

// Seconds since 1970 of an OLE date (days since 1899-12-30) in local time.
std::int64_t seconds_of_local_date(DATE date) {
  SYSTEMTIME local{};
  SYSTEMTIME universal{};
  FILETIME time{};
  if (!VariantTimeToSystemTime(date, &local) || !TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) ||
      !SystemTimeToFileTime(&universal, &time)) {
    return 0;
  }
  return win32::to_file_time(time).seconds.time_since_epoch().count();
}

// The property's date, else the column's text read back in the user's locale (to the minute).
std::int64_t deletion_time(IShellFolder2& bin, const ITEMIDLIST* item) {
  SHCOLUMNID property{FMTID_Displaced, PID_DISPLACED_DATE};
  VARIANT value;
  VariantInit(&value);
  DATE date = 0;
  if (SUCCEEDED(bin.GetDetailsEx(item, &property, &value)) && value.vt == VT_DATE) date = value.date;
  VariantClear(&value);
  SHELLDETAILS details{};
  if (date == 0 && SUCCEEDED(bin.GetDetailsOf(item, kDeleted, &details))) {
    std::wstring text = win32::to_wide(text_of(details.str, item));
    if (FAILED(VarDateFromStr(text.data(), LOCALE_USER_DEFAULT, 0, &date))) date = 0;
  }
  return date == 0 ? 0 : seconds_of_local_date(date);
}

std::string parsing_name(IShellFolder2& bin, const ITEMIDLIST* item) {
  STRRET name{};
  if (FAILED(bin.GetDisplayNameOf(item, SHGDN_FORPARSING, &name))) return {};
  return text_of(name, item);
}

using OwnedItem = std::unique_ptr<ITEMIDLIST, win32::TaskMemFree>;

// Calls `visit` with each item of the bin and its record; stops when `visit` answers false.
Result<void> for_each_item(IShellFolder2& bin, const std::function<bool(const ITEMIDLIST*, const Item&)>& visit) {
  IEnumIDList* items_raw = nullptr;
  const HRESULT enumerated =
      bin.EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, &items_raw);
  if (enumerated == S_FALSE || items_raw == nullptr) return {};  // an empty bin has no enumerator
  if (FAILED(enumerated)) return fail("Cannot read the Recycle Bin");
  ComPtr<IEnumIDList> enumerator(items_raw);
  ITEMIDLIST* raw = nullptr;
  while (enumerator->Next(1, &raw, nullptr) == S_OK) {
    const OwnedItem item(raw);
    Item entry;
    entry.name = text_detail(bin, item.get(), FMTID_Storage, PID_STG_NAME, kName);
    const std::string folder = text_detail(bin, item.get(), FMTID_Displaced, PID_DISPLACED_FROM, kFolder);
    if (entry.name.empty() || folder.empty()) continue;
    entry.original_path = common::path_rules::join(folder, entry.name);
    entry.deleted_at = deletion_time(bin, item.get());
    entry.handle = parsing_name(bin, item.get());
    if (!visit(item.get(), entry)) break;
  }
  return {};
}

// Runs the item's "undelete" command from its shell menu; Wine's menu names no verbs, and
// there the restore command is the first.
Result<void> undelete(IShellFolder2& bin, const ITEMIDLIST* item) {
  constexpr UINT kFirst = 1;
  IContextMenu* menu_raw = nullptr;
  if (FAILED(bin.GetUIObjectOf(nullptr, 1, &item, IID_IContextMenu, nullptr, reinterpret_cast<void**>(&menu_raw)))) {
    return fail("The Recycle Bin offers no restore for this item");
  }
  ComPtr<IContextMenu> menu(menu_raw);
  const HMENU commands = CreatePopupMenu();
  std::optional<UINT> restore;
  if (SUCCEEDED(menu->QueryContextMenu(commands, 0, kFirst, 0x7fff, CMF_NORMAL))) {
    const int count = GetMenuItemCount(commands);
    for (int i = 0; i < count && !restore; ++i) {
      const UINT id = GetMenuItemID(commands, i);
      char verb[64] = {};
      if (id != static_cast<UINT>(-1) && SUCCEEDED(menu->GetCommandString(id - kFirst, GCS_VERBA, nullptr, verb, 64)) &&
          std::string_view(verb) == "undelete") {
        restore = id - kFirst;
      }
    }
    if (!restore && count > 0) restore = GetMenuItemID(commands, 0) - kFirst;
  }
  DestroyMenu(commands);
  if (!restore) return fail("The Recycle Bin offers no restore for this item");
  CMINVOKECOMMANDINFO invoke{};
  invoke.cbSize = sizeof invoke;
  invoke.lpVerb = MAKEINTRESOURCEA(*restore);
  invoke.nShow = SW_SHOWNORMAL;
  invoke.fMask = CMIC_MASK_FLAG_NO_UI;
  if (FAILED(menu->InvokeCommand(&invoke))) return fail("The Recycle Bin could not restore the item");
  return {};
}

}  // namespace

// SHFileOperationW does not say where in the bin it put the item: no handle is answered, and
// restoring goes by name and place.
Result<std::string> send(const std::string& path) {
  const std::wstring full = absolute(path);
  if (GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES) return fail(win32::last_error_text());
  // The shell would delete for good where no Recycle Bin exists (network shares): refuse there.
  const std::wstring root = root_of(full);
  SHQUERYRBINFO bin_info{};
  bin_info.cbSize = sizeof bin_info;
  if (GetDriveTypeW(root.c_str()) == DRIVE_REMOTE || FAILED(SHQueryRecycleBinW(root.c_str(), &bin_info))) {
    return fail("No Recycle Bin on " + win32::to_utf8(root));
  }
  const win32::ComSession com;
  std::wstring from = full;
  from.push_back(L'\0');  // the list ends with two NULs
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  // FOF_WANTNUKEWARNING: should the bin refuse the item after all, the shell asks the user
  // instead of deleting it for good.
  operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI | FOF_WANTNUKEWARNING;
  const int result = SHFileOperationW(&operation);
  if (result != 0) return fail(win32::error_text(static_cast<unsigned long>(result)));
  if (operation.fAnyOperationsAborted) return fail("Moving to the Recycle Bin was cancelled");
  return std::string();
}

// The one Recycle Bin keeps the items of every volume.
std::vector<Bin> bins() { return {Bin{"Recycle Bin", true}}; }

std::optional<Bin> bin_of(const std::string&) { return bins().front(); }

Result<std::vector<Item>> items_in(const Bin&) {
  const win32::ComSession com;
  auto bin = recycle_bin();
  if (!bin) return fail(bin.error());
  std::vector<Item> items;
  auto read = for_each_item(**bin, [&](const ITEMIDLIST*, const Item& item) {
    items.push_back(item);
    return true;
  });
  if (!read) return fail(read.error());
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.deleted_at < b.deleted_at; });
  return items;
}

Result<void> restore(const std::vector<Item>& items) {
  for (const auto& item : items) {
    if (GetFileAttributesW(win32::long_path(item.original_path).c_str()) != INVALID_FILE_ATTRIBUTES) {
      return fail("Cannot restore: " + item.original_path + " already exists");
    }
  }
  const win32::ComSession com;
  auto bin = recycle_bin();
  if (!bin) return fail(bin.error());
  for (const auto& wanted : items) {
    if (const auto parent = common::path_rules::parent(wanted.original_path)) {
      if (auto made = create_folders(*parent); !made) return made;
    }
    Result<void> restored = fail("Not in the Recycle Bin: " + wanted.original_path);
    auto read = for_each_item(**bin, [&](const ITEMIDLIST* item, const Item& entry) {
      if (entry.handle != wanted.handle || entry.original_path != wanted.original_path) return true;
      restored = undelete(**bin, item);
      return false;
    });
    if (!read) return fail(read.error());
    if (!restored) return restored;
    // The shell's command reports no outcome: the item must now be back in its place.
    if (GetFileAttributesW(win32::long_path(wanted.original_path).c_str()) == INVALID_FILE_ATTRIBUTES) {
      return fail("The Recycle Bin could not restore " + wanted.original_path);
    }
  }
  return {};
}

}  // namespace platform::trash
