// TypeTable: the type equivalences of one module copy and the look-up that
// turns a pointer string back into an address.
//
// A pointer string is "_", the address in lower-case hexadecimal without
// leading zeros, and a type tag ("_V_BitMap24_p"); "NULL" is the null pointer.
// A tag is accepted where it equals the expected one, or where a registered
// equivalence allows it: with ("_V_BitMap24", "_class_V_BitMap24")
// registered, "_class_V_BitMap24_p" is accepted where "_V_BitMap24_p" is
// expected. The heads of the equivalences are kept sorted with a start table
// indexed by the second character of a name, and an 8-entry cache answers a
// repeated look-up of an accepted equivalence.
//
// Not thread safe: a table belongs to one module and runs on the thread that
// runs the interpreter. Names are not copied (callers pass literals).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace velto::script {

// Converts an accepted pointer to the expected class (for class hierarchies).
using CastFunction = void* (*)(void*);

class TypeTable {
public:
  TypeTable();

  // Wherever a tag beginning with expected_prefix is expected, the same tag
  // with accepted_prefix in place of that beginning is accepted too.
  void Register(const char* expected_prefix, const char* accepted_prefix,
                CastFunction cast = nullptr);

  // Null when text is accepted for the expected tag (any tag when expected is
  // null), with the address in *p; otherwise the part of text that was
  // rejected: the whole text when it does not begin with "_" (*p null), else
  // its tag (*p the address read).
  const char* Parse(const char* text, void** p, const char* expected);

  // How often the cache has answered for this pair of tags, counting the
  // look-up that filled the entry; 0 when the pair is not cached.
  int CacheHits(const char* expected, const char* given) const;

  static constexpr int kCacheSize = 8;
  // Candidate tags are cut to this many characters.
  static constexpr std::size_t kMaxTag = 255;

private:
  struct Node {
    const char* name;
    int length;
    CastFunction cast;
  };
  struct Head {
    const char* name;
    int length;
    std::vector<Node> chain;
  };
  struct CacheEntry {
    int hits = 0;  // 0: empty
    CastFunction cast = nullptr;
    std::string expected;
    std::string given;
  };

  void Sort();
  static void* Apply(CastFunction cast, void* p) { return cast ? cast(p) : p; }

  std::vector<Head> heads_;
  bool sorted_ = false;
  // For each character c, the first sorted head whose name's second
  // character is c or greater; start_[256] is the head count.
  std::array<int, 257> start_{};
  std::array<CacheEntry, kCacheSize> cache_;
  int cache_search_ = 0;  // where a cache search begins: the last hit
  int cache_next_ = 0;    // where the next new entry goes
};

// --- The module's own table ---------------------------------------------------

inline constexpr std::size_t kPointerStringSize = 128;

// The pointer string of p with tag ("_12ab0_V_BitMap24_p"; "NULL" for a null
// p), cut to fit the buffer.
void MakePointerString(char (&out)[kPointerStringSize], const void* p, const char* tag);

// This module's type table (each module links its own copy of the runtime).
TypeTable& ModuleTypeTable();

// ModuleTypeTable().Parse: null when text is accepted for expected (with the
// address in *p), else the rejected part of text.
const char* ParsePointerString(const char* text, void** p, const char* expected);

// ModuleTypeTable().Register.
void RegisterTypeMapping(const char* expected_prefix, const char* accepted_prefix,
                         CastFunction cast = nullptr);

}  // namespace velto::script
