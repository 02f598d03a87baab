// Timing helpers shared by the benchmarks that report their speed as a
// fraction of memcpy of the same bytes, measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace r72::bench {

using Clock = std::chrono::steady_clock;

inline double nanoseconds_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// Nanoseconds of one memcpy of `bytes`, the fastest of `rounds` runs: the
// fastest run is the one the other work on a shared machine left alone.
inline double memcpy_nanoseconds(size_t bytes, int rounds)
{
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    double best = 1e18;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        best = std::min(best, nanoseconds_since(start));
    }
    return best;
}

}  // namespace r72::bench
