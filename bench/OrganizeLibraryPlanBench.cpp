// The library plan of the organize assistant over an inventory of 50,000
// folders under 200 year folders, beside a loop that only hashes the same
// folder paths.
//   project:   OrganizeLibrary::plan over the inventory (made before timing);
//   reference: the sum of qHash over every folder path of the inventory.
// Each year holds adventures (one in eight also under a second spelling
// that differs in case or by a leading blank), a collecting folder "Import"
// with adventures to lift, editing projects, material folders, and a day
// folder below some adventures; one name in fifty with an accent.
// Target: the plan under 100 ms on one core.
// Run from a Release build:  bench_OrganizeLibraryPlan [folders] [years]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "library/OrganizeLibrary.h"

#include <QHashFunctions>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

using namespace kelvast;

const char* const places[] = {"Alpen",      "Lofoten",  "Kreta",   "Rom",   "Island",   "Dolomiten",
                              "Schottland", "Sizilien", "Madeira", "Tirol", "Provence", "Bretagne"};

QString adventureName(std::mt19937_64& random, long long i)
{
    QString name = QString::fromLatin1(places[random() % (sizeof places / sizeof *places)]) + QLatin1Char(' ')
        + QString::number(i);
    if (i % 50 == 7)
        name = QStringLiteral("Caf\u00E9 ") + name;
    return name;
}

OrganizeLibrary::Inventory generate(long long folders, int years)
{
    std::mt19937_64 random(20261217);
    OrganizeLibrary::Inventory inventory;
    const long long perYear = std::max(8LL, folders / years);
    for (int y = 0; y < years; ++y) {
        const QString year = QString::number(1901 + y % 200);
        inventory.add(year);
        inventory.add(year + QStringLiteral("/Import"));
        long long made = 2;
        for (long long i = 0; made < perYear; ++i) {
            const QString name = adventureName(random, i);
            switch (i % 16) {
            case 0: // an editing project
                inventory.add(year + QStringLiteral("/Schnitt ") + name + QStringLiteral("/Timeline.drp"),
                              qint64(random() % 100000000), OrganizeKind::davinciProject);
                made += 1;
                break;
            case 1: // editing material
                inventory.add(year + QStringLiteral("/LUTs ") + QString::number(i) + QStringLiteral("/Look.cube"),
                              qint64(random() % 1000000), OrganizeKind::other);
                made += 1;
                break;
            case 2:
            case 3:
            case 4: // waiting in the collecting folder
                inventory.add(year + QStringLiteral("/Import/") + name + QStringLiteral("/DSC0001.ARW"),
                              qint64(random() % 5000000000), OrganizeKind::rawPhoto);
                made += 1;
                break;
            default: { // an adventure, sometimes with a day folder and a second spelling
                const QString path = year + QLatin1Char('/') + name;
                inventory.add(path + QStringLiteral("/IMG_0001.JPG"), qint64(random() % 5000000000),
                              OrganizeKind::photo);
                made += 1;
                if (i % 4 == 0) {
                    inventory.add(path + QStringLiteral("/Tag 1/C0001.MP4"), qint64(random() % 5000000000),
                                  OrganizeKind::video);
                    made += 1;
                }
                if (i % 8 == 5) {
                    const QString twin = i % 16 == 5 ? name.toLower() : QLatin1Char(' ') + name;
                    inventory.add(year + QLatin1Char('/') + twin + QStringLiteral("/IMG_0002.JPG"),
                                  qint64(random() % 5000000000), OrganizeKind::photo);
                    made += 1;
                }
                break;
            }
            }
        }
    }
    return inventory;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    long long folders = 50000;
    int years = 200;
    if (argc > 1)
        folders = std::max(1LL, std::atoll(argv[1]));
    if (argc > 2)
        years = std::max(1, std::atoi(argv[2]));
    const int rounds = bench::rounds();

    const OrganizeLibrary::Inventory inventory = generate(folders, years);
    std::printf("Library plan over %lld folders under %d year folders.\n"
                "project: OrganizeLibrary::plan of the inventory.\n"
                "reference: qHash of each folder path, summed.\n",
                static_cast<long long>(inventory.folders.size()), years);

    const QString library = QStringLiteral("Bibliothek");
    const QString drive = QStringLiteral("/media/anna/Archiv");
    long long checkMoves = 0;
    const bench::Summary summary = bench::compare(
        "library plan", rounds,
        [&] {
            return bench::measure([&](bench::Run& run) {
                const QList<OrganizeCleanup::Action> moves = OrganizeLibrary::plan(inventory, library, drive);
                checkMoves = moves.size();
                run.ok = !moves.isEmpty();
                run.figure("moves", double(moves.size()));
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                size_t sum = 0;
                for (auto it = inventory.folders.cbegin(); it != inventory.folders.cend(); ++it)
                    sum += qHash(it.key());
                run.figure("hash", double(sum % 1000));
            });
        });
    std::printf("moves planned: %lld\n", checkMoves);
    const bool met = summary.ok && summary.projectSeconds < 0.1;
    bench::printTarget("the plan under 100 ms on one core", met);
    return met ? 0 : 1;
}
