// QuickXorHash of a 256 MiB file read from the page cache in 4 MiB pieces,
// as the library's file reader feeds it, beside `xxhsum -H2` of the same
// file (the hash tool the other file benchmarks compare with): both read
// the same cached bytes once and hash them, each on one thread, in
// interleaved rounds. Also printed: the hash alone over a buffer in memory,
// beside memcpy of that buffer.
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).
#include "BenchSupport.h"

#include "core/QuickXorHash.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace bench = kelvast::bench;

constexpr std::size_t bufferSize = 256u * 1024u * 1024u;
constexpr std::size_t pieceSize = 4u << 20;

// The file hashed in pieces; false when it cannot be read whole.
bool hashFile(const std::string& file, kelvast::QuickXorDigest& digest)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::vector<std::uint8_t> piece(pieceSize);
    kelvast::QuickXorHash hash;
    std::size_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, piece.data(), piece.size());
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        hash.update(piece.data(), std::size_t(n));
        total += std::size_t(n);
    }
    ::close(fd);
    digest = hash.finalize();
    return total == bufferSize;
}

} // namespace

int main()
{
    bench::startToolRunner();
    char pattern[] = "/tmp/quickxorbench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir(pattern);
    const std::string file = dir + "/data.bin";
    if (!bench::writeRandomFile(file, (long long)bufferSize, 1)) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }
    // Into the page cache once: both sides read it from there.
    kelvast::QuickXorDigest first;
    if (!hashFile(file, first))
        return 1;

    const bench::Summary summary = bench::compare(
        "256 MiB from the page cache: QuickXorHash in 4 MiB pieces vs xxhsum -H2", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                kelvast::QuickXorDigest digest;
                run.ok = hashFile(file, digest) && digest == first;
            });
        },
        [&] {
            return bench::runCommands({{{"xxhsum", "-H2", file}, "/dev/null"}});
        });
    const double gib = double(bufferSize) / double(1u << 30);
    std::printf("  QuickXorHash %.2f GiB/s, xxhsum -H2 %.2f GiB/s (medians)\n", gib / summary.projectSeconds,
                gib / summary.referenceSeconds);

    // The hash alone in memory, beside memcpy of the same buffer.
    {
        std::vector<std::uint8_t> source(bufferSize);
        for (std::size_t i = 0; i < bufferSize; ++i)
            source[i] = std::uint8_t((i * 2654435761u) >> 13);
        std::vector<std::uint8_t> target(bufferSize, 0);
        std::vector<double> hashMs;
        std::vector<double> copyMs;
        for (int round = 0; round < bench::rounds(); ++round) {
            hashMs.push_back(bench::timeMs([&] {
                kelvast::QuickXorHash hash;
                for (std::size_t offset = 0; offset < bufferSize; offset += pieceSize)
                    hash.update(source.data() + offset, std::min(pieceSize, bufferSize - offset));
                kelvast::QuickXorDigest digest = hash.finalize();
                benchmark::DoNotOptimize(digest);
            }));
            copyMs.push_back(bench::timeMs([&] {
                std::memcpy(target.data(), source.data(), bufferSize);
                benchmark::ClobberMemory();
            }));
        }
        std::printf("  in memory: QuickXorHash %.1f ms, memcpy %.1f ms (medians)\n", bench::median(hashMs),
                    bench::median(copyMs));
    }
    ::unlink(file.c_str());
    ::rmdir(dir.c_str());
    bench::printTarget("QuickXorHash of a cached file at most 1.5 times xxhsum -H2 (median ratio)",
                       summary.ok && summary.ratio <= 1.5);
    return summary.ok ? 0 : 1;
}
