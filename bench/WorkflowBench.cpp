// The workflow rules over adventure-sized inputs, each beside its floor:
//   - trip days and highlights of 50,000 shots, and burst groups of 100,000
//     shots, each against std::stable_sort of the same capture dates (a copy
//     of the dates sorted, the least any of them must do); target: at most
//     3 times the floor (median ratio of interleaved rounds);
//   - export matching of 10,000 exports against 1,000 assignments of 20
//     items each; target: under 100 ms.
// The shots lie over three weeks in bursts (a tenth of a second apart, some
// at the same millisecond), from three devices, a tenth of them videos, a
// sixth rated, a few rejected and a few without date, in shuffled order.
// Run from a Release build:  bench_Workflow
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "core/Calendar.h"
#include "workflow/BurstGrouper.h"
#include "workflow/ExportMatcher.h"
#include "workflow/TripDays.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace kelvast;

// Every side repeats its work this often per round, so one round lasts long
// enough to time.
constexpr int repeats = 10;

struct GeneratedShot {
    QString path;
    std::optional<QDateTime> captured;
    bool isVideo;
    qint64 rank;
    std::optional<float> score;
    QString device;
};

std::vector<GeneratedShot> generatedShots(int count, std::mt19937_64& random)
{
    const QDateTime start = QDateTime::fromString(QStringLiteral("2025-09-20T06:00:00Z"), Qt::ISODate);
    const QString devices[] = {QStringLiteral("ILCE-7M4"), QStringLiteral("iPhone 15 Pro"),
                               QStringLiteral("DJI Mini 4 Pro")};
    std::vector<GeneratedShot> shots;
    shots.reserve(size_t(count));
    qint64 msecs = 0;
    for (int i = 0; i < count; ++i) {
        // A new burst every 12 shots, up to a quarter of an hour after the
        // last one: 50,000 shots over about three weeks.
        if (i % 12 == 0)
            msecs += qint64(random() % (15 * 60 * 1000));
        else if (random() % 4 != 0)
            msecs += 100;
        const bool isVideo = random() % 10 == 0;
        const unsigned kind = unsigned(random() % 100);
        const qint64 rank = kind < 3 ? -1 : kind < 20 ? qint64(1 + random() % 5) : 0;
        GeneratedShot shot;
        shot.path = QStringLiteral("2025/Bali/%1/DSC%2.%3")
                        .arg(i / 2500)
                        .arg(i, 5, 10, QLatin1Char('0'))
                        .arg(isVideo ? QStringLiteral("MP4") : QStringLiteral("ARW"));
        if (random() % 100 != 0)
            shot.captured = start.addMSecs(msecs);
        shot.isVideo = isVideo;
        shot.rank = rank;
        if (!isVideo && random() % 5 != 0)
            shot.score = float(random() % 1000) / 100.0f;
        shot.device = devices[(i / 12) % 3];
        shots.push_back(shot);
    }
    std::shuffle(shots.begin(), shots.end(), random);
    return shots;
}

// The floor: the capture dates copied out and sorted.
bench::Run sortDates(const std::vector<QDateTime>& dates)
{
    return bench::measure([&](bench::Run& run) {
        std::size_t checksum = 0;
        for (int r = 0; r < repeats; ++r) {
            std::vector<QDateTime> copy = dates;
            std::stable_sort(copy.begin(), copy.end());
            checksum += std::size_t(copy.front().toMSecsSinceEpoch() & 1);
        }
        run.figure("checksum", double(checksum));
    });
}

std::vector<QDateTime> datesOf(const std::vector<GeneratedShot>& shots)
{
    std::vector<QDateTime> dates;
    for (const GeneratedShot& shot : shots) {
        if (shot.captured)
            dates.push_back(*shot.captured);
    }
    return dates;
}

bool compareTripDays(int rounds)
{
    std::mt19937_64 random(104);
    const std::vector<GeneratedShot> generated = generatedShots(50'000, random);
    QList<TripDays::Shot> shots;
    for (const GeneratedShot& g : generated)
        shots.append(TripDays::Shot{g.path, g.captured, g.isVideo, g.rank, g.score});
    const std::vector<QDateTime> dates = datesOf(generated);
    const Calendar calendar = *Calendar::create(QStringLiteral("Asia/Makassar"));
    const std::optional<QString> fallback = generated[generated.size() / 2].path;

    std::printf("\nTrip days and highlights of %lld shots (%d times each per round)\n", (long long)shots.size(),
                repeats);
    const bench::Summary days = bench::compare(
        "TripDays::days", rounds,
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype count = 0;
                for (int r = 0; r < repeats; ++r)
                    count += TripDays::days(shots, calendar).size();
                run.figure("days", double(count / repeats));
            });
        },
        [&] { return sortDates(dates); });
    const bench::Summary highlights = bench::compare(
        "TripDays::highlights (24)", rounds,
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype count = 0;
                for (int r = 0; r < repeats; ++r)
                    count += TripDays::highlights(shots, std::nullopt, fallback, 24, calendar).size();
                run.figure("highlights", double(count / repeats));
            });
        },
        [&] { return sortDates(dates); });
    const bool daysMet = days.ratio <= 3.0;
    const bool highlightsMet = highlights.ratio <= 3.0;
    bench::printTarget("TripDays::days at most 3 times stable_sort of the dates (median ratio)", daysMet);
    bench::printTarget("TripDays::highlights at most 3 times stable_sort of the dates (median ratio)", highlightsMet);
    return daysMet && highlightsMet;
}

