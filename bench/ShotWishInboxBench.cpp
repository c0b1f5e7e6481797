// Reading the shot-wish inbox of the phone: 2,000 inbox files of about
// 2 KiB each (31 ticked wishes per file) in a library's
// ".kelvast/shotwuensche-inbox".
//   project    ShotWishExchange::inboxEntries: listing, the safe reader's
//              checks, decoding and the QuickXorHash of each file
//   reference  the same files read with a plain loop (open, read, close)
// Both run in this process, interleaved; the median ratio decides.
// Target: at most 1.5 times the reference.
//
// Measured on the shared 15-core machine (Release), the binaries before and
// after run in turn: median wall ratio 5.9 to 6.1 before, 1.3 after at a
// load of 7 (0.03 s against 0.02 s: met), 1.3 to 1.7 at a load of 11 to 12
// and 2.1 to 2.6 beside a build; the CPU ratio stays about 6.5 (0.15 s
// against 0.02 s).
// The files are read on a few threads (one per core, at most eight) from
// nlohmann-json's events straight into the ticks; what remains is mostly
// its lexer (by itself about as costly as the plain read of the same bytes)
// and the ticks' map nodes, which fault in fresh memory on every run (see
// docs/performance.md).
// Run from a Release build:  bench_ShotWishInbox
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "tasks/ShotWishExchange.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

#include <cstdio>

using namespace kelvast;
using namespace kelvast::tasks;

int main()
{
    bench::startToolRunner();
    QTemporaryDir home;
    const QString library = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library);

    constexpr int files = 2000;
    constexpr int ticksPerFile = 31;
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());
    qint64 bytes = 0;
    for (int f = 0; f < files; ++f) {
        QMap<QUuid, QDateTime> ticks;
        for (int t = 0; t < ticksPerFile; ++t)
            ticks.insert(QUuid::createUuid(), start.addSecs(qint64(f) * 60 + t));
        const QString name =
            ShotWishExchange::inboxName(QStringLiteral("Studio iPhone %1").arg(f % 3), start.addSecs(f));
        ShotWishExchange::writeInbox(ticks, name, library);
        bytes += QFileInfo(library + QLatin1Char('/') + QString::fromLatin1(ShotWishExchange::inboxFolder)
                           + QLatin1Char('/') + name)
                     .size();
    }
    std::printf("Shot-wish inbox: %d files, %.1f KiB each on average.\n", files, double(bytes) / files / 1024.0);

    const std::string folder =
        (library + QLatin1Char('/') + QString::fromLatin1(ShotWishExchange::inboxFolder)).toStdString();
    const bench::Summary summary = bench::compare(
        "inboxEntries against a plain read loop", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& r) {
                const QList<ShotWishExchange::InboxEntry> entries = ShotWishExchange::inboxEntries(library);
                r.ok = entries.size() == files && entries.front().fulfilled.size() == ticksPerFile;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& r) {
                const std::size_t read =
                    bench::readFolderFiles(folder, ".json", [](const std::string& b) { return !b.empty(); });
                r.ok = read == std::size_t(files);
            });
        });
    bench::printTarget("inboxEntries at most 1.5 times the plain read loop", summary.ok && summary.ratio <= 1.5);
    return summary.ok ? 0 : 1;
}
