#include "library/OrganizeDuplicates.h"

#include <QSet>

#include <gtest/gtest.h>

#include <random>

using namespace kelvast;
using OrganizeDuplicates::File;
using OrganizeDuplicates::Group;
using DuplicateVerdict = OrganizeDuplicates::Verdict;

namespace detail_OrganizeDuplicatesTest {

const QString mac = QStringLiteral("/home/anna");
const QString driveA = QStringLiteral("/media/anna/A");
const QString driveB = QStringLiteral("/media/anna/B");
const QString unknown = QStringLiteral("/media/anna/X");

OrganizeDuplicates::PlaceKinds placeKinds()
{
    return {
        {mac, OrganizePlace::Kind::mac}, {driveA, OrganizePlace::Kind::drive}, {driveB, OrganizePlace::Kind::drive}};
}

File copy(const QString& place, const char* path, qint64 bytes, const char* fingerprint = "f")
{
    return File{place, QString::fromUtf8(path), bytes, QString::fromUtf8(fingerprint)};
}

} // namespace detail_OrganizeDuplicatesTest

using namespace detail_OrganizeDuplicatesTest;

TEST(OrganizeDuplicatesTest, FileNameAndGroupIdentity)
{
    EXPECT_EQ(copy(driveA, "A/B/clip.mov", 1).name(), QStringLiteral("clip.mov"));
    EXPECT_EQ(copy(driveA, "A//clip.mov/", 1).name(), QStringLiteral("clip.mov"));
    EXPECT_EQ(copy(driveA, "//", 1).name(), QStringLiteral("//"));
    const Group group{QStringLiteral("IMG_1.JPG"),
                      2'000'000,
                      {copy(driveA, "IMG_1.JPG", 2'000'000, "abc"), copy(driveA, "x/IMG_1.JPG", 2'000'000, "abc")},
                      DuplicateVerdict::samePlace,
                      {copy(driveA, "x/IMG_1.JPG", 2'000'000, "abc")}};
    EXPECT_EQ(group.id(), QStringLiteral("img_1.jpg|2000000|abc"));
    EXPECT_EQ(group.wasted(), 2'000'000);
    EXPECT_EQ((Group{QStringLiteral("a"), 5, {}, DuplicateVerdict::backup, {}}).id(), QStringLiteral("a|5|"));
}

