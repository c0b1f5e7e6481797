// The library step's disk search (the folders of a drive three levels down,
// looked at for year folders) on a generated drive of 2,000 top folders with
// 20 folders each, beside `find <root> -maxdepth 2 -type d` on the same tree,
// in turns through the shared harness. The search runs on a pool thread in
// the application; here it runs on the calling thread, as find does.
// Target: at most 1.5 × find's time.
//
// Usage: bench_LibrarySearch [folder] [top folders]   (default: the temporary folder, 2000)

#include "library/SetupFlow.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

using namespace kelvast;

namespace {
namespace bench = kelvast::bench;
}

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const int tops = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;

    QTemporaryDir dir(base + QStringLiteral("/library-search-bench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const QString root = dir.filePath(QStringLiteral("SSD"));
    std::printf("Making %d folders with 20 folders each below %s\n", tops, qPrintable(root));
    if (::mkdir(QFile::encodeName(root).constData(), 0755) != 0)
        return 1;
    // Every tenth top folder is a library (year folders), the rest hold
    // folders that are no years, which the search lists one level deeper.
    for (int i = 0; i < tops; ++i) {
        const QByteArray top = QFile::encodeName(root + QStringLiteral("/Ordner %1").arg(i, 4, 10, QLatin1Char('0')));
        if (::mkdir(top.constData(), 0755) != 0)
            return 1;
        for (int j = 0; j < 20; ++j) {
            const QByteArray child = top
                + (i % 10 == 0 ? QByteArray("/") + QByteArray::number(2000 + j)
                               : QByteArray("/Reise ") + QByteArray::number(j));
            if (::mkdir(child.constData(), 0755) != 0)
                return 1;
        }
    }
    const qsizetype expected = (tops + 9) / 10;
    if (SetupFlow::libraryCandidatesOnDrive(root).size() != expected)
        return 1;

    const bench::Summary summary = bench::compare(
        "SetupFlow.libraryCandidatesOnDrive vs find -maxdepth 2 -type d", bench::rounds(),
        [&] {
            return bench::measure(
                [&](bench::Run& run) { run.ok = SetupFlow::libraryCandidatesOnDrive(root).size() == expected; });
        },
        [&] {
            return bench::runCommands({{{"find", root.toStdString(), "-maxdepth", "2", "-type", "d"}, "/dev/null"}});
        });
    char text[160];
    std::snprintf(text, sizeof text, "search of %d folders: %.3f s <= 1.5 x find %.3f s", tops * 21,
                  summary.projectSeconds, summary.referenceSeconds);
    const bool met = summary.ok && summary.projectSeconds <= 1.5 * summary.referenceSeconds;
    bench::printTarget(text, met);
    return met ? 0 : 2;
}
