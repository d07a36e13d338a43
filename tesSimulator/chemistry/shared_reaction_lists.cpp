#include "tesSimulator/chemistry/shared_reaction_lists.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Tessura {

namespace {

// Every shared list alive, by its key. An entry leaves when its last holder
// lets go, so the registry never holds more than the chemistries share.
struct Registry {
  struct Entry {
    const SharedReactionLists* lists;  // identifies the entry once `weak` has expired
    std::weak_ptr<const SharedReactionLists> weak;
  };
  std::mutex mutex;
  std::unordered_multimap<std::uint64_t, Entry> byKey;
};

Registry& registry() {
  // Never destroyed: chemistries may let go of their lists during the
  // destruction of other statics.
  static Registry* const instance = new Registry;
  return *instance;
}

std::atomic<bool> sharingOn{true};

std::uint64_t keyOf(const SharedReactionLists::Lists& lists) {
  std::uint64_t key = 0xcbf29ce484222325ull;
  for (const TermList& list : lists)
    for (std::uint64_t value : {list.revision(), static_cast<std::uint64_t>(list.count())}) {
      key = (key ^ value) * 0x100000001b3ull;
      key ^= key >> 29;
    }
  return key;
}

bool sameLists(const SharedReactionLists::Lists& a, const SharedReactionLists::Lists& b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!a[i].sameEntriesAs(b[i])) return false;
  return true;
}

void forgetAndDelete(const SharedReactionLists* lists) {
  Registry& r = registry();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    auto range = r.byKey.equal_range(lists->key);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second.lists == lists) {
        r.byKey.erase(it);
        break;
      }
  }
  delete lists;
}

}  // namespace

std::shared_ptr<const SharedReactionLists> SharedReactionLists::intern(Lists&& lists) {
  const std::uint64_t key = keyOf(lists);
  Registry& r = registry();
  // Holders locked while searching are let go after the lock: letting go
  // of the last one removes its entry, which takes the lock.
  std::vector<std::shared_ptr<const SharedReactionLists>> seen;
  std::lock_guard<std::mutex> lock(r.mutex);
  auto range = r.byKey.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    std::shared_ptr<const SharedReactionLists> held = it->second.weak.lock();
    if (!held) continue;
    if (sameLists(held->lists, lists)) return held;
    seen.push_back(std::move(held));
  }
  auto* made = new SharedReactionLists;
  made->lists = std::move(lists);
  for (TermList& list : made->lists) list.shrinkToFit();
  made->key = key;
  std::shared_ptr<const SharedReactionLists> shared(made, &forgetAndDelete);
  r.byKey.emplace(key, Registry::Entry{made, shared});
  return shared;
}

std::size_t SharedReactionLists::liveCount() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::size_t live = 0;
  for (const auto& entry : r.byKey)
    if (!entry.second.weak.expired()) ++live;
  return live;
}

void SharedReactionLists::setSharing(bool on) { sharingOn.store(on, std::memory_order_relaxed); }

bool SharedReactionLists::sharing() { return sharingOn.load(std::memory_order_relaxed); }

std::size_t SharedReactionLists::storageBytes() const {
  std::size_t bytes = 0;
  for (const TermList& list : lists) bytes += list.storageBytes();
  return bytes;
}

}  // namespace Tessura
