// The two duplicate passes of the organize survey over 1,000,000 media
// files on three places (the home folders and two drives), 5 % of them
// copies of another file (same name and size, on the same or another
// place), beside a loop that only hashes the same names and sizes.
//   project:   OrganizeDuplicates::candidates over all files, then
//              OrganizeDuplicates::groups over the candidates with a
//              fingerprint each (made before timing);
//   reference: the sum of qHash over each file's name and size.
// Target: both passes together under one second on one core.
// Run from a Release build:  bench_OrganizeDuplicates [files]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "library/OrganizeDuplicates.h"

#include <QHashFunctions>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using namespace kelvast;

const QString places[3] = {QStringLiteral("/home/anna"), QStringLiteral("/media/anna/SSD"),
                           QStringLiteral("/media/anna/Archiv")};

QList<OrganizeDuplicates::File> generate(long long count)
{
    std::mt19937_64 random(20261217);
    QList<OrganizeDuplicates::File> files;
    files.reserve(qsizetype(count));
    const char* patterns[] = {"DSC%07lld.ARW", "IMG_%07lld.JPG", "C%07lld.MP4", "A001C%07lld.mov", "Ton %07lld.WAV"};
    for (long long i = 0; i < count; ++i) {
        if (i > 0 && random() % 100 < 5) {
            // A copy of an earlier file, in another folder.
            OrganizeDuplicates::File copy = files[qsizetype(random() % std::uint64_t(i))];
            copy.place = places[random() % 3];
            copy.path = QStringLiteral("Kopie %1/").arg(random() % 50) + copy.name();
            files.push_back(std::move(copy));
            continue;
        }
        char name[64];
        std::snprintf(name, sizeof name, patterns[random() % 5], i);
        OrganizeDuplicates::File file;
        file.place = places[random() % 3];
        file.path = QStringLiteral("%1/%2/").arg(2000 + random() % 26).arg(random() % 400) + QString::fromLatin1(name);
        file.bytes = qint64(100'000 + random() % 60'000'000);
        files.push_back(std::move(file));
    }
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    long long count = 1000000;
    if (argc > 1)
        count = std::max(1LL, std::atoll(argv[1]));
    const int rounds = bench::rounds();

    const QList<OrganizeDuplicates::File> files = generate(count);
    const OrganizeDuplicates::PlaceKinds kinds{{places[0], OrganizePlace::Kind::mac},
                                               {places[1], OrganizePlace::Kind::drive},
                                               {places[2], OrganizePlace::Kind::drive}};
    // The scanner's fingerprints of the candidates, made once before timing.
    QList<OrganizeDuplicates::File> fingerprinted;
    for (const QList<OrganizeDuplicates::File>& bucket : OrganizeDuplicates::candidates(files, kinds))
        for (OrganizeDuplicates::File file : bucket) {
            file.fingerprint = QStringLiteral("%1-%2").arg(file.bytes).arg(qHash(file.name()) % 7);
            fingerprinted.push_back(std::move(file));
        }
    std::printf("Duplicate passes over %lld files on 3 places, %lld candidates.\n"
                "project: candidates of all files, then groups of the fingerprinted candidates.\n"
                "reference: qHash of each name and size, summed.\n",
                count, static_cast<long long>(fingerprinted.size()));

    const bench::Summary summary = bench::compare(
        "duplicate passes", rounds,
        [&] {
            return bench::measure([&](bench::Run& run) {
                const QList<QList<OrganizeDuplicates::File>> buckets = OrganizeDuplicates::candidates(files, kinds);
                const QList<OrganizeDuplicates::Group> groups = OrganizeDuplicates::groups(fingerprinted, kinds);
                run.ok = !buckets.isEmpty() && !groups.isEmpty();
                run.figure("groups", double(groups.size()));
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                size_t sum = 0;
                for (const OrganizeDuplicates::File& file : files)
                    sum += qHashMulti(0, file.path, file.bytes);
                run.figure("hash", double(sum % 1000));
            });
        });
    const bool met = summary.ok && summary.projectSeconds < 1.0;
    bench::printTarget("both passes under one second on one core", met);
    return met ? 0 : 1;
}
