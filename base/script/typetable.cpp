/*
 * Maps pointer strings back to addresses for one module, checking each tag against registered
 * equivalences. Register adds an accepted prefix to the chain of the head for its expected prefix
 * and marks the table unsorted. The first Parse that needs an equivalence then sorts the heads,
 * rebuilds the start table and empties the cache. Parse answers an exact tag match at once, then
 * tries the cache, then each head that is a prefix of the expected tag, and caches every accepted
 * pair.
 */
#include "base/script/typetable.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace velto::script {
namespace {

// The second character of a name, as a start-table index ('\0' for a name
// shorter than two characters).
unsigned SecondCharacter(const char* name) {
  // name[1] is read only after name[0] is known not to end the string, so an empty name is never
  // read past its terminator.
  return name[0] == '\0' ? 0u : static_cast<unsigned char>(name[1]);
}

// The value of each address digit, -1 for every other character (upper-case
// letters too: they end the address).
constexpr std::array<signed char, 256> kHexDigits = [] {
  std::array<signed char, 256> digits{};
  digits.fill(-1);
  for (int c = '0'; c <= '9'; ++c) digits[c] = static_cast<signed char>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) digits[c] = static_cast<signed char>(c - 'a' + 10);
  return digits;
}();

int HexDigit(char c) { return kHexDigits[static_cast<unsigned char>(c)]; }

bool StartsWith(const char* text, const char* prefix, int length) {
  return std::strncmp(text, prefix, static_cast<std::size_t>(length)) == 0;
}

}  // namespace

// 64 heads at first; the vector doubles when full.
TypeTable::TypeTable() { heads_.reserve(64); }

void TypeTable::Register(const char* expected_prefix, const char* accepted_prefix,
                         CastFunction cast) {
  auto head = std::find_if(heads_.begin(), heads_.end(), [&](const Head& h) {
    return std::strcmp(h.name, expected_prefix) == 0;
  });
  if (head == heads_.end()) {
    // The iterator is taken again after push_back, because growing the vector may move every head.
    heads_.push_back({expected_prefix, static_cast<int>(std::strlen(expected_prefix)), {}});
    head = heads_.end() - 1;
  }
  head->chain.push_back(
      {accepted_prefix, static_cast<int>(std::strlen(accepted_prefix)), cast});
  // The next Parse that needs an equivalence sorts again, and sorting also empties the cache.
  sorted_ = false;
}

void TypeTable::Sort() {
  std::sort(heads_.begin(), heads_.end(),
            [](const Head& a, const Head& b) { return std::strcmp(a.name, b.name) < 0; });
  const int count = static_cast<int>(heads_.size());
  start_.fill(count);
  // Going downwards leaves each entry at the lowest index for its character, and the backward min
  // pass then fills the gaps. For example, heads "_ab", "_ax" and "_b" give start_['a'] 0,
  // start_['b'] 2, and 3 from start_['c'] onwards.
  for (int i = count - 1; i >= 0; --i) start_[SecondCharacter(heads_[i].name)] = i;
  for (int c = 255; c >= 1; --c) start_[c - 1] = std::min(start_[c - 1], start_[c]);
  sorted_ = true;
  // Clearing hits empties the cache, so each pair is looked up afresh after any Register.
  for (CacheEntry& entry : cache_) entry.hits = 0;
}

const char* TypeTable::Parse(const char* text, void** p, const char* expected) {
  if (text[0] != '_') {
    *p = nullptr;
    return std::strcmp(text, "NULL") == 0 ? nullptr : text;
  }
  uintptr_t address = 0;
  const char* given = text + 1;
  // Digits run up to the first character that is not lower-case hex, so "_12ab0_V_BitMap24_p"
  // gives address 0x12ab0 and given "_V_BitMap24_p".
  for (int digit; (digit = HexDigit(*given)) >= 0; ++given)
    address = (address << 4) | static_cast<uintptr_t>(digit);
  void* const pointer = reinterpret_cast<void*>(address);

  if (!expected || std::strcmp(expected, given) == 0) {
    *p = pointer;
    return nullptr;
  }
  if (!sorted_) Sort();

  // The search starts at the last hit, and a hit returns before advancing, so cache_search_ stays
  // on it.
  for (int tried = 0; tried < kCacheSize; ++tried) {
    CacheEntry& entry = cache_[cache_search_];
    if (entry.hits > 0 && entry.expected == expected && entry.given == given) {
      ++entry.hits;
      *p = Apply(entry.cast, pointer);
      return nullptr;
    }
    cache_search_ = (cache_search_ + 1) % kCacheSize;
  }

  const unsigned second = SecondCharacter(expected);
  const int count = static_cast<int>(heads_.size());
  int i = start_[second];
  // start_ has 257 entries, so second + 1 stays in range even for character 255.
  const int end = start_[second + 1];
  while (i < end && !StartsWith(expected, heads_[i].name, heads_[i].length)) ++i;
  if (i < end) {
    // Every head from here on that is still a prefix of expected.
    for (; i < count && StartsWith(expected, heads_[i].name, heads_[i].length); ++i) {
      const Head& head = heads_[i];
      const char* rest = expected + head.length;
      for (const Node& node : head.chain) {
        if (static_cast<std::size_t>(node.length) >= kMaxTag) {
          *p = pointer;
          return given;
        }
        // The candidate is the accepted prefix followed by the rest of expected after the head,
        // cut to kMaxTag characters. For example, head "_V_BitMap24" with node "_class_V_BitMap24"
        // turns "_V_BitMap24_p" into "_class_V_BitMap24_p".
        char candidate[kMaxTag + 1];
        std::memcpy(candidate, node.name, static_cast<std::size_t>(node.length));
        const std::size_t room = kMaxTag - static_cast<std::size_t>(node.length);
        const std::size_t rest_length = std::min(std::strlen(rest), room);
        std::memcpy(candidate + node.length, rest, rest_length);
        candidate[node.length + rest_length] = '\0';
        if (std::strcmp(candidate, given) == 0) {
          // A new entry replaces the oldest one in round-robin order and holds copies of both
          // tags.
          CacheEntry& entry = cache_[cache_next_];
          entry.expected = expected;
          entry.given = given;
          entry.hits = 1;
          entry.cast = node.cast;
          cache_next_ = (cache_next_ + 1) % kCacheSize;
          *p = Apply(node.cast, pointer);
          return nullptr;
        }
      }
    }
  }
  *p = pointer;
  return given;
}

int TypeTable::CacheHits(const char* expected, const char* given) const {
  for (const CacheEntry& entry : cache_)
    if (entry.hits > 0 && entry.expected == expected && entry.given == given) return entry.hits;
  return 0;
}

void MakePointerString(char (&out)[kPointerStringSize], const void* p, const char* tag) {
  if (!p) {
    std::snprintf(out, sizeof out, "NULL");
    return;
  }
  // Lower-case hex without leading zeros is the form Parse reads back.
  std::snprintf(out, sizeof out, "_%" PRIxPTR "%s", reinterpret_cast<uintptr_t>(p), tag);
}

TypeTable& ModuleTypeTable() {
  // The table is made on first use, so registrations at module start-up and later parses share it.
  static TypeTable table;
  return table;
}

const char* ParsePointerString(const char* text, void** p, const char* expected) {
  return ModuleTypeTable().Parse(text, p, expected);
}

void RegisterTypeMapping(const char* expected_prefix, const char* accepted_prefix,
                         CastFunction cast) {
  ModuleTypeTable().Register(expected_prefix, accepted_prefix, cast);
}

}  // namespace velto::script