bool compareBursts(int rounds)
{
    std::mt19937_64 random(111);
    const std::vector<GeneratedShot> generated = generatedShots(100'000, random);
    QList<BurstGrouper::Shot> shots;
    for (const GeneratedShot& g : generated)
        shots.append(BurstGrouper::Shot{g.path, g.captured, g.device});
    const std::vector<QDateTime> dates = datesOf(generated);

    std::printf("\nBurst groups of %lld shots (%d times each per round)\n", (long long)shots.size(), repeats);
    const bench::Summary groups = bench::compare(
        "BurstGrouper::group (2 s)", rounds,
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype count = 0;
                for (int r = 0; r < repeats; ++r)
                    count += BurstGrouper::group(shots, 2.0).size();
                run.figure("groups", double(count / repeats));
            });
        },
        [&] { return sortDates(dates); });
    const bool met = groups.ratio <= 3.0;
    bench::printTarget("BurstGrouper::group at most 3 times stable_sort of the dates (median ratio)", met);
    return met;
}

bool timeExportMatching(int rounds)
{
    std::mt19937_64 random(112);
    const QString places[] = {QStringLiteral("Sonnenaufgang am Batur"), QStringLiteral("Reisfelder Jatiluwih"),
                              QStringLiteral("Tempel Uluwatu"), QStringLiteral("Strand von Amed"),
                              QStringLiteral("Märkte in Ubud")};
    QList<ExportMatcher::Candidate> candidates;
    for (int c = 0; c < 1000; ++c) {
        ExportMatcher::Candidate candidate;
        candidate.id = QUuid::createUuid();
        candidate.title = places[c % 5] + QLatin1Char(' ') + QString::number(c);
        for (int i = 0; i < 20; ++i)
            candidate.items.append(
                QStringLiteral("2025/Bali/Tag %1/DSC%2.ARW").arg(c / 50).arg(c * 20 + i, 5, 10, QLatin1Char('0')));
        candidates.append(candidate);
    }
    // Edited copies of items, exports named by title, and strangers.
    QStringList exports;
    const QString suffixes[] = {QStringLiteral("-Edit"), QStringLiteral(" (2)"), QStringLiteral("_bearbeitet"),
                                QStringLiteral("-Verbessert-RR"), QString()};
    for (int e = 0; e < 10'000; ++e) {
        const unsigned kind = unsigned(random() % 10);
        const int c = int(random() % 1000);
        if (kind < 6) {
            exports.append(QStringLiteral("Export/DSC%1%2.jpg")
                               .arg(c * 20 + int(random() % 20), 5, 10, QLatin1Char('0'))
                               .arg(suffixes[random() % 5]));
        } else if (kind < 8) {
            exports.append(QStringLiteral("Export/") + candidates[c].title + QStringLiteral("-%1.jpg").arg(e));
        } else {
            exports.append(QStringLiteral("Export/Screenshot %1.png").arg(e));
        }
    }

    std::printf("\nExport matching: %lld exports, %lld candidates of 20 items\n", (long long)exports.size(),
                (long long)candidates.size());
    std::vector<double> seconds;
    qsizetype unmatched = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const ExportMatcher::Result result = ExportMatcher::match(exports, candidates);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        unmatched = result.unmatched.size();
        std::printf("  round %d: %.1f ms\n", r + 1, seconds.back() * 1000.0);
    }
    const double median = bench::median(seconds);
    std::printf("  median %.1f ms, unmatched %lld\n", median * 1000.0, (long long)unmatched);
    const bool met = median < 0.1;
    bench::printTarget("ExportMatcher::match under 100 ms (median)", met);
    return met;
}

} // namespace

int main()
{
    bench::startToolRunner();
    const int rounds = bench::rounds();
    bool allMet = compareTripDays(rounds);
    allMet = compareBursts(rounds) && allMet;
    allMet = timeExportMatching(rounds) && allMet;
    std::printf("\n%s\n", allMet ? "all targets met" : "some targets missed");
    return 0;
}
