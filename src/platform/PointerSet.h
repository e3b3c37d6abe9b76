#pragma once
// A set of pointers in one flat array (open addressing, linear probing), for the large sets of
// shapes that commands build, ask and drop again: no allocation per entry and one or two cache
// lines per question, where a node-based set costs an allocation per entry and a pointer chase
// per question. Null is never a member.
#include <cstddef>
#include <cstdint>
#include <vector>

template <class T> class PointerSet {
public:
  PointerSet() = default;
  // Room for `expected` members without growing.
  explicit PointerSet(size_t expected) { reserve(expected); }
  template <class U> explicit PointerSet(const std::vector<U*>& members)
  {
    reserve(members.size());
    for (T* p : members) insert(p);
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

  // True when p was not a member before. Null is ignored (false).
  bool insert(T* p)
  {
    if (!p) return false;
    if (2 * (m_size + 1) > m_slots.size()) rehash(m_slots.empty() ? 16 : 2 * m_slots.size());
    size_t i = slotOf(p);
    while (m_slots[i]) {
      if (m_slots[i] == p) return false;
      i = (i + 1) & m_mask;
    }
    m_slots[i] = p;
    ++m_size;
    return true;
  }

  bool contains(const T* p) const
  {
    if (!p || m_size == 0) return false;
    for (size_t i = slotOf(p); m_slots[i]; i = (i + 1) & m_mask)
      if (m_slots[i] == p) return true;
    return false;
  }
  size_t count(const T* p) const { return contains(p) ? 1 : 0; }

private:
  std::vector<T*> m_slots; // null: empty; a power of two in size
  size_t m_mask = 0;
  size_t m_size = 0;
  unsigned m_shift = 64;

  size_t slotOf(const T* p) const
  {
    // Fibonacci hashing: the product's top bits mix every bit of the address.
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ull) >> m_shift);
  }

  void rehash(size_t capacity)
  {
    std::vector<T*> old;
    old.swap(m_slots);
    m_slots.assign(capacity, nullptr);
    m_mask = capacity - 1;
    m_shift = 64;
    for (size_t c = capacity; c > 1; c /= 2) --m_shift;
    m_size = 0;
    for (T* p : old)
      if (p) insert(p);
  }
};
