// Container unpacking and packing on several MiB of picture-like and
// script-like data. Unpacking is reported against zlib's inflate of the
// same output measured in the same run (vs_inflate = inflate time / unpack
// time; the aim is 2 or more) and against memcpy of the same output size
// (vs_memcpy, which runs in cache and so flatters memcpy); packing as
// throughput with its compression ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "resource/cpx.h"
#include "resource/cpx_pack.h"

namespace {

using Bytes = std::vector<uint8_t>;

// 24-bit picture rows: a flat sky, a gradient, and a noisy textured band.
void add_picture(Bytes& out, int width, int height, unsigned seed)
{
    std::mt19937 noise(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t b, g, r;
            if (y < height / 3) {
                b = 230, g = 200, r = 160;
            } else if (y < 2 * height / 3) {
                b = static_cast<uint8_t>(x / 4), g = static_cast<uint8_t>(y / 3), r = 90;
            } else {
                const int grain = static_cast<int>(noise() % 8);
                b = static_cast<uint8_t>(40 + grain), g = static_cast<uint8_t>(70 + (x / 16) % 4), r = 50;
            }
            out.insert(out.end(), {b, g, r});
        }
}

void add_script(Bytes& out, size_t size)
{
    const size_t end = out.size() + size;
    for (int n = 0; out.size() < end; ++n) {
        const std::string line = "\x81\x75scene " + std::to_string(n % 211) + "\x81\x76 $cb_message 0x0301 bg" +
                                 std::to_string(n % 17) + ".ed8 voice\\v" + std::to_string(n) + ".ogg\r\n";
        out.insert(out.end(), line.begin(), line.end());
    }
    out.resize(end);
}

const Bytes& game_data()
{
    static const Bytes data = [] {
        Bytes out;
        for (unsigned i = 0; i < 4; ++i) add_picture(out, 640, 480, i);  // 3.5 MiB of pictures
        add_script(out, 2u << 20);                                       // 2 MiB of script text
        return out;
    }();
    return data;
}

const Bytes& container()
{
    static const Bytes packed = [] {
        Bytes out;
        std::string error;
        r72::cpx_pack(game_data(), r72::cpx_32b, false, out, error);
        return out;
    }();
    return packed;
}

// The same data deflated by zlib at its default level, the reference for
// unpacking.
const Bytes& deflated()
{
    static const Bytes packed = [] {
        const Bytes& data = game_data();
        uLongf size = compressBound(data.size());
        Bytes out(size);
        compress2(out.data(), &size, data.data(), data.size(), Z_DEFAULT_COMPRESSION);
        out.resize(size);
        return out;
    }();
    return packed;
}

void inflate_into(Bytes& out)
{
    uLongf size = out.size();
    uncompress(out.data(), &size, deflated().data(), deflated().size());
}

// Seconds per memcpy of `size` bytes, best of a few rounds.
double memcpy_seconds(size_t size)
{
    Bytes from(size, 1), to(size);
    double best = 1e9;
    for (int round = 0; round < 20; ++round) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// vs_inflate compares the best unpack with the best inflate of the same
// output, one of each in every iteration so that both see the same share
// of other work on a shared machine; vs_memcpy compares it with the best
// memcpy of the same output size.
void BM_cpx_unpack(benchmark::State& state)
{
    const Bytes& block = container();
    Bytes out(r72::cpx_unpacked_size(block));
    Bytes inflated(game_data().size());
    double best = 1e9;
    double best_inflate = 1e9;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        r72::cpx_unpack(out, block);
        benchmark::DoNotOptimize(out.data());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        inflate_into(inflated);
        benchmark::DoNotOptimize(inflated.data());
        best_inflate =
            std::min(best_inflate, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
    state.counters["vs_inflate"] = best_inflate / best;
    state.counters["vs_memcpy"] = memcpy_seconds(out.size()) / best;
}

void BM_zlib_inflate(benchmark::State& state)
{
    Bytes out(game_data().size());
    for (auto _ : state) {
        inflate_into(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
    state.counters["packed_ratio"] = static_cast<double>(deflated().size()) / static_cast<double>(out.size());
}

void BM_memcpy_same_output(benchmark::State& state)
{
    Bytes from(game_data().size(), 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * from.size()));
}

void BM_cpx_pack(benchmark::State& state)
{
    const Bytes& data = game_data();
    Bytes out;
    std::string error;
    for (auto _ : state) {
        r72::cpx_pack(data, r72::cpx_32b, false, out, error);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.counters["packed_ratio"] = static_cast<double>(out.size()) / static_cast<double>(data.size());
}

}  // namespace

BENCHMARK(BM_memcpy_same_output)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zlib_inflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cpx_unpack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cpx_pack)->Unit(benchmark::kMillisecond);
