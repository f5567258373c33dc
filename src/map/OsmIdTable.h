// A table from OSM ids (signed 64-bit) to small values: open addressing
// with linear probing, so that millions of nodes need one array and no
// allocation each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

template <typename Value>
class OsmIdTable {
 public:
  OsmIdTable() { mSlots.resize(1 << 10); }

  // Sets the value of `id`, replacing an earlier one.
  void set(int64_t id, const Value& value) {
    if (id == kEmpty) {
      mSpecial = value;
      mHasSpecial = true;
      return;
    }
    if ((mCount + 1) * 2 > mSlots.size()) grow();
    Slot& slot = find(id);
    if (slot.id == kEmpty) {
      slot.id = id;
      ++mCount;
    }
    slot.value = value;
  }

  // The value of `id`, or null.
  const Value* get(int64_t id) const {
    if (id == kEmpty) return mHasSpecial ? &mSpecial : nullptr;
    const Slot& slot = const_cast<OsmIdTable*>(this)->find(id);
    return slot.id == kEmpty ? nullptr : &slot.value;
  }

  size_t size() const { return mCount + (mHasSpecial ? 1 : 0); }

 private:
  // The one id that marks a free slot; its value is kept apart.
  static constexpr int64_t kEmpty = std::numeric_limits<int64_t>::min();
  struct Slot {
    int64_t id = kEmpty;
    Value value{};
  };

  static uint64_t hash(int64_t id) {
    uint64_t x = static_cast<uint64_t>(id) + 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
  }

  Slot& find(int64_t id) {
    const size_t mask = mSlots.size() - 1;
    size_t index = hash(id) & mask;
    while (mSlots[index].id != kEmpty && mSlots[index].id != id) index = (index + 1) & mask;
    return mSlots[index];
  }

  void grow() {
    std::vector<Slot> old(mSlots.size() * 2);
    old.swap(mSlots);
    for (const Slot& slot : old) {
      if (slot.id != kEmpty) find(slot.id) = slot;
    }
  }

  std::vector<Slot> mSlots;
  size_t mCount = 0;
  Value mSpecial{};
  bool mHasSpecial = false;
};
