// The cleanup's two reads of the disk beside the standard tools, in turns
// through the shared harness:
// - the content digest of a cached file of 1 GiB beside `sha256sum` of the
//   same file; target: at least 0.9 × its throughput (time at most 1/0.9).
// - the emptiness test of a folder holding 20,000 empty folders beside
//   `find <folder> ! -type d -print -quit`; target: at most 2 × its time.
//
// Usage: bench_OrganizeCleanupFiles [folder] [MiB] [folders]
//        (default: the temporary folder, 1024, 20000: under a minute on the
//        shared machine; 100,000 folders, the earlier default, took over
//        five minutes there, the walk of each side 15 s)

#include "library/OrganizeCleanupFiles.h"

#include "BenchSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

using namespace kelvast;

namespace {

namespace bench = kelvast::bench;

// `count` empty folders, 1,000 to a folder, two levels deep.
bool makeEmptyFolders(const QString& root, int count)
{
    if (!QDir().mkpath(root))
        return false;
    for (int i = 0; i < count; ++i) {
        const QString group = root + QStringLiteral("/Gruppe %1").arg(i / 1000);
        if (i % 1000 == 0 && ::mkdir(QFile::encodeName(group).constData(), 0755) != 0)
            return false;
        const QString folder = group + QStringLiteral("/Leer %1").arg(i);
        if (::mkdir(QFile::encodeName(folder).constData(), 0755) != 0)
            return false;
    }
    return true;
}

bool digestTarget(const QString& file, qint64 mib)
{
    OrganizeCleanup::contentDigest(file); // brings the file into the cache
    const bench::Summary summary = bench::compare(
        "OrganizeCleanup::contentDigest vs sha256sum, cached", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                const std::optional<QString> digest = OrganizeCleanup::contentDigest(file);
                run.ok = digest && digest->size() == 64;
            });
        },
        [&] {
            return bench::runCommands({{{"sha256sum", file.toStdString()}, "/dev/null"}});
        });
    const double mibs = double(mib);
    char text[200];
    std::snprintf(text, sizeof text, "digest of %lld MiB: %.0f MiB/s >= 0.9 x sha256sum %.0f MiB/s", mib,
                  mibs / summary.projectSeconds, mibs / summary.referenceSeconds);
    const bool met = summary.ok && summary.projectSeconds * 0.9 <= summary.referenceSeconds;
    bench::printTarget(text, met);
    return met;
}

bool emptinessTarget(const QString& root, int count)
{
    if (!OrganizeCleanup::isEffectivelyEmpty(root)) // also warms the folder cache
        return false;
    const bench::Summary summary = bench::compare(
        "OrganizeCleanup::isEffectivelyEmpty vs find ! -type d -print -quit", bench::rounds(),
        [&] { return bench::measure([&](bench::Run& run) { run.ok = OrganizeCleanup::isEffectivelyEmpty(root); }); },
        [&] {
            return bench::runCommands(
                {{{"find", root.toStdString(), "!", "-type", "d", "-print", "-quit"}, "/dev/null"}});
        });
    char text[200];
    std::snprintf(text, sizeof text, "emptiness of %d folders: %.3f s <= 2 x find %.3f s", count,
                  summary.projectSeconds, summary.referenceSeconds);
    const bool met = summary.ok && summary.projectSeconds <= 2 * summary.referenceSeconds;
    bench::printTarget(text, met);
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const qint64 mib = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1024;
    const int folders = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20000;

    QTemporaryDir dir(base + QStringLiteral("/organize-cleanup-bench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const QString file = dir.filePath(QStringLiteral("clip.mov"));
    std::printf("Writing a file of %lld MiB at %s\n", mib, qPrintable(file));
    if (!bench::writeRandomFile(file.toStdString(), mib << 20, 11))
        return 1;
    const bool digestMet = digestTarget(file, mib);
    QFile::remove(file);

    const QString root = dir.filePath(QStringLiteral("Leer"));
    std::printf("Making %d empty folders below %s\n", folders, qPrintable(root));
    if (!makeEmptyFolders(root, folders))
        return 1;
    const bool emptinessMet = emptinessTarget(root, folders);
    return digestMet && emptinessMet ? 0 : 2;
}
