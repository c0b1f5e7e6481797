// The export recognition an adventure page repeats every 15 seconds, in its
// steady state: 2,000 exports in the export folder and its subfolders, all
// recorded already, against 300 open personal assignments with 20 material
// paths each. Beside it: `find <folder> -maxdepth 2 -type f -printf …` on
// the same folder, printing each file's modification time and path: find
// reads each file's time as the recognition must for its quiet rule.
// Target: at most 5 times find's time.
// Run from a Release build:  bench_AssignmentExports [exports] [assignments]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "Quorvel/Assignments/AssignmentService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

namespace bench = kelvast::bench;

/// The service over a fixed export folder.
class ExportsBenchService : public quorvel::AssignmentService {
public:
    std::optional<QString> exportFolder() const override { return folder; }
    QString folder;
};

QString exportName(int assignment, int item)
{
    return QStringLiteral("IMG_%1_%2-bearbeitet.jpg").arg(assignment, 4, 10, QLatin1Char('0')).arg(item);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const int exportCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int assignmentCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;
    const int materialCount = 20;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString folder = dir.filePath(QStringLiteral("Export"));
    // Export k belongs to assignment k % n and continues the name of its
    // material item k / n; a tenth lie directly in the folder, the rest in
    // nine subfolders.
    QList<quorvel::AssignmentEntry> entries;
    for (int a = 0; a < assignmentCount; ++a) {
        quorvel::AssignmentEntry entry;
        entry.assignment.id = QUuid::createUuid();
        entry.assignment.title = QStringLiteral("Auftrag %1").arg(a);
        entry.assignment.status = kelvast::tasks::AssignmentStatus::inProgress;
        entry.assignment.adventureID = QStringLiteral("2026/Alpen");
        for (int m = 0; m < materialCount; ++m)
            entry.assignment.material.append(*kelvast::RelativePath::make(
                QStringLiteral("2026/Alpen/IMG_%1_%2.CR3").arg(a, 4, 10, QLatin1Char('0')).arg(m)));
        entries.append(entry);
    }
    const QDateTime settled = QDateTime::currentDateTimeUtc().addSecs(-120);
    for (int k = 0; k < exportCount; ++k) {
        const int a = k % assignmentCount;
        const QString sub = k % 10 == 0 ? QString() : QStringLiteral("Serie %1/").arg(k % 10);
        const QString relative = sub + exportName(a, (k / assignmentCount) % materialCount);
        QDir().mkpath(folder + QLatin1Char('/') + sub);
        QFile file(folder + QLatin1Char('/') + relative);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("x");
        file.flush();
        file.setFileTime(settled, QFileDevice::FileModificationTime);
        entries[a].assignment.exports.append(*kelvast::RelativePath::make(relative));
    }

    ExportsBenchService service;
    service.folder = folder;
    service.setEntries(entries);
    std::printf("Export recognition: %d exports, %d assignments with %d material paths each.\n", exportCount,
                assignmentCount, materialCount);

    const bench::Summary summary = bench::compare(
        "matchExports, all exports recorded, vs find -maxdepth 2 -type f -printf '%T@ %p'", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                int found = -1;
                QEventLoop loop;
                service.matchExports(QStringLiteral("2026/Alpen"), [&](int count) {
                    found = count;
                    loop.quit();
                });
                if (found < 0)
                    loop.exec();
                run.ok = found == 0;
            });
        },
        [&] {
            return bench::runCommands(
                {{{"find", folder.toStdString(), "-maxdepth", "2", "-type", "f", "-printf", "%T@ %p\n"}, "/dev/null"}});
        });
    char text[200];
    std::snprintf(text, sizeof text, "steady export recognition: %.4f s <= 5 x find %.4f s (ratio %.2f)",
                  summary.projectSeconds, summary.referenceSeconds, summary.ratio);
    const bool met = summary.ok && summary.ratio <= 5.0;
    bench::printTarget(text, met);
    return met ? 0 : 2;
}
