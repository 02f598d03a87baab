// Cost of handing a full screen to the headless window, against memcpy of
// the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "host/headless/headless_platform.h"

namespace {

constexpr int width = 640;
constexpr int height = 480;

void BM_memcpy_screen(benchmark::State& state)
{
    // Both buffers are frame_stride(width) * height bytes, the same count present is given below,
    // so the two bytes-per-second figures compare directly.
    std::vector<uint8_t> from(r72::frame_stride(width) * height, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * from.size());
}

void BM_headless_present_full_screen(benchmark::State& state)
{
    r72::HeadlessWindow window("");
    // The window is opened once before the timed loop, so only present is measured.
    window.open(width, height, "bench");
    std::vector<uint8_t> frame(r72::frame_stride(width) * height, 1);
    // Each pass hands over the same whole frame, with frame_stride(width) as its row pitch and an
    // empty second argument.
    for (auto _ : state)
        window.present({frame.data(), width, height, r72::frame_stride(width)}, {});
    state.SetBytesProcessed(state.iterations() * frame.size());
}

}  // namespace

BENCHMARK(BM_memcpy_screen);
BENCHMARK(BM_headless_present_full_screen);
