#pragma once
// Sets of small keys (pointers, ids) in one flat array (open addressing, linear probing), for the
// large sets that commands and readers build, ask and drop again: no allocation per entry and one
// or two cache lines per question, where a node-based set costs an allocation per entry and a
// pointer chase per question. One key value marks an empty slot and is never a member.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

template <class Key, Key Empty> class FlatSet {
public:
  FlatSet() = default;
  // Room for `expected` members without growing.
  explicit FlatSet(size_t expected) { reserve(expected); }
  template <class U> explicit FlatSet(const std::vector<U>& members)
  {
    reserve(members.size());
    for (const Key k : members) insert(k);
  }

  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }

  void reserve(size_t expected)
  {
    size_t capacity = 16;
    // At most half full: short probe runs.
    while (capacity < 2 * expected) capacity *= 2;
    if (capacity > m_slots.size()) rehash(capacity);
  }

  // True when k was not a member before. The empty key is ignored (false).
  bool insert(Key k)
  {
    if (k == Empty) return false;
    if (2 * (m_size + 1) > m_slots.size()) rehash(m_slots.empty() ? 16 : 2 * m_slots.size());
    size_t i = slotOf(k);
    while (m_slots[i] != Empty) {
      if (m_slots[i] == k) return false;
      i = (i + 1) & m_mask;
    }
    m_slots[i] = k;
    ++m_size;
    return true;
  }

  bool contains(Key k) const
  {
    if (k == Empty || m_size == 0) return false;
    for (size_t i = slotOf(k); m_slots[i] != Empty; i = (i + 1) & m_mask)
      if (m_slots[i] == k) return true;
    return false;
  }
  size_t count(Key k) const { return contains(k) ? 1 : 0; }

private:
  std::vector<Key> m_slots; // Empty: a free slot; a power of two in size
  size_t m_mask = 0;
  size_t m_size = 0;
  unsigned m_shift = 64;

  static uint64_t bitsOf(Key k)
  {
    if constexpr (std::is_pointer_v<Key>)
      return uint64_t(reinterpret_cast<uintptr_t>(k));
    else
      return uint64_t(std::make_unsigned_t<Key>(k));
  }
  size_t slotOf(Key k) const
  {
    // Fibonacci hashing: the product's top bits mix every bit of the key.
    return size_t((bitsOf(k) * 0x9E3779B97F4A7C15ull) >> m_shift);
  }

  void rehash(size_t capacity)
  {
    std::vector<Key> old;
    old.swap(m_slots);
    m_slots.assign(capacity, Empty);
    m_mask = capacity - 1;
    m_shift = 64;
    for (size_t c = capacity; c > 1; c /= 2) --m_shift;
    m_size = 0;
    for (const Key k : old)
      if (k != Empty) insert(k);
  }
};

// A set of pointers; null is never a member.
template <class T> using PointerSet = FlatSet<T*, nullptr>;