TEST(OrganizeDuplicatesTest, VerdictsAndExtras)
{
    struct Case {
        const char* title;
        QList<File> files;
        DuplicateVerdict verdict;
        QStringList extra; // "place:path"
        qint64 wasted;
    };
    const qint64 big = 5'000'000;
    const Case cases[] = {
        {"two on one drive",
         {copy(driveA, "A/clip.mov", big), copy(driveA, "B/clip.mov", big)},
         DuplicateVerdict::samePlace,
         {driveA + ":B/clip.mov"},
         big},
        {"mac and drive",
         {copy(mac, "Movies/clip.mov", big), copy(driveA, "A/clip.mov", big)},
         DuplicateVerdict::macCopy,
         {mac + ":Movies/clip.mov"},
         big},
        {"two drives", {copy(driveA, "clip.mov", big), copy(driveB, "clip.mov", big)}, DuplicateVerdict::backup, {}, 0},
        {"two on A and one on the mac",
         {copy(mac, "clip.mov", big), copy(driveA, "B/clip.mov", big), copy(driveA, "A/clip.mov", big)},
         DuplicateVerdict::samePlace,
         {driveA + ":B/clip.mov", mac + ":clip.mov"},
         2 * big},
        {"twice on the mac only",
         {copy(mac, "a/clip.mov", big), copy(mac, "b/clip.mov", big)},
         DuplicateVerdict::samePlace,
         {mac + ":b/clip.mov"},
         big},
        {"mac with an unknown place, large",
         {copy(mac, "clip.mov", big), copy(unknown, "clip.mov", big)},
         DuplicateVerdict::macCopy,
         {mac + ":clip.mov"},
         big},
        {"small on mac and drive",
         {copy(mac, "p.jpg", 500'000), copy(driveA, "p.jpg", 500'000)},
         DuplicateVerdict::macCopy,
         {mac + ":p.jpg"},
         500'000},
        {"letter case of the name",
         {copy(driveA, "b/img_1.jpg", big), copy(driveA, "a/IMG_1.JPG", big)},
         DuplicateVerdict::samePlace,
         {driveA + ":b/img_1.jpg"},
         big},
    };
    for (const Case& c : cases) {
        const QList<Group> groups = OrganizeDuplicates::groups(c.files, placeKinds());
        ASSERT_EQ(groups.size(), 1) << c.title;
        const Group& group = groups.first();
        EXPECT_EQ(group.verdict, c.verdict) << c.title;
        QStringList extra;
        for (const File& file : group.extra)
            extra << file.place + QLatin1Char(':') + file.path;
        EXPECT_EQ(extra, c.extra) << c.title;
        EXPECT_EQ(group.wasted(), c.wasted) << c.title;
        EXPECT_EQ(group.files.size(), c.files.size()) << c.title;
    }
    const QList<Group> named =
        OrganizeDuplicates::groups({copy(driveA, "b/img_1.jpg", big), copy(driveA, "a/IMG_1.JPG", big)}, placeKinds());
    EXPECT_EQ(named.first().name, QStringLiteral("IMG_1.JPG"));
}

TEST(OrganizeDuplicatesTest, CandidatesNarrowByNameSizeAndPlaces)
{
    const auto kept = [](const QList<File>& files, const OrganizeDuplicates::PlaceKinds& kinds) {
        return OrganizeDuplicates::candidates(files, kinds).size();
    };
    const auto kinds = placeKinds();
    EXPECT_EQ(kept({copy(mac, "p.jpg", 500'000), copy(driveA, "p.jpg", 500'000)}, kinds), 1);
    EXPECT_EQ(kept({copy(driveA, "p.jpg", 500'000), copy(driveB, "p.jpg", 500'000)}, kinds), 0);
    EXPECT_EQ(kept({copy(driveA, "a/p.jpg", 500'000), copy(driveA, "b/p.jpg", 500'000)}, kinds), 0);
    EXPECT_EQ(kept({copy(driveA, "a/p.jpg", 1'000'000), copy(driveA, "b/p.jpg", 1'000'000)}, kinds), 1);
    EXPECT_EQ(kept({copy(mac, "p.jpg", 500'000), copy(unknown, "p.jpg", 500'000)}, kinds), 0);
    EXPECT_EQ(kept({copy(mac, "p.jpg", 500'000), copy(driveA, "p.jpg", 500'000)}, {}), 0);
    EXPECT_EQ(kept({copy(mac, "p.jpg", 0), copy(driveA, "p.jpg", 0)}, kinds), 0);
    EXPECT_EQ(kept({copy(driveA, "p.jpg", 2'000'000), copy(driveA, "p.jpg", 2'000'001)}, kinds), 0);
    // Names compare after the full lower-case mapping, also across ASCII.
    EXPECT_EQ(
        kept({copy(driveA, "a/\xC3\x84rger.MOV", 2'000'000), copy(driveA, "b/\xC3\xA4rger.mov", 2'000'000)}, kinds), 1);
    EXPECT_EQ(kept({copy(driveA, "a/\xE2\x84\xAA.mov", 2'000'000), copy(driveA, "b/K.mov", 2'000'000)}, kinds), 1);
    EXPECT_EQ(kept({copy(driveA, "a/\xC3\x84.mov", 2'000'000), copy(driveA, "b/a.mov", 2'000'000)}, kinds), 0);

    // Buckets by key as text: for equal names 2000000 before 300000.
    const QList<QList<File>> buckets = OrganizeDuplicates::candidates(
        {copy(driveB, "x/b.mov", 300'000), copy(mac, "b.mov", 300'000), copy(driveA, "b.mov", 2'000'000),
         copy(driveA, "c/b.mov", 2'000'000), copy(driveA, "A.mov", 3'000'000), copy(driveB, "a.MOV", 3'000'000)},
        kinds);
    ASSERT_EQ(buckets.size(), 3);
    EXPECT_EQ(buckets[0].first().path, QStringLiteral("A.mov"));
    EXPECT_EQ(buckets[1].first().bytes, 2'000'000);
    EXPECT_EQ(buckets[2].first().place, mac); // "/home" before "/media"
    EXPECT_EQ(buckets[2].last().path, QStringLiteral("x/b.mov"));
}

TEST(OrganizeDuplicatesTest, GroupsSplitByFingerprintAndOrderByWaste)
{
    const QList<Group> groups = OrganizeDuplicates::groups(
        {copy(driveA, "a/v.mov", 2'000'000, "one"), copy(driveA, "b/v.mov", 2'000'000, "two"),
         copy(driveA, "c/v.mov", 2'000'000, "one"), copy(driveA, "d/v.mov", 2'000'000, "two"),
         copy(driveA, "x/big.mov", 9'000'000, "z"), copy(driveA, "y/big.mov", 9'000'000, "z"),
         copy(driveA, "lonely.mov", 9'000'000, "z")},
        placeKinds());
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].name, QStringLiteral("big.mov"));
    EXPECT_EQ(groups[1].name, QStringLiteral("v.mov"));
    EXPECT_EQ(groups[2].name, QStringLiteral("v.mov"));
    EXPECT_EQ(groups[1].id(), QStringLiteral("v.mov|2000000|one"));
    EXPECT_EQ(groups[2].id(), QStringLiteral("v.mov|2000000|two"));
}

TEST(OrganizeDuplicatesTest, RandomFileSetsKeepOneCopyPerPlace)
{
    std::mt19937 random(20240101);
    const QStringList places{mac, driveA, driveB, unknown};
    for (int round = 0; round < 50; ++round) {
        QList<File> files;
        const int count = int(random() % 200);
        for (int i = 0; i < count; ++i) {
            const qint64 sizes[] = {0, 400'000, 1'000'000, 3'000'000};
            files.push_back(File{places[int(random() % 4)],
                                 QStringLiteral("d%1/n%2.jpg").arg(random() % 3).arg(random() % 5), sizes[random() % 4],
                                 QStringLiteral("f%1").arg(random() % 2)});
        }
        for (const Group& group : OrganizeDuplicates::groups(files, placeKinds())) {
            EXPECT_GT(group.bytes, 0);
            EXPECT_GE(group.files.size(), 2);
            EXPECT_EQ(group.wasted(), group.bytes * group.extra.size());
            const QSet<File> all(group.files.begin(), group.files.end());
            QSet<QString> placesWithCopies;
            for (const File& file : group.files)
                placesWithCopies.insert(file.place);
            QHash<QString, int> left;
            for (const File& file : group.files)
                ++left[file.place];
            for (const File& file : group.extra) {
                EXPECT_TRUE(all.contains(file));
                --left[file.place];
            }
            // Every place keeps a copy, except home-folder copies that lie elsewhere too.
            for (auto it = left.cbegin(); it != left.cend(); ++it) {
                if (it.key() != mac) {
                    EXPECT_GE(it.value(), 1) << qPrintable(it.key());
                }
            }
            EXPECT_GE(std::count_if(left.cbegin(), left.cend(), [](int n) { return n >= 1; }), 1);
        }
    }
}
