// The property check of the fuzz targets: a failed property names itself and aborts, which
// libFuzzer keeps as a crash with its input and the corpus replay reports as a failed test.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void fuzz_property_failed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : fuzz_property_failed(#condition, __FILE__, __LINE__))
