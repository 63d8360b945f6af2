/*
 * Collects trashed items from two groups of bins. Bins that handles point to, plus home bins when
 * some handle is empty, must be readable or the whole call fails. The remaining bins, consulted
 * only for an empty handle, share one deadline and are dropped when they give no answer.
 */
#include "fs_services/trash_items.h"

#include <algorithm>

#include "fs_services/bounded_query.h"

namespace fs_services {
namespace {

using platform::trash::Bin;
using platform::trash::Item;

bool same_bin(const Bin& a, const Bin& b) { return a.place == b.place && a.home == b.home; }

bool holds(const std::vector<Bin>& bins, const Bin& bin) {
  return std::any_of(bins.begin(), bins.end(), [&](const Bin& held) { return same_bin(held, bin); });
}

}  // namespace

Result<std::vector<Item>> trash_items_for(const std::vector<std::string>& handles, std::chrono::milliseconds wait) {
  std::vector<Bin> own;     // asked for as long as they take: the items are theirs
  std::vector<Bin> others;  // asked until the deadline
  bool without_handle = false;
  for (const auto& handle : handles) {
    if (handle.empty()) {
      without_handle = true;
    } else if (auto bin = platform::trash::bin_of(handle); bin && !holds(own, *bin)) {
      // Several handles may lie in one bin; adding it twice would list its items twice.
      own.push_back(std::move(*bin));
    }
  }
  if (without_handle) {
    for (auto& bin : platform::trash::bins()) {
      if (holds(own, bin)) continue;
      (bin.home ? own : others).push_back(std::move(bin));
    }
  }

  // The clock starts before the own bins are read: with a wait of 500 ms and 400 ms spent on them,
  // the others have 100 ms left.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::vector<BoundedQuery<std::vector<Item>>> asked;
  for (const Bin& bin : others) {
    asked.emplace_back("trash of " + bin.place, [bin]() -> std::optional<std::vector<Item>> {
      auto items = platform::trash::items_in(bin);
      if (!items) return std::nullopt;
      return std::move(*items);
    });
  }
  std::vector<Item> items;
  for (const Bin& bin : own) {
    auto held = platform::trash::items_in(bin);
    if (!held) return fail(held.error());
    std::move(held->begin(), held->end(), std::back_inserter(items));
  }
  for (const auto& query : asked) {
    if (auto held = query.wait_until(deadline)) std::move(held->begin(), held->end(), std::back_inserter(items));
  }
  // Oldest deletion first; items with equal times keep the order gathered, own bins before the
  // others.
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.deleted_at < b.deleted_at; });
  return items;
}

}  // namespace fs_services
