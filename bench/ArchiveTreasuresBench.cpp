// Finding archive treasures and popular pictures in 200,000 picture signals
// of 50 adventures (the brand service does it on the GUI thread), beside
// the floor: one pass that copies the signals into a vector.
// Run from a Release build:  bench_ArchiveTreasures [signals]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "tasks/ShootIdeas.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimeZone>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kelvast;
using namespace kelvast::tasks;

namespace {

/// Pictures of the last four years: a fifth with five stars, a few posted,
/// one in ten with a known download count.
QList<ArchiveSignal> sampleArchive(int count, const QDateTime& now)
{
    QRandomGenerator random(42);
    QList<ArchiveSignal> archive;
    archive.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int adventure = i % 50;
        const QString folder = QStringLiteral("%1/Abenteuer %2").arg(2022 + adventure % 4).arg(adventure);
        ArchiveSignal signal;
        signal.path = *RelativePath::strict(folder + QStringLiteral("/IMG_%1.JPG").arg(i));
        signal.rating = random.bounded(1, 6);
        if (random.bounded(20) != 0)
            signal.captured = now.addSecs(-qint64(random.bounded(4 * 365)) * 86'400 - random.bounded(86'400));
        signal.adventureID = folder;
        if (adventure % 3 != 0)
            signal.adventureTitle = QStringLiteral("Abenteuer %1").arg(adventure);
        signal.timesPosted = random.bounded(10) == 0 ? 1 : 0;
        if (random.bounded(10) == 0)
            signal.downloads = random.bounded(500);
        archive.append(std::move(signal));
    }
    return archive;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const int count = argc > 1 ? std::atoi(argv[1]) : 200'000;
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), QTimeZone::utc());
    const QList<ArchiveSignal> archive = sampleArchive(count, now);
    std::printf("Archive treasures: %d picture signals in 50 adventures, threshold 100, limit 10,\n"
                "beside one pass that copies the signals into a vector.\n",
                count);

    const bench::Summary summary = bench::compare(
        "drafts", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                const QList<ContentDraft> drafts = ArchiveTreasures::drafts(archive, nullptr, now, {}, 100, 10);
                run.ok = drafts.size() == 51;
                run.figure("drafts", double(drafts.size()));
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                std::vector<ArchiveSignal> copy;
                copy.reserve(size_t(archive.size()));
                for (const ArchiveSignal& signal : archive)
                    copy.push_back(signal);
                run.ok = copy.size() == size_t(count);
            });
        });
    bench::printTarget("drafts at most 5 times one copying pass (median ratio)", summary.ok && summary.ratio <= 5.0);
    return 0;
}
