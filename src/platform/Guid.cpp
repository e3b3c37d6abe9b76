/*
 * Makes GUID text in two ways, at random and by hashing, and checks or upper-cases GUID text it is
 * given. Random ones draw on a per-thread engine, so threads share no state and need no lock. List
 * identities are settled in two passes: stored ids are claimed first, then the gaps are filled
 * with hashed ids that avoid every id already taken.
 */
#include "platform/Guid.h"

#include <cstdint>
#include <random>
#include <unordered_map>
#include <unordered_set>

namespace {

std::mt19937_64& guidEngine()
{
  // One engine per thread, seeded from the system's entropy source.
  thread_local std::mt19937_64 engine{[] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }()};
  return engine;
}

// ASCII only, whatever the locale.
bool isHexDigit(char c)
{
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

uint64_t fnv1a(std::string_view text, uint64_t hash)
{
  // Unsigned bytes keep the hash alike everywhere: a signed char above 0x7F would flip the upper
  // bits too.
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001B3ull;
  }
  return hash;
}

} // namespace

std::string DerivedGuidString(std::string_view text)
{
  const uint64_t high = fnv1a(text, 0xCBF29CE484222325ull);
  const uint64_t low = fnv1a(text, 0x84222325CBF29CE4ull);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (uint64_t half : {high, low})
    for (int shift = 60; shift >= 0; shift -= 4) hex += kHex[(half >> shift) & 0xF];
  hex[12] = '8';                           // version 8: made by the program's own rule
  // Keeps two hash bits under the fixed top bits 10, so the digit is 8, 9, A or B: a top digit of
  // F gives 8 | 3 = B.
  hex[16] = kHex[8 | ((low >> 60) & 0x3)]; // the RFC variant
  return "{" + hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20) + "}";
}

std::vector<std::string> ListElementGuids(size_t count, const std::function<std::string(size_t)>& storedId,
                                          const std::function<std::optional<std::string>(size_t)>& name,
                                          std::string_view kind)
{
  std::vector<std::string> ids(count);
  std::unordered_set<std::string> taken;
  // A repeated stored id stays with its first holder; later holders are left empty here and get a
  // derived one below.
  for (size_t i = 0; i < count; ++i)
    if (std::string id = storedId(i); !id.empty() && taken.insert(id).second) ids[i] = std::move(id);
  std::unordered_map<std::string, int> seen;
  for (size_t i = 0; i < count; ++i) {
    const std::optional<std::string> elementName = name(i);
    if (!elementName) continue; // its stored id, if any, or none
    // Counted even when the stored id is kept, so a second "A" derives from number 2 whether or
    // not the first had an id.
    int occurrence = ++seen[*elementName];
    if (!ids[i].empty()) continue;
    const auto derived = [&](int n) {
      return DerivedGuidString(std::string(kind) + '\x1f' + *elementName + '\x1f' + std::to_string(n));
    };
    // Only the local number moves on past a taken id; the count in seen stays as it was.
    std::string id = derived(occurrence);
    while (!taken.insert(id).second) id = derived(++occurrence);
    ids[i] = std::move(id);
  }
  return ids;
}

std::string NewGuidString()
{
  unsigned char bytes[16];
  auto& engine = guidEngine();
  for (int i = 0; i < 16; i += 8) {
    const uint64_t v = engine();
    for (int k = 0; k < 8; ++k) bytes[i + k] = static_cast<unsigned char>(v >> (8 * k));
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out(38, '-');
  out.front() = '{';
  out.back() = '}';
  size_t at = 1;
  for (int i = 0; i < 16; ++i) {
    // Steps over a dash the fill already put there: four bytes fill places 1 to 8, so place 9 is
    // skipped.
    if (i == 4 || i == 6 || i == 8 || i == 10) ++at; // the dash
    out[at++] = hex[bytes[i] >> 4];
    out[at++] = hex[bytes[i] & 0xF];
  }
  return out;
}

bool IsBracedGuid(std::string_view t)
{
  // The size is tested first, so front and back are never asked of an empty text.
  if (t.size() != 38 || t.front() != '{' || t.back() != '}') return false;
  for (size_t i = 1; i < 37; ++i) {
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (t[i] != '-') return false;
    } else if (!isHexDigit(t[i])) {
      return false;
    }
  }
  return true;
}

std::string NormalizeGuid(std::string_view text)
{
  if (!IsBracedGuid(text)) return {};
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
  return out;
}
