// Library hashing, side by side on the same files:
//   - an inventory of 20,000 files read cold from the disk (three workers,
//     a fresh fingerprint cache each round) beside `xargs -P3 xxhsum -H2`
//     (XXH128, a fast non-cryptographic hash like QuickXorHash) over the
//     same files, equally cold, in turns through the shared harness;
//   - the same inventory again, served from the fingerprint cache,
//   - a cache-only pass over 100,000 entries (no file exists at all).
//
// Usage: bench_LibraryHashing [folder] [files] [KiB per file]
// The files are written into a temporary folder below `folder` (default:
// the system's temporary folder) and removed at the end.

#include "core/LibraryFile.h"
#include "files/FingerprintCache.h"
#include "files/LibraryHasher.h"

#include "BenchSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace kelvast;

namespace {

namespace bench = kelvast::bench;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Drops the cached pages of every file, so the next read comes from the disk.
void dropCaches(const QString& root, const std::vector<LibraryFile>& files)
{
    for (const LibraryFile& file : files) {
        const QByteArray path = QFile::encodeName(root + QLatin1Char('/') + file.path.string());
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const int fileCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20000;
    const int kib = argc > 3 ? std::max(1, std::atoi(argv[3])) : 32;
    const qint64 needed = qint64(fileCount) * kib * 1024;

    struct statvfs space {};
    if (::statvfs(QFile::encodeName(base).constData(), &space) != 0) {
        std::fprintf(stderr, "Cannot read the free space of %s\n", qPrintable(base));
        return 1;
    }
    const qint64 available = qint64(space.f_bavail) * qint64(space.f_frsize);
    if (available < needed * 3) {
        std::fprintf(stderr, "Not enough free space: %lld MiB free, %lld MiB needed\n", available >> 20,
                     (needed * 3) >> 20);
        return 1;
    }

    QTemporaryDir dir(base + QStringLiteral("/library-hashing-bench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const QString root = dir.path();
    std::printf("Writing %d files of %d KiB (%lld MiB) below %s\n", fileCount, kib, needed >> 20, qPrintable(root));

    std::mt19937_64 random(42);
    QByteArray block(kib * 1024, Qt::Uninitialized);
    std::vector<LibraryFile> files;
    files.reserve(size_t(fileCount));
    for (int i = 0; i < fileCount; ++i) {
        const QString relative =
            QStringLiteral("%1/Reise %2/IMG_%3.CR3").arg(2020 + i % 5).arg(i % 40).arg(i, 5, 10, QLatin1Char('0'));
        const QString full = root + QLatin1Char('/') + relative;
        QDir().mkpath(full.section(QLatin1Char('/'), 0, -2));
        for (qsizetype o = 0; o + 8 <= block.size(); o += 8) {
            const quint64 v = random();
            std::memcpy(block.data() + o, &v, 8);
        }
        const int fd = ::open(QFile::encodeName(full).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, block.constData(), size_t(block.size())) != block.size())
            return 1;
        ::close(fd);
        files.push_back({*RelativePath::make(relative), block.size(), QDateTime::currentDateTimeUtc()});
    }
    ::sync();

    // The reference's list of the same files.
    const QString list = root + QStringLiteral("/files.list");
    {
        QFile out(list);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        for (const LibraryFile& file : files) {
            out.write(QFile::encodeName(root + QLatin1Char('/') + file.path.string()));
            out.write(QByteArray(1, '\0'));
        }
    }

    // 1. Cold inventory beside the reference, in turns.
    const bench::Summary inventory = bench::compare(
        "library inventory, cold, 3 workers (QuickXorHash) vs xargs -P3 xxhsum -H2", bench::rounds(),
        [&] {
            dropCaches(root, files);
            return bench::measure([&](bench::Run& run) {
                FingerprintCache fresh;
                const auto cold =
                    LibraryHasher::inventory(root, files, fresh, LibraryHasher::defaultWorkers, 250, {}, {}, {});
                run.ok = cold && cold->size() == fileCount;
            });
        },
        [&] {
            dropCaches(root, files);
            return bench::runCommands(
                {{{"xargs", "-0", "-a", list.toStdString(), "-P3", "-n", "500", "xxhsum", "-q", "-H2"}, "/dev/null"}});
        });
    QFile::remove(list);
    if (!inventory.ok) {
        std::fprintf(stderr, "The cold inventory did not fingerprint every file\n");
        return 1;
    }

    // 2. The same again from the cache (filled once).
    FingerprintCache cache;
    if (!LibraryHasher::inventory(root, files, cache, LibraryHasher::defaultWorkers, 250, {}, {}, {}))
        return 1;
    auto start = Clock::now();
    const auto cached = LibraryHasher::inventory(root, files, cache, LibraryHasher::defaultWorkers, 250, {}, {}, {});
    const double cachedSeconds = secondsSince(start);

    // 4. A cache-only pass over 100,000 entries.
    FingerprintCache big;
    std::vector<LibraryFile> listed;
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    for (int i = 0; i < 100000; ++i) {
        const RelativePath path =
            *RelativePath::make(QStringLiteral("%1/Abenteuer %2/DSC%3.ARW").arg(2015 + i % 10).arg(i % 300).arg(i));
        listed.push_back({path, 25000000 + i, when});
        big.record(Fingerprint(25000000 + i, QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0'))), path, when);
    }
    const QString bigFile = root + QStringLiteral("/fingerprints/big.json");
    start = Clock::now();
    const QByteArray encoded = big.encode();
    const double encodeSeconds = secondsSince(start);
    start = Clock::now();
    const FingerprintCache decoded = FingerprintCache::decode(encoded);
    const double decodeSeconds = secondsSince(start);
    start = Clock::now();
    big.save(bigFile);
    const double saveSeconds = secondsSince(start);
    start = Clock::now();
    FingerprintCache loaded = FingerprintCache::load(bigFile);
    const double loadSeconds = secondsSince(start);
    start = Clock::now();
    const auto pass = LibraryHasher::inventory(root + QStringLiteral("/nowhere"), listed, loaded,
                                               LibraryHasher::defaultWorkers, 250, {}, {}, {});
    const double passSeconds = secondsSince(start);

    const double mib = double(needed) / (1024.0 * 1024.0);
    std::printf("\n%-52s %10s %12s\n", "", "seconds", "MiB/s");
    std::printf("%-52s %10.2f %12.1f\n", "inventory, cold (median)", inventory.projectSeconds,
                mib / inventory.projectSeconds);
    std::printf("%-52s %10.2f %12.1f\n", "xargs -P3 xxhsum -H2, cold (median)", inventory.referenceSeconds,
                mib / inventory.referenceSeconds);
    std::printf("%-52s %10.3f %12s\n", "inventory again, all from the cache", cachedSeconds, "-");
    std::printf("%-52s %10.3f %12s\n", "cache-only pass, 100,000 entries", passSeconds,
                pass && pass->size() == 100000 ? "all hits" : "MISSES");
    std::printf("%-52s %10.3f %12s\n", "  save of that cache file", saveSeconds, "-");
    std::printf("%-52s %10.3f %12s\n", "  load of that cache file", loadSeconds, "-");
    std::printf("%-52s %10.3f %12.1f\n", "  encoding alone (MiB)", encodeSeconds, double(encoded.size()) / 1048576.0);
    std::printf("%-52s %10.3f %12s\n", "  decoding alone", decodeSeconds, decoded == big ? "same" : "DIFFERENT");
    std::printf("\ncold inventory / xxhsum reference: %.2f (median of the rounds' ratios)\n", inventory.ratio);
    if (!cached || cached->size() != fileCount)
        std::printf("warning: the cached inventory missed files\n");
    // Reading the files is the work of both; the hash is the smaller part.
    bench::printTarget("cold inventory at most 1.2 times xargs -P3 xxhsum -H2 (median ratio)", inventory.ratio <= 1.2);
    bench::printTarget("the cached inventory and the cache-only pass find every file",
                       cached && cached->size() == fileCount && pass && pass->size() == 100000);
    return 0;
}
