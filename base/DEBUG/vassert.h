// Debug assertions of the base library: a failed check writes its condition,
// source file and line to stderr and stops the program. Write the condition
// as it should read in the report (V_ASSERT(db!=NULL) reports "db!=NULL").
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void V_AssertFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", condition, file, line);
  std::abort();
}

#define V_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : V_AssertFailed(#condition, __FILE__, __LINE__))
