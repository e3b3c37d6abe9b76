#pragma once
// Memory held by a benchmark program, for rows that report what a step costs in memory. Include
// it in ONE source file of a program: it replaces operator new and delete there, so that every
// allocation the program makes is counted.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <new>
#include <string>

namespace {

// Every allocation made through operator new, held and at most.
std::atomic<int64_t> g_held{0};
std::atomic<int64_t> g_peak{0};

void* allocate(size_t size)
{
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  const int64_t bytes = int64_t(malloc_usable_size(p));
  const int64_t held = g_held.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (held > peak && !g_peak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
  }
  return p;
}

void release(void* p)
{
  if (!p) return;
  g_held.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}

} // namespace

void* operator new(size_t size)
{
  return allocate(size);
}
void* operator new[](size_t size)
{
  return allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept
{
  release(p);
}
void operator delete[](void* p) noexcept
{
  release(p);
}
void operator delete(void* p, size_t) noexcept
{
  release(p);
}
void operator delete[](void* p, size_t) noexcept
{
  release(p);
}

namespace skivora::bench {

// A "VmRSS:" or "VmHWM:" line of the process's status, in bytes.
inline int64_t statusBytes(const char* field)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string name = field;
  while (std::getline(status, line))
    if (line.rfind(name, 0) == 0) return std::atoll(line.c_str() + name.size()) * 1024;
  return 0;
}

// The most held from start() on, beyond what was held at start().
class PeakMemory {
public:
  void start()
  {
    malloc_trim(0); // what earlier rows freed goes back, so the resident figure starts low
    m_heapBase = g_held.load();
    g_peak = m_heapBase;
    std::ofstream("/proc/self/clear_refs") << "5"; // the high-water mark starts again from now
    m_rssBase = statusBytes("VmRSS:");
  }
  // The peak starts again from what is held now; the figures stay beyond the same start.
  void restartPeak()
  {
    g_peak = g_held.load();
    std::ofstream("/proc/self/clear_refs") << "5";
  }
  double held() const { return double(g_held.load() - m_heapBase); }
  double heap() const { return double(g_peak.load() - m_heapBase); }
  double rss() const { return double(statusBytes("VmHWM:") - m_rssBase); }

private:
  int64_t m_heapBase = 0;
  int64_t m_rssBase = 0;
};

} // namespace skivora::bench
