// The content hash reader (library fingerprint and provider hash in one
// pass) on a cached file, per provider kind, beside the standard tool for
// that hash (md5sum, sha1sum, sha256sum), in turns through the shared
// harness. Target per kind: at most 1.15 × the tool's time plus the time of
// the QuickXorHash pass alone (the reader computes both hashes).
//
// Usage: bench_ContentHash [folder] [MiB]   (default: the temporary folder, 1024)

#include "KelvastCloud/ContentHasher.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace kelvast;

namespace {

namespace bench = kelvast::bench;

bench::Run readAs(const QString& file, ContentHashKind kind, qint64 size)
{
    return bench::measure([&](bench::Run& run) {
        const ContentHashReader::Result result = ContentHashReader::read(file, kind);
        run.ok = result.fingerprint.size == size && !result.hash.isEmpty();
    });
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const qint64 mib = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1024;
    const qint64 size = mib << 20;

    QTemporaryDir dir(base + QStringLiteral("/content-hash-bench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const QString file = dir.filePath(QStringLiteral("clip.mov"));
    if (!bench::writeRandomFile(file.toStdString(), size, 7))
        return 1;
    std::printf("A cached file of %lld MiB at %s\n", mib, qPrintable(file));
    readAs(file, ContentHashKind::quickXor, size); // brings the file into the cache

    std::vector<double> alone;
    for (int round = 0; round < bench::rounds(); ++round)
        alone.push_back(readAs(file, ContentHashKind::quickXor, size).seconds);
    const double quickXorAlone = bench::median(alone);
    std::printf("QuickXorHash pass alone: %.3f s (median)\n", quickXorAlone);

    struct Kind {
        ContentHashKind kind;
        const char* tool;
    };
    const Kind kinds[] = {
        {ContentHashKind::md5, "md5sum"}, {ContentHashKind::sha1, "sha1sum"}, {ContentHashKind::dropbox, "sha256sum"}};
    bool allMet = true;
    for (const Kind& k : kinds) {
        const std::string title = "ContentHashReader " + toString(k.kind).toStdString() + " vs " + k.tool;
        const bench::Summary summary = bench::compare(
            title, bench::rounds(), [&] { return readAs(file, k.kind, size); },
            [&] {
                return bench::runCommands({{{k.tool, file.toStdString()}, "/dev/null"}});
            });
        const double limit = 1.15 * summary.referenceSeconds + quickXorAlone;
        const bool met = summary.ok && summary.projectSeconds <= limit;
        allMet = allMet && met;
        char text[200];
        std::snprintf(text, sizeof text, "%s: %.3f s <= 1.15 x %.3f s + %.3f s", title.c_str(), summary.projectSeconds,
                      summary.referenceSeconds, quickXorAlone);
        bench::printTarget(text, met);
    }
    return allMet ? 0 : 2;
}
