#pragma once
// A list kept in chunks that copies of it share: a copy takes a pointer per chunk, and a change
// copies only the chunks it touches. The undo history keeps one long list per step, and a step
// mostly holds what the step before held.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace skivora {

template <class T> class SharedChunkList {
  using Chunk = std::vector<T>;

public:
  // Entries per chunk when the list grows at its end.
  static constexpr size_t kChunk = 512;

  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }

  const T& operator[](size_t i) const
  {
    const size_t k = chunkOf(i);
    return (*m_chunks[k])[i - m_starts[k]];
  }
  const T& at(size_t i) const
  {
    if (i >= m_size) throw std::out_of_range("No entry at this index");
    return (*this)[i];
  }

  void reserve(size_t n) { m_chunks.reserve(n / kChunk + 1); }

  // Entry i becomes `value`; its chunk is copied first when another list shares it.
  void set(size_t i, T value)
  {
    const size_t k = chunkOf(i);
    own(k);
    (*m_chunks[k])[i - m_starts[k]] = std::move(value);
  }

  // Grows with default entries at the end, or drops the entries from n on.
  void resize(size_t n)
  {
    while (m_size < n) push_back(T{});
    while (m_size > n) {
      const size_t k = m_chunks.size() - 1;
      if (m_starts[k] >= n) {
        m_size = m_starts[k];
        m_chunks.pop_back();
        m_starts.pop_back();
      } else {
        own(k);
        m_chunks[k]->resize(n - m_starts[k]);
        m_size = n;
      }
    }
  }

  void push_back(T value)
  {
    if (m_chunks.empty() || m_chunks.back()->size() >= kChunk) {
      m_chunks.push_back(std::make_shared<Chunk>());
      m_chunks.back()->reserve(kChunk);
      m_starts.push_back(m_size);
    } else {
      own(m_chunks.size() - 1);
    }
    m_chunks.back()->push_back(std::move(value));
    ++m_size;
  }

  // Takes out the entries at `indexes` (ascending, each once, each below size()); only the chunks
  // they stand in are copied. Throws std::invalid_argument, changing nothing, for other indexes.
  void erase(std::span<const uint32_t> indexes)
  {
    for (size_t k = 0; k < indexes.size(); ++k)
      if (indexes[k] >= m_size || (k > 0 && indexes[k] <= indexes[k - 1]))
        throw std::invalid_argument("Entries to take out must be listed once each, in order");
    if (indexes.empty()) return;
    std::vector<std::shared_ptr<Chunk>> chunks;
    chunks.reserve(m_chunks.size());
    size_t next = 0;
    for (size_t k = 0; k < m_chunks.size(); ++k) {
      const size_t start = m_starts[k];
      const size_t end = start + m_chunks[k]->size();
      if (next >= indexes.size() || indexes[next] >= end) {
        chunks.push_back(std::move(m_chunks[k]));
        continue;
      }
      auto kept = std::make_shared<Chunk>();
      kept->reserve(m_chunks[k]->size());
      for (size_t i = start; i < end; ++i) {
        if (next < indexes.size() && indexes[next] == i) {
          ++next;
          continue;
        }
        kept->push_back((*m_chunks[k])[i - start]);
      }
      // A chunk that shrank joins the one before it when both fit in one, so that many small
      // removals do not leave a list of tiny chunks.
      if (kept->empty()) continue;
      if (!chunks.empty() && chunks.back()->size() + kept->size() <= kChunk) {
        auto joined = std::make_shared<Chunk>();
        joined->reserve(chunks.back()->size() + kept->size());
        joined->assign(chunks.back()->begin(), chunks.back()->end());
        joined->insert(joined->end(), kept->begin(), kept->end());
        chunks.back() = std::move(joined);
      } else {
        chunks.push_back(std::move(kept));
      }
    }
    m_chunks = std::move(chunks);
    m_starts.clear();
    m_size = 0;
    m_uniform = true;
    for (size_t k = 0; k < m_chunks.size(); ++k) {
      m_starts.push_back(m_size);
      m_size += m_chunks[k]->size();
      if (k + 1 < m_chunks.size() && m_chunks[k]->size() != kChunk) m_uniform = false;
    }
  }

  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    reference operator*() const { return (*(*m_chunks)[m_chunk])[m_offset]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++()
    {
      if (++m_offset == (*m_chunks)[m_chunk]->size()) {
        ++m_chunk;
        m_offset = 0;
      }
      return *this;
    }
    const_iterator operator++(int)
    {
      const_iterator was = *this;
      ++*this;
      return was;
    }
    bool operator==(const const_iterator& o) const { return m_chunk == o.m_chunk && m_offset == o.m_offset; }

  private:
    friend class SharedChunkList;
    const_iterator(const std::vector<std::shared_ptr<Chunk>>* chunks, size_t chunk) : m_chunks(chunks), m_chunk(chunk)
    {
    }
    const std::vector<std::shared_ptr<Chunk>>* m_chunks = nullptr;
    size_t m_chunk = 0;
    size_t m_offset = 0;
  };
  const_iterator begin() const { return const_iterator(&m_chunks, 0); }
  const_iterator end() const { return const_iterator(&m_chunks, m_chunks.size()); }

  // How many entries this list holds in chunks it shares with `other` (the same chunks, not
  // equal ones): what a copy of one step to the next did not have to store again.
  size_t sharedEntries(const SharedChunkList& other) const
  {
    std::vector<const Chunk*> theirs;
    theirs.reserve(other.m_chunks.size());
    for (const auto& chunk : other.m_chunks) theirs.push_back(chunk.get());
    std::sort(theirs.begin(), theirs.end());
    size_t shared = 0;
    for (const auto& chunk : m_chunks)
      if (std::binary_search(theirs.begin(), theirs.end(), chunk.get())) shared += chunk->size();
    return shared;
  }

private:
  // The chunk entry i stands in.
  size_t chunkOf(size_t i) const
  {
    // A list that only ever grew has every chunk full but the last.
    if (m_uniform) return i / kChunk;
    return size_t(std::upper_bound(m_starts.begin(), m_starts.end(), i) - m_starts.begin()) - 1;
  }

  // Chunk k becomes this list's own, a copy when another list holds it too.
  void own(size_t k)
  {
    if (m_chunks[k].use_count() == 1) return;
    auto copy = std::make_shared<Chunk>();
    copy->reserve(std::max(kChunk, m_chunks[k]->size()));
    copy->assign(m_chunks[k]->begin(), m_chunks[k]->end());
    m_chunks[k] = std::move(copy);
  }

  // No chunk is empty; chunks are changed in place only while no other list holds them.
  std::vector<std::shared_ptr<Chunk>> m_chunks;
  std::vector<size_t> m_starts; // the index of each chunk's first entry
  size_t m_size = 0;
  bool m_uniform = true; // every chunk but the last holds kChunk entries
};

} // namespace skivora
