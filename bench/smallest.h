// The benchmarks' sizes. The tests run each benchmark program once at its
// smallest size, with PW_BENCH_SMALLEST set, to show that it still starts
// and runs through; a timing needs the full sizes.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace pwbench {

inline bool Smallest() {
    static const bool smallest = std::getenv("PW_BENCH_SMALLEST") != nullptr;
    return smallest;
}

// `full` for a timing, `smallest` for the start check.
inline std::int64_t Size(std::int64_t full, std::int64_t smallest = 1) { return Smallest() ? smallest : full; }

}  // namespace pwbench
