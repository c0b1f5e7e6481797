// The survey's work per directory entry: classify a name and count it into
// its folder, for 1,000,000 generated names spread over 10,000 folders,
// beside a loop that only hashes the same names (qHash of each QString).
//   project:   organizekind::classify(name, false) and OrganizeFolder::add
//              with the file's size and date;
//   reference: the sum of qHash over the same names.
// Names, sizes and dates are generated before timing, in the order a walk
// meets them: the entries of one folder one after another, their dates
// within two months of the folder's own day (one file in ten without a
// date); both sides read the same vectors. Target: the project within 3
// times the hashing loop.
// Run from a Release build:  bench_OrganizeClassify [names] [folders]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "library/OrganizeFolder.h"
#include "library/OrganizeKind.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

namespace {

using namespace kelvast;

struct Entry {
    QString name;
    qint64 bytes = 0;
    std::optional<QDateTime> date;
    int folder = 0;
};

// Camera files, phone photos, sidecars, proxies, screenshots, stock photos,
// documents and sound; one name in a hundred with an accent.
QString generatedName(std::mt19937_64& random, long long i)
{
    char text[96];
    const int n = int(i % 10000);
    switch (random() % 16) {
    case 0:
    case 1:
    case 2:
        std::snprintf(text, sizeof text, "DSC%05d.ARW", n);
        break;
    case 3:
    case 4:
        std::snprintf(text, sizeof text, "IMG_%04d.JPG", n);
        break;
    case 5:
        std::snprintf(text, sizeof text, "IMG_%04d.HEIC", n);
        break;
    case 6:
    case 7:
        std::snprintf(text, sizeof text, "C%04d.MP4", n);
        break;
    case 8:
        std::snprintf(text, sizeof text, "A001C%03d_260101AB.mov", n % 1000);
        break;
    case 9:
        std::snprintf(text, sizeof text, "DSC%05d.xmp", n);
        break;
    case 10:
        std::snprintf(text, sizeof text, "GX01%04d.LRV", n);
        break;
    case 11:
        std::snprintf(text, sizeof text, "Screenshot 2026-01-%02d um 10.%02d.%02d.png", n % 28 + 1, n % 60, n % 59);
        break;
    case 12:
        std::snprintf(text, sizeof text, "berg-%d-pexels.jpg", n);
        break;
    case 13:
        std::snprintf(text, sizeof text, "Rechnung %d.pdf", n);
        break;
    case 14:
        std::snprintf(text, sizeof text, "Ton %04d.WAV", n);
        break;
    default:
        std::snprintf(text, sizeof text, "Notizen %d.txt", n);
        break;
    }
    if (i % 100 == 42)
        return QStringLiteral("Caf\u00E9 ") + QString::fromLatin1(text);
    return QString::fromLatin1(text);
}

std::vector<Entry> generate(long long count, int folders)
{
    std::mt19937_64 random(20261103);
    std::vector<Entry> entries;
    entries.reserve(std::size_t(count));
    // Folder days from 1988 on, so some dates lie before the counted years.
    const qint64 start = QDateTime(QDate(1988, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 step = qint64(40) * 365 * 24 * 3600 * 1000 / folders;
    const qint64 twoMonths = qint64(61) * 24 * 3600 * 1000;
    const long long perFolder = std::max(1LL, count / folders);
    for (long long i = 0; i < count; ++i) {
        Entry e;
        e.name = generatedName(random, i);
        e.bytes = qint64(random() % 60000000);
        e.folder = int(std::min<long long>(i / perFolder, folders - 1));
        if (random() % 10 != 0)
            e.date = QDateTime::fromMSecsSinceEpoch(
                start + step * e.folder + qint64(random() % std::uint64_t(twoMonths)), Qt::UTC);
        entries.push_back(std::move(e));
    }
    return entries;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    long long count = 1000000;
    int folderCount = 10000;
    if (argc > 1)
        count = std::atoll(argv[1]);
    if (argc > 2)
        folderCount = std::max(1, std::atoi(argv[2]));
    const int rounds = bench::rounds();

    std::printf("Organize classification, %lld names into %d folders.\n"
                "project: classify each name and add it with its size and date to its folder.\n"
                "reference: qHash of each name, summed.\n",
                count, folderCount);
    const std::vector<Entry> entries = generate(count, folderCount);

    // Warm the tables and the calendar outside the timing.
    {
        OrganizeFolder warm;
        warm.add(*organizekind::classify(QStringLiteral("a.jpg"), false), 1, QDateTime::currentDateTimeUtc());
    }

    long long checkFiles = 0;
    const bench::Summary summary = bench::compare(
        "classify and add", rounds,
        [&] {
            return bench::measure([&](bench::Run& run) {
                std::vector<OrganizeFolder> folders(static_cast<std::size_t>(folderCount));
                long long unclassified = 0;
                for (const Entry& e : entries) {
                    const std::optional<OrganizeKind> kind = organizekind::classify(e.name, false);
                    if (!kind) {
                        ++unclassified;
                        continue;
                    }
                    folders[std::size_t(e.folder)].add(*kind, e.bytes, e.date);
                }
                long long files = 0;
                for (const OrganizeFolder& f : folders)
                    files += f.totalFiles();
                checkFiles = files;
                run.ok = files + unclassified == count;
                run.figure("files", double(files));
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                size_t sum = 0;
                for (const Entry& e : entries)
                    sum += qHash(e.name);
                run.ok = true;
                run.figure("hash", double(sum % 1000));
            });
        });
    std::printf("files counted: %lld\n", checkFiles);
    const bool met = summary.ok && summary.ratio <= 3.0;
    bench::printTarget("classify and add within 3 times the hashing loop", met);
    return met ? 0 : 1;
}
