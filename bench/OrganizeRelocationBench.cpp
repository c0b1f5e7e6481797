// Carrying a whole library along one cleanup, as the follow-up after an
// organize run does with every stored path.
//
// 1. Carrying paths:
//      project    OrganizeRelocation::path of each of the library's paths,
//                 the moves indexed afresh in every round
//      reference  qHash of each path, summed
// 2. Re-keying a dictionary keyed by library path:
//      project    OrganizeRelocation::rekeyed of a hash of every path
//      reference  the same pass of qHash over its keys
// The library: 500,000 recordings in 26 year folders, adventures with day
// folders, one name in fifty with an accent (some written decomposed). The
// relocation: 20,000 moves in cleanup order: one in a hundred renames an
// adventure, one in twenty moves a day folder into another year, one in ten
// moves again what an earlier move moved, the rest are duplicates living on
// as their twin and loose files sorted into their adventure (about a fifth
// of the library ends up elsewhere).
// Target: each at most 5 times its reference and under one second.
//
// Run from a Release build:  bench_OrganizeRelocation [paths] [moves]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "core/Unicode.h"
#include "library/OrganizeRelocation.h"

#include <QHash>
#include <QHashFunctions>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

using namespace kelvast;

struct Sample {
    QList<QString> paths;
    QHash<QString, int> byPath;
    OrganizeRelocation relocation;
};

Sample generate(long long count, long long moveCount)
{
    std::mt19937_64 random(20261218);
    Sample sample;
    sample.paths.reserve(count);
    QList<QString> trips;
    QList<QString> days;
    for (long long i = 0; i < count; ++i) {
        if (i % 400 == 0) {
            QString name = QStringLiteral("Abenteuer %1").arg(i / 400);
            if ((i / 400) % 50 == 7)
                name = QStringLiteral("M\u00FCnchen ") + name;
            if ((i / 400) % 100 == 57)
                name = QStringLiteral("Mu\u0308nchen ") + name;
            trips.append(QStringLiteral("%1/%2").arg(2000 + (i / 400) % 26).arg(name));
        }
        if (i % 100 == 0)
            days.append(trips.last() + QStringLiteral("/Tag %1").arg((i / 100) % 4 + 1));
        const QString path = days.last() + QStringLiteral("/IMG_%1.JPG").arg(i, 6, 10, QLatin1Char('0'));
        sample.paths.append(path);
        sample.byPath.insert(path, int(i));
    }
    auto& moves = sample.relocation.moves;
    moves.reserve(moveCount);
    for (long long m = 0; m < moveCount; ++m) {
        const long long kind = m % 100;
        if (kind == 0) { // an adventure renamed in its year
            const QString& trip = trips[qsizetype(random() % quint64(trips.size()))];
            moves.append({trip, trip + QStringLiteral(" (sortiert %1)").arg(m)});
        } else if (kind % 20 == 1) { // a day folder into another year
            const QString& day = days[qsizetype(random() % quint64(days.size()))];
            moves.append({day, QStringLiteral("2026/Sortiert %1/Tag").arg(m)});
        } else if (kind % 10 == 2) { // something moved earlier, moved again
            const QString to = moves[qsizetype(random() % quint64(moves.size()))].to;
            moves.append({to, QStringLiteral("Archiv/%1").arg(m)});
        } else if (kind % 4 == 3) { // a duplicate living on as its twin
            const QString& path = sample.paths[qsizetype(random() % quint64(sample.paths.size()))];
            moves.append({path + QStringLiteral(" 2"), path});
        } else { // a loose file sorted into its adventure
            const QString& path = sample.paths[qsizetype(random() % quint64(sample.paths.size()))];
            moves.append({path, path.section(QLatin1Char('/'), 0, 1) + QStringLiteral("/Sortiert/%1.JPG").arg(m)});
        }
    }
    return sample;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    long long count = 500000;
    long long moveCount = 20000;
    if (argc > 1)
        count = std::max(1LL, std::atoll(argv[1]));
    if (argc > 2)
        moveCount = std::max(1LL, std::atoll(argv[2]));
    const int rounds = bench::rounds();

    const Sample sample = generate(count, moveCount);
    std::printf("Relocation of %lld library paths through %lld moves.\n", count,
                static_cast<long long>(sample.relocation.moves.size()));

    const auto hashPass = [&sample] {
        return bench::measure([&](bench::Run& run) {
            size_t sum = 0;
            for (const QString& path : sample.paths)
                sum += qHash(path);
            run.figure("hash", double(sum % 1000));
        });
    };

    long long carried = 0;
    const bench::Summary paths = bench::compare(
        "carrying paths", rounds,
        [&] {
            return bench::measure([&](bench::Run& run) {
                // A new record each round, so the moves are indexed again.
                const OrganizeRelocation relocation(sample.relocation.moves, {});
                long long moved = 0;
                for (const QString& path : sample.paths)
                    if (relocation.path(path).size() != path.size())
                        ++moved;
                carried = moved;
                run.ok = moved > 0;
                run.figure("moved", double(moved));
            });
        },
        hashPass);
    std::printf("paths carried elsewhere: %lld\n", carried);

    long long rekeyedSize = 0;
    const bench::Summary rekeyed = bench::compare(
        "re-keying a dictionary", rounds,
        [&] {
            return bench::measure([&](bench::Run& run) {
                const OrganizeRelocation relocation(sample.relocation.moves, {});
                const QHash<QString, int> result = relocation.rekeyed(sample.byPath);
                rekeyedSize = result.size();
                run.ok = result.size() > 0 && !result.isSharedWith(sample.byPath);
                run.figure("entries", double(result.size()));
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                size_t sum = 0;
                for (auto it = sample.byPath.cbegin(); it != sample.byPath.cend(); ++it)
                    sum += qHash(it.key());
                run.figure("hash", double(sum % 1000));
            });
        });
    std::printf("entries after re-keying: %lld\n", rekeyedSize);

    const bool pathsMet = paths.ok && paths.ratio <= 5.0 && paths.projectSeconds < 1.0;
    const bool rekeyedMet = rekeyed.ok && rekeyed.ratio <= 5.0 && rekeyed.projectSeconds < 1.0;
    bench::printTarget("carrying at most 5 times one hash pass and under one second", pathsMet);
    bench::printTarget("re-keying at most 5 times one hash pass and under one second", rekeyedMet);
    return pathsMet && rekeyedMet ? 0 : 1;
}
