// The organize cloud check of a library of 200,000 files against a drive of
// 250,000: 200,000 in the mirror folder (most in place, some regrouped under
// an older order, some moved singly, some only in OneDrive) and 50,000 beside
// it (some holding library content). Beside it, the union plan of the same
// library and mirror, which the check makes inside.
//   project:   OrganizeCloudCheck::check (no plan given);
//   reference: UnionPlanner::plan of the library and the mirror's listing.
// Targets: the check at most 3 times the union plan, and under 2 s.
// Run from a Release build:  bench_OrganizeCloudCheck [library files]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "KelvastCloud/OrganizeCloudCheck.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

using namespace kelvast;

Fingerprint contentOf(std::mt19937_64& random)
{
    static const char digits[] = "0123456789abcdef";
    QString digest(40, QLatin1Char('0'));
    for (int i = 0; i < 40; i += 16) {
        std::uint64_t v = random();
        for (int j = 0; j < 16 && i + j < 40; ++j, v >>= 4)
            digest[i + j] = QLatin1Char(digits[v & 15]);
    }
    return Fingerprint(qint64(1000 + random() % 50'000'000), digest);
}

RelativePath pathOf(const QString& text)
{
    return *RelativePath::make(text);
}

struct Inputs {
    Listing library;
    RemoteInventory drive;
    Listing mirrorView;
};

// A library-like path: year, trip (one in a hundred with an accent), day
// folder, camera file name.
QString libraryPath(long long i)
{
    const long long trip = i / 500;
    return QStringLiteral("%1/%2 %3/Tag %4/DSC%5.ARW")
        .arg(2000 + trip % 27)
        .arg(trip % 100 == 7 ? QStringLiteral("Café") : QStringLiteral("Reise"))
        .arg(trip)
        .arg(i / 50 % 10)
        .arg(i, 7, 10, QLatin1Char('0'));
}

Inputs generate(long long files)
{
    std::mt19937_64 random(42);
    Inputs inputs;
    inputs.library.reserve(files);
    const QString mirror = QStringLiteral("Bibliothek/");
    const auto put = [&](const QString& path, const Fingerprint& content) {
        inputs.drive.inventory.insert(pathOf(mirror + path), content);
    };
    for (long long i = 0; i < files; ++i) {
        const QString path = libraryPath(i);
        const Fingerprint content = contentOf(random);
        inputs.library.insert(pathOf(path), content);
        // Per 20 files: 15 in place, 3 under an older order, 1 moved singly
        // (renamed), and 1 beside the mirror or not in OneDrive at all.
        switch (i % 20) {
        case 15:
        case 16:
        case 17:
            put(QStringLiteral("Alt/Reisen/") + path.section(QLatin1Char('/'), 1), content);
            break;
        case 18:
            put(QStringLiteral("Lose/%1/IMG_%2.ARW").arg(i % 97).arg(i), content);
            break;
        case 19:
            if (i % 40 == 19)
                inputs.drive.inventory.insert(pathOf(QStringLiteral("Archiv/%1.ARW").arg(i)), content);
            break;
        default:
            put(path, content);
        }
    }
    // Files only in OneDrive, in organize groups and outside them, to fill
    // the mirror to its share; the rest of the drive beside the mirror.
    const long long mirrorTarget = files;
    long long inMirror = 0;
    for (auto it = inputs.drive.inventory.cbegin(); it != inputs.drive.inventory.cend(); ++it)
        inMirror += it.key().string().startsWith(mirror) ? 1 : 0;
    for (long long i = 0; inMirror < mirrorTarget; ++i, ++inMirror)
        put(i % 2 ? QStringLiteral("%1/Import/Nur Cloud %2/VID_%3.MP4").arg(2000 + i % 27).arg(i / 300).arg(i)
                  : QStringLiteral("Fremd/%1/VID_%2.MP4").arg(i / 300).arg(i),
            contentOf(random));
    const long long driveTarget = files + files / 4;
    for (long long i = 0; inputs.drive.inventory.size() < driveTarget; ++i)
        inputs.drive.inventory.insert(pathOf(QStringLiteral("Dokumente/%1/Datei %2.pdf").arg(i / 1000).arg(i)),
                                      contentOf(random));
    inputs.mirrorView = inputs.drive.within(QStringLiteral("Bibliothek")).inventory;
    return inputs;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    long long files = 200'000;
    if (argc > 1)
        files = std::max(1LL, std::atoll(argv[1]));
    const int rounds = bench::rounds();
    const Inputs inputs = generate(files);
    std::printf("Organize cloud check: library %lld files, drive %lld files (%lld in the mirror folder).\n"
                "project: OrganizeCloudCheck::check.\n"
                "reference: UnionPlanner::plan of the library and the mirror.\n",
                static_cast<long long>(inputs.library.size()), static_cast<long long>(inputs.drive.inventory.size()),
                static_cast<long long>(inputs.mirrorView.size()));

    OrganizeCloudCheck::Summary last;
    const bench::Summary summary = bench::compare(
        "organize cloud check", rounds,
        [&] {
            return bench::measure([&](bench::Run& run) {
                last = OrganizeCloudCheck::check(inputs.library, inputs.drive, QStringLiteral("Bibliothek"),
                                                 std::nullopt, {}, std::nullopt, std::nullopt);
                run.ok = !last.moves.isEmpty();
                run.figure("moves", double(last.moves.size()));
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const SyncPlan plan = UnionPlanner::plan(inputs.library, inputs.mirrorView);
                run.figure("uploads", double(plan.uploadCount()));
            });
        });
    std::printf("uploads %lld, misplaced %lld, elsewhere %lld, old folders %lld, cloud-only groups %lld, moves %lld\n",
                static_cast<long long>(last.uploadFiles), static_cast<long long>(last.misplaced),
                static_cast<long long>(last.elsewhere), static_cast<long long>(last.oldFolders.size()),
                static_cast<long long>(last.cloudOnly.size()), static_cast<long long>(last.moves.size()));
    const bool met = summary.ok && summary.ratio <= 3.0 && summary.projectCpuSeconds < 2.0;
    bench::printTarget("the check at most 3 times the union plan and under 2 s on one core", met);
    return met ? 0 : 1;
}
