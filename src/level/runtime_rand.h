// The Windows C runtime's rand() (41, 18467, 6334, 26500, ... from a state of 1), on every build,
// so that the same keys give the same enemy facings and the same games wherever the program
// runs. Each user keeps a state of its own: the editor's one per process, a game its own.
#pragma once

#include <cstdint>

// The next value, 0 to 32767, of the sequence that `state` is at.
inline int runtime_rand(std::uint32_t& state) {
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}
