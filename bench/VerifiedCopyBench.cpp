// Verified copies of a card-sized set beside the plain physical work they
// have to do, both reading a cold source and both at the same number of
// copies at a time:
//
//   bench_VerifiedCopy [work folder] [--concurrency N] [--small]
//
// N is by default the number of copies at a time that the application
// runs (`BatchCopier::copiesAtOnce`, which every caller of the copier
// passes); it is printed. --concurrency N measures another number instead.
//
// The set: 200 files of 10 MiB and 2,000 of 100 KiB (2.14 GiB) in one
// folder (--small: a tenth of each, for a quick look).
//   project:   BatchCopier::run of every file into a new folder, N at a time
//              (in groups: the group's copies written, the file system
//              flushed, each read back from the disk and compared and
//              named, the file system flushed again before they count);
//   reference: `cp` of the files into a new folder (N processes at a time
//              through `xargs -P N`), `sync`, the copies' cached pages
//              dropped, and `xxhsum -H2` (XXH128) of every copy read back
//              (N at a time).
// Before each side the source's cached pages are dropped and the previous
// copies are removed and synced away (not timed). The sides run in turns
// through the shared harness, the order alternating, at least 5 rounds.
// Needs about 5 GiB free in the work folder (default: the system's
// temporary folder); everything created is removed at the end.

#include "files/BatchCopier.h"
#include "files/Posix.h"
#include "files/VolumeCheck.h"

#include "BenchSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

namespace bench = kelvast::bench;

constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = 1024 * kKiB;

void fillPattern(std::vector<char>& block, std::uint64_t seed)
{
    std::uint64_t state = seed * 0x9e3779b97f4a7c15ull + 1;
    for (std::size_t i = 0; i + 8 <= block.size(); i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(block.data() + i, &state, 8);
    }
}

bool writeFile(const QString& path, std::int64_t size, std::uint64_t seed)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::vector<char> block(std::size_t(std::min<std::int64_t>(size, 8 * kMiB)));
    std::int64_t done = 0;
    while (done < size) {
        fillPattern(block, seed + std::uint64_t(done));
        const std::size_t n = std::size_t(std::min<std::int64_t>(std::int64_t(block.size()), size - done));
        if (kelvast::posix::writeAll(fd, block.data(), n) < 0) {
            ::close(fd);
            return false;
        }
        done += std::int64_t(n);
    }
    ::fsync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    return true;
}

// Drops the cached pages of the files of `folder` (written back first, so
// every page is clean and goes).
void dropCachedPages(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// A NUL-separated list of paths for `xargs -0 -a`.
bool writeList(const QString& listPath, const QString& folder, const QStringList& names)
{
    QFile list(listPath);
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QString& name : names) {
        list.write(QFile::encodeName(folder + QLatin1Char('/') + name));
        list.write(QByteArray(1, '\0'));
    }
    return list.flush();
}

struct Setup {
    QString sources;
    QString out;
    QString sourceList;
    QString copyList;
    QStringList names;
    std::int64_t bytes = 0;
    int concurrency = kelvast::BatchCopier::copiesAtOnce;
};

// Before each side: the previous copies gone and synced away, the source's
// pages out of the cache.
void prepare(const Setup& setup)
{
    QDir(setup.out).removeRecursively();
    ::sync();
    dropCachedPages(setup.sources);
}

bench::Run projectSide(const Setup& setup)
{
    prepare(setup);
    const QString root = QFileInfo(setup.out).absolutePath();
    // The work folder is the chosen folder, as a library would be.
    const kelvast::ChosenFolder target{root, kelvast::VolumeCheck::identityOf(root).value_or(QString())};
    QList<kelvast::CopyJob> jobs;
    jobs.reserve(setup.names.size());
    for (const QString& name : setup.names) {
        const QString from = setup.sources + QLatin1Char('/') + name;
        jobs.append(
            kelvast::CopyJob{from, setup.out + QLatin1Char('/') + name, QFileInfo(from).size(), std::nullopt, target});
    }
    return bench::measure([&](bench::Run& run) {
        const kelvast::BatchCopyReport report = kelvast::BatchCopier::run(jobs, setup.concurrency, nullptr, nullptr);
        run.ok = report.failed.isEmpty() && report.copied.size() == jobs.size();
        if (!report.failed.isEmpty())
            std::fprintf(stderr, "verified copy failed: %s\n", qPrintable(report.failed.first().reason));
    });
}

