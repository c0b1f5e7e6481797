// Listing a folder target of 100,000 files with a warm fingerprint cache
// (every digest from the cache, nothing read) beside
// `find <root> -type f -printf '%s %T@ %p\n'` on the same tree, in turns
// through the shared harness. Target: at most 2 × find's time.
//
// Usage: bench_FolderListing [folder] [files]   (default: the temporary folder, 100000)

#include "KelvastCloud/FolderDestination.h"

#include "BenchSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

using namespace kelvast;

namespace {
namespace bench = kelvast::bench;
}

// Exit codes: 0 when the target is met, 1 when the tree or the first listing fails, 2 when the run
// completes but misses the target.
int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    // Text that is no number reads as 0 and is raised to 1, so the tree is never empty.
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;

    QTemporaryDir dir(base + QStringLiteral("/folder-listing-bench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const QString root = dir.filePath(QStringLiteral("NAS"));
    // The cache lies beside the root, not below it, so neither the listing nor find comes across
    // it.
    const QString cacheFile = dir.filePath(QStringLiteral("ziele/ziel-bench.json"));
    std::printf("Writing %d small files below %s\n", count, qPrintable(root));
    for (int i = 0; i < count; ++i) {
        // 10 divides 200, so the trip number fixes the year and there are 200 folders, with 500
        // files each at the default count. File 1234 goes to Backup/2019/Reise 34.
        const QString folder = root + QStringLiteral("/Backup/%1/Reise %2").arg(2015 + i % 10).arg(i % 200);
        // The folders repeat after the first 200 files, so later files find theirs in place and
        // skip the call; `open` creates files but not folders.
        if (i < 2000)
            QDir().mkpath(folder);
        const QByteArray path =
            QFile::encodeName(folder + QStringLiteral("/IMG_%1.JPG").arg(i, 6, 10, QLatin1Char('0')));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return 1;
        const QByteArray content = QByteArray::number(i);
        // A short write counts as a failure too.
        if (::write(fd, content.constData(), size_t(content.size())) != content.size())
            return 1;
        ::close(fd);
    }

    const FolderDestination target(root, QStringLiteral("NAS"), cacheFile);
    if (target.listing(QStringLiteral("Backup"), {}, {}).files.size() != count) // fills the cache
        return 1;

    const bench::Summary summary = bench::compare(
        "FolderDestination.listing, warm cache, vs find -printf", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                const CloudListing listing = target.listing(QStringLiteral("Backup"), {}, {});
                run.ok = listing.files.size() == count;
            });
        },
        [&] {
            // Starts at Backup, the subtree the listing covers, and prints size, time and path for
            // each file.
            return bench::runCommands(
                {{{"find", (root + QStringLiteral("/Backup")).toStdString(), "-type", "f", "-printf", "%s %T@ %p\n"},
                  "/dev/null"}});
        });
    char text[160];
    std::snprintf(text, sizeof text, "listing of %d files: %.3f s <= 2 x find %.3f s", count, summary.projectSeconds,
                  summary.referenceSeconds);
    // Multiplying the reference avoids a division: 0.30 s against 0.20 s passes, as 0.30 <= 0.40.
    const bool met = summary.ok && summary.projectSeconds <= 2 * summary.referenceSeconds;
    bench::printTarget(text, met);
    return met ? 0 : 2;
}
