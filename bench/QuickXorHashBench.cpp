// QuickXorHash throughput beside a plain memcpy of the same 256 MiB buffer:
// compare the two bytes_per_second figures.
#include "core/QuickXorHash.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kBufferSize = 256u * 1024u * 1024u;

std::uint8_t* sourceBuffer()
{
    static const std::unique_ptr<std::uint8_t[]> buffer = [] {
        auto b = std::make_unique<std::uint8_t[]>(kBufferSize);
        std::uint64_t state = 1;
        for (std::size_t i = 0; i < kBufferSize; ++i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            b[i] = std::uint8_t(state >> 56);
        }
        return b;
    }();
    return buffer.get();
}

void BM_QuickXorHash(benchmark::State& state)
{
    const std::uint8_t* data = sourceBuffer();
    const auto chunk = std::size_t(state.range(0));
    for (auto _ : state) {
        kelvast::QuickXorHash hash;
        for (std::size_t offset = 0; offset < kBufferSize; offset += chunk)
            hash.update(data + offset, std::min(chunk, kBufferSize - offset));
        kelvast::QuickXorDigest digest = hash.finalize();
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBufferSize));
}

void BM_Memcpy(benchmark::State& state)
{
    const std::uint8_t* data = sourceBuffer();
    auto target = std::make_unique<std::uint8_t[]>(kBufferSize);
    std::memset(target.get(), 0, kBufferSize); // fault the pages in before timing
    for (auto _ : state) {
        std::memcpy(target.get(), data, kBufferSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBufferSize));
}

} // namespace

// Whole buffer in one call, and in 4 MiB pieces as a file reader feeds it.
BENCHMARK(BM_QuickXorHash)->Arg(int64_t(kBufferSize))->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