bench::Run referenceSide(const Setup& setup)
{
    prepare(setup);
    QDir().mkpath(setup.out);
    // Each `xargs` process gets about four batches, so N of them run at once
    // to the end.
    const int perCall = std::max(1, int(setup.names.size()) / (setup.concurrency * 4));
    const std::string parallel = std::to_string(setup.concurrency);
    const std::string batch = std::to_string(perCall);
    const auto start = std::chrono::steady_clock::now();
    bench::Run run = bench::runCommands({
        {{"xargs", "-0", "-a", setup.sourceList.toStdString(), "-P", parallel, "-n", batch, "cp", "-t",
          setup.out.toStdString(), "--"},
         {}},
        {{"sync"}, {}},
    });
    if (run.ok) {
        dropCachedPages(setup.out);
        const bench::Run hashed = bench::runCommands(
            {{{"xargs", "-0", "-a", setup.copyList.toStdString(), "-P", parallel, "-n", batch, "xxhsum", "-q", "-H2"},
              "/dev/null"}});
        run.cpuSeconds += hashed.cpuSeconds;
        run.peakKiB = std::max(run.peakKiB, hashed.peakKiB);
        run.ok = hashed.ok;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    QString base = QDir::tempPath();
    std::optional<int> concurrency;
    int share = 1; // 1: the whole set; 10: a tenth
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QStringLiteral("--concurrency") && i + 1 < argc)
            concurrency = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else if (a == QStringLiteral("--small"))
            share = 10;
        else
            base = a;
    }
    const int large = 200 / share;
    const int small = 2000 / share;

    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(base).constData(), &fs) != 0) {
        std::fprintf(stderr, "cannot measure free space in %s\n", qPrintable(base));
        return 1;
    }
    Setup setup;
    setup.bytes = large * 10 * kMiB + small * 100 * kKiB;
    const std::int64_t freeBytes = std::int64_t(fs.f_bavail) * std::int64_t(fs.f_frsize);
    const std::int64_t needed = 2 * setup.bytes + 1024 * kMiB;
    std::printf("work folder %s: %.1f GiB free, %.1f GiB needed\n", qPrintable(base),
                double(freeBytes) / double(1024 * kMiB), double(needed) / double(1024 * kMiB));
    if (freeBytes < needed) {
        std::fprintf(stderr, "not enough free space\n");
        return 1;
    }

    QTemporaryDir work(base + QStringLiteral("/verified-copy-bench-XXXXXX"));
    if (!work.isValid())
        return 1;
    setup.sources = work.path() + QStringLiteral("/sources");
    setup.out = work.path() + QStringLiteral("/out");
    setup.sourceList = work.path() + QStringLiteral("/sources.list");
    setup.copyList = work.path() + QStringLiteral("/copies.list");
    QDir().mkpath(setup.sources);
    const int chosen = kelvast::BatchCopier::copiesAtOnce;
    setup.concurrency = concurrency.value_or(chosen);
    std::printf("copies at a time the application runs: %d; measured: %d\n", chosen, setup.concurrency);
    std::printf("writing %d x 10 MiB and %d x 100 KiB sources ...\n", large, small);
    std::fflush(stdout);
    // Large and small files alternate, as a camera's raw files and their
    // sidecars or previews do.
    for (int i = 0; i < std::max(large, small); ++i) {
        if (i < large) {
            const QString name = QStringLiteral("C%1.MP4").arg(i, 4, 10, QLatin1Char('0'));
            if (!writeFile(setup.sources + QLatin1Char('/') + name, 10 * kMiB, std::uint64_t(i) + 1))
                return 1;
            setup.names << name;
        }
        if (i < small) {
            const QString name = QStringLiteral("DSC%1.JPG").arg(i, 5, 10, QLatin1Char('0'));
            if (!writeFile(setup.sources + QLatin1Char('/') + name, 100 * kKiB, std::uint64_t(i) + 100000))
                return 1;
            setup.names << name;
        }
    }
    if (!writeList(setup.sourceList, setup.sources, setup.names) || !writeList(setup.copyList, setup.out, setup.names))
        return 1;

    const QString title = QStringLiteral("verified copy of %1 files, %2 GiB, cold source, %3 at a time")
                              .arg(setup.names.size())
                              .arg(double(setup.bytes) / double(1024 * kMiB), 0, 'f', 2)
                              .arg(setup.concurrency);
    const bench::Summary summary = bench::compare(
        title.toStdString(), bench::rounds(), [&] { return projectSide(setup); }, [&] { return referenceSide(setup); });
    std::printf("  throughput: project %.0f MiB/s, reference %.0f MiB/s\n",
                double(setup.bytes) / double(kMiB) / summary.projectSeconds,
                double(setup.bytes) / double(kMiB) / summary.referenceSeconds);
    bench::printTarget("verified copy within 1.2 times cp + sync + cold xxhsum", summary.ok && summary.ratio <= 1.2);
    QDir(setup.out).removeRecursively();
    ::sync();
    return summary.ok ? 0 : 1;
}
