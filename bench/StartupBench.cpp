// The start of the real program beside the smallest Qt Widgets program that
// shows a window, both started as separate processes in turns through the
// shared harness: from the start of the process until it has shown its first
// window and ended on its own (the program with QUORVEL_QUIT_AFTER_START,
// the start check of docs/building.md, which goes through main() whole:
// the single-instance channel, the lock, the fonts, the portal; the
// reference quits the same way). Offscreen, each start with fresh, empty
// settings, data, cache and runtime folders.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace bench = kelvast::bench;

// `program` started through env(1) with a fresh home of its own.
bench::Run start(const QString& program)
{
    QTemporaryDir home;
    std::vector<std::string> args{"env", "QT_QPA_PLATFORM=offscreen", "QUORVEL_QUIT_AFTER_START=1",
                                  "HOME=" + home.path().toStdString()};
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = home.path() + QLatin1Char('/') + QString::fromLatin1(name);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        args.push_back(std::string(name) + "=" + folder.toStdString());
    }
    args.push_back(program.toStdString());
    return bench::runCommands({{args, "/dev/null"}});
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const QString here = QCoreApplication::applicationDirPath();
    const QString program = QFileInfo(here + QStringLiteral("/../Quorvel/quorvel")).absoluteFilePath();
    const QString reference = here + QStringLiteral("/startup_reference");
    for (const QString& file : {program, reference})
        if (!QFileInfo(file).isExecutable()) {
            std::fprintf(stderr, "%s is not built\n", qPrintable(file));
            return 1;
        }
    const bench::Summary summary = bench::compare(
        "start to the first shown window and out (offscreen, fresh folders): quorvel vs the smallest Qt window",
        bench::rounds(7), [&] { return start(program); }, [&] { return start(reference); });
    std::printf("  the program needs %.0f ms more than the smallest Qt window (medians)\n",
                (summary.projectSeconds - summary.referenceSeconds) * 1000.0);
    bench::printTarget("start to the shown window at most 1.5 times the smallest Qt window's (median ratio)",
                       summary.ok && summary.ratio <= 1.5);
    return summary.ok ? 0 : 1;
}
