/*
 * Builds a whole survey in memory from a seeded random generator, without touching the disk.
 * generate() fills three places, taking each folder's contents from folderFor() and remembering
 * its path, then draws the duplicate groups' locations from those paths. Both share one generator,
 * so an added, removed or reordered draw changes everything generated after it. Paths are relative
 * to their place's root, and the total in files counts folder contents only, not loose files or
 * duplicates.
 */
#pragma once

// A generated organize survey for the benchmarks: this computer, one drive
// and one chosen folder with mixed folders, junk, empty folders, loose
// files and duplicate groups. The same seed gives the same survey.

#include "library/OrganizeDuplicates.h"
#include "library/OrganizePlace.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <random>

namespace organize_sample {

using namespace kelvast;

// Indexed with i % 12, as is the year, so a name goes with one year: entry 2, Kreta, is always
// 2017.
inline const char* const names[] = {"Alpen",      "Lofoten",  "Kreta",   "Rom",   "Island",   "Dolomiten",
                                    "Schottland", "Sizilien", "Madeira", "Tirol", "Provence", "Bretagne"};
inline const char* const tops[] = {"Eingang", "Bibliothek", "Projekte", "Fotos", "Archiv", "Import"};

struct Generated {
    QList<OrganizePlace> places;
    QList<OrganizeDuplicates::Group> duplicates;
    qint64 files = 0;
};

// Each folder holds ten files of mixed kinds; one in six is dated by path
// only, one in ten not at all; a few hold presets, sidecars only or a catalog.
inline OrganizeFolder folderFor(std::mt19937_64& random, const QString& path, long long i)
{
    // Photo stands twice, so a draw gives it two chances in six.
    static const QList<OrganizeKind> kinds{OrganizeKind::rawPhoto, OrganizeKind::photo,   OrganizeKind::photo,
                                           OrganizeKind::video,    OrganizeKind::sidecar, OrganizeKind::document};
    OrganizeFolder folder(path);
    // Year and month both follow i % 12, and the day stays within 1 to 28, so the date is valid in
    // every month: i = 14 gives 2017-03-15.
    const std::optional<QDateTime> date = i % 10 == 3
        ? std::nullopt
        : std::optional<QDateTime>(
            QDateTime(QDate(2015 + int(i % 12), 1 + int(i % 12), 1 + int(i % 28)), QTime(12, 0), QTimeZone::utc()));
    for (int f = 0; f < 10; ++f) {
        OrganizeKind kind = kinds[std::size_t(random() % kinds.size())];
        if (i % 97 == 5)
            kind = OrganizeKind::sidecar;
        // Comes after the sidecar rule, so the catalog wins for the first file when both apply.
        // The kind was drawn anyway, so neither rule shifts the random sequence.
        if (i % 211 == 7 && f == 0)
            kind = OrganizeKind::lightroomCatalog;
        folder.add(kind, qint64(random() % 50'000'000), date);
    }
    return folder;
}

inline Generated generate(long long folders, long long groups)
{
    // The standard fixes this engine's output for a seed, and the draws are reduced with % instead
    // of a distribution, whose results may differ between libraries.
    std::mt19937_64 random(20261217);
    Generated g;
    const QString roots[] = {QStringLiteral("/home/anna"), QStringLiteral("/media/anna/T7"),
                             QStringLiteral("/srv/extra")};
    const OrganizePlace::Kind kinds[] = {OrganizePlace::Kind::mac, OrganizePlace::Kind::drive,
                                         OrganizePlace::Kind::folder};
    const QString macTops[] = {QStringLiteral("Pictures"), QStringLiteral("Movies"), QStringLiteral("Desktop"),
                               QStringLiteral("Downloads")};
    // A fifth on this computer, two thirds on the drive, the rest in the folder.
    const long long share[] = {folders / 5, folders * 2 / 3, folders - folders / 5 - folders * 2 / 3};
    // One list of paths for each place, under the same index as roots, kinds and share. Groups
    // need at least 5 folders, split 1, 3 and 1, as the draw below divides by each list's size.
    QList<QList<QString>> paths(3);
    for (int p = 0; p < 3; ++p) {
        OrganizePlace place(roots[p], roots[p].section(QLatin1Char('/'), -1), kinds[p]);
        for (long long i = 0; i < share[p]; ++i) {
            // On the drive, i = 14 gives "Projekte/2017 Kreta 14"; the number at the end keeps
            // paths within a place distinct.
            const QString top = p == 0 ? macTops[i % 4] : QString::fromLatin1(tops[i % 6]);
            QString path = top + QLatin1Char('/') + QString::number(2015 + i % 12) + QLatin1Char(' ')
                + QString::fromLatin1(names[i % 12]) + QLatin1Char(' ') + QString::number(i);
            if (i % 13 == 4)
                path += QStringLiteral("/Tag 2");
            if (i % 301 == 9)
                path += QStringLiteral(" Presets");
            place.folders.push_back(folderFor(random, path, i));
            // Must match the number of files folderFor() adds.
            g.files += 10;
            paths[p].push_back(path);
            if (i % 20 == 0)
                place.junk.push_back({OrganizeJunk::Kind(random() % 7), path + QStringLiteral("/Cache"),
                                      qint64(random() % 10'000'000), std::nullopt});
            if (i % 25 == 0)
                place.emptyFolders.push_back(path + QStringLiteral("/Leer"));
            if (i % 50 == 0)
                place.looseFiles.push_back({QStringLiteral("IMG_%1.JPG").arg(i), qint64(random() % 10'000'000)});
        }
        g.places.push_back(place);
    }
    for (long long n = 0; n < groups; ++n) {
        OrganizeDuplicates::Group group;
        group.bytes = qint64(random() % 100'000'000);
        group.verdict = OrganizeDuplicates::Verdict(n % 3);
        // Size and verdict run in step: verdict values 0, 1 and 2 get 2, 3 and 4 copies.
        const int copies = 2 + int(n % 3);
        for (int c = 0; c < copies; ++c) {
            const int p = int(random() % 3);
            const QString& folder = paths[p][qsizetype(random() % paths[p].size())];
            group.files.push_back({roots[p], folder + QStringLiteral("/DSC%1.ARW").arg(n), group.bytes, QString()});
        }
        group.name = group.files.first().name();
        g.duplicates.push_back(group);
    }
    return g;
}

} // namespace organize_sample
