/*
 * Checks the drafts made from an archive: one per adventure with old, top-rated, unposted
 * pictures, then one for pictures with many downloads. `picture` and `downloaded` build signals
 * that can qualify for at most one of the two kinds until a test sets more. `run` hands them over
 * without a brand and at the fixed moment `treasureNow`. Capture dates are counted back from that
 * moment through `daysAgo`, so the results do not depend on the clock. The tests go from the
 * qualifying limits over grouping, naming and popularity to exclusion, brand and ids.
 */
#include "tasks/ShootIdeas.h"

#include "tasks/Brand.h"

#include "AssignmentFixtures.h"
#include "TasksTestSupport.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

namespace archive_treasures_test {

using testing::utc;
using F = AssignmentFormat;

const QDateTime treasureNow = utc(2026, 6, 1, 12);

// Steps back in days of exactly 86,400 seconds. `extraSeconds` makes the moment older still; -1
// makes it one second younger than the full days.
QDateTime daysAgo(qint64 days, qint64 extraSeconds = 0)
{
    return treasureNow.addSecs(-days * 86'400 - extraSeconds);
}

// The defaults (five stars, not posted) make a treasure once the capture date is old enough, so a
// test spells out only what differs. `downloads` is left alone, which keeps these signals out of
// the popularity draft.
ArchiveSignal picture(const QString& path, std::optional<QDateTime> captured,
                      std::optional<QString> adventure = std::nullopt, qint64 rating = 5, qint64 posted = 0)
{
    ArchiveSignal s;
    // `path` must be one that `strict` accepts, since its result is dereferenced at once.
    s.path = *RelativePath::strict(path);
    s.rating = rating;
    s.captured = std::move(captured);
    s.adventureID = std::move(adventure);
    s.timesPosted = posted;
    return s;
}

// Three stars and the absent capture date each rule out a treasure, so only the download count can
// bring such a signal into a draft.
ArchiveSignal downloaded(const QString& path, std::optional<qint64> downloads, std::optional<QString> adventure = {})
{
    ArchiveSignal s = picture(path, std::nullopt, std::move(adventure), 3);
    s.downloads = downloads;
    return s;
}

QStringList texts(const QList<RelativePath>& paths)
{
    QStringList result;
    for (const RelativePath& p : paths)
        result.append(p.string());
    return result;
}

// `threshold` is the smallest download count that qualifies as popular. `limit` caps the pictures
// in a draft, not the number of drafts. With the null brand the tests expect Instagram as the
// platform.
QList<ContentDraft> run(const QList<ArchiveSignal>& archive, qint64 threshold = 100, qint64 limit = 10,
                        const QSet<RelativePath>& excluding = {})
{
    return ArchiveTreasures::drafts(archive, nullptr, treasureNow, excluding, threshold, limit);
}

TEST(ArchiveTreasures, WhatCountsAsATreasure)
{
    EXPECT_EQ(ArchiveTreasures::minimumAge, 31'536'000);
    struct Case {
        const char* name;
        ArchiveSignal signal;
        bool treasure;
    };
    const QString a = QStringLiteral("2025/Alpen/a.jpg");
    const QString alpen = QStringLiteral("2025/Alpen");
    // The first two cases show that the limit is inclusive: an age of 31,536,000 seconds passes,
    // 31,535,999 does not. The other cases each miss a single condition, so an empty result can be
    // put down to that one.
    const Case cases[] = {
        {"exactly 365 days", picture(a, daysAgo(365), alpen), true},
        {"one second short", picture(a, daysAgo(365, -1), alpen), false},
        {"364 days", picture(a, daysAgo(364), alpen), false},
        {"no capture date", picture(a, std::nullopt, alpen), false},
        {"posted once", picture(a, daysAgo(500), alpen, 5, 1), false},
        {"four stars", picture(a, daysAgo(500), alpen, 4), false},
    };
    for (const Case& c : cases) {
        const QList<ContentDraft> drafts = run({c.signal});
        EXPECT_EQ(drafts.size(), c.treasure ? 1 : 0) << c.name;
    }
}

TEST(ArchiveTreasures, GroupsOrderedByCountThenKeyDescending)
{
    // The smaller group goes in first and also has the later key, so Island can lead only by its
    // count, 4 against 2.
    QList<ArchiveSignal> archive;
    for (int i = 0; i < 2; ++i)
        archive.append(picture(QStringLiteral("2024/Alpen/a%1.jpg").arg(i), daysAgo(400 + i), "2024/Alpen"));
    for (int i = 0; i < 4; ++i)
        archive.append(picture(QStringLiteral("2023/Island/i%1.jpg").arg(i), daysAgo(400 + i), "2023/Island"));
    QList<ContentDraft> drafts = run(archive);
    ASSERT_EQ(drafts.size(), 2);
    EXPECT_EQ(drafts[0].title, QStringLiteral("Archiv-Schatz Island"));
    // Four pictures make a carousel with a template; the two of the Alpen group stay a photo
    // without one.
    EXPECT_EQ(drafts[0].format, F::carousel);
    EXPECT_EQ(drafts[0].templateID, QStringLiteral("karussell-10"));
    EXPECT_EQ(drafts[0].adventureID, QStringLiteral("2023/Island"));
    // Within a group the oldest capture leads: i3 is 403 days old and i0 is 400, the reverse of
    // the order given.
    EXPECT_EQ(texts(drafts[0].material),
              (QStringList{"2023/Island/i3.jpg", "2023/Island/i2.jpg", "2023/Island/i1.jpg", "2023/Island/i0.jpg"}));
    EXPECT_EQ(drafts[1].title, QStringLiteral("Archiv-Schatz Alpen"));
    EXPECT_EQ(drafts[1].format, F::photo);
    EXPECT_FALSE(drafts[1].templateID);
    EXPECT_EQ(drafts[1].platform, Platform::instagram);

    // Three each: the key that sorts later by code point comes first.
    QList<ArchiveSignal> tied;
    // Counts and dates are equal here, which leaves the key to decide. ü is U+00FC and u is
    // U+0075, so Zürich comes before Zurich when descending.
    for (const char* key : {"2024/Alpen", "2025/Alpen", "2025/Zürich", "2025/Zurich"})
        for (int i = 0; i < 3; ++i)
            tied.append(picture(QString::fromUtf8(key) + QStringLiteral("/x%1.jpg").arg(i), daysAgo(400),
                                QString::fromUtf8(key)));
    drafts = run(tied);
    QStringList order;
    for (const ContentDraft& d : drafts)
        order.append(d.adventureID.value_or(QStringLiteral("-")));
    EXPECT_EQ(order, (QStringList{"2025/Zürich", "2025/Zurich", "2025/Alpen", "2024/Alpen"}));
}

TEST(ArchiveTreasures, NamesAgesAndLimit)
{
    ArchiveSignal titled = picture(QStringLiteral("2022/Rom/r.jpg"), daysAgo(800), QStringLiteral("2022/Rom"));
    // A title carried by the signal wins over the last part of the adventure id, which would give
    // just Rom.
    titled.adventureTitle = QStringLiteral("Rom im Regen");
    // Ages are told in whole months of 30 days, rounded down. Island's picture is one second short
    // of 450 days, so it reads 14 months and not 15; 800 days read 26 and 400 read 13.
    const QList<ArchiveSignal> archive{
        picture(QStringLiteral("lose/a.jpg"), daysAgo(400)),
        picture(QStringLiteral("2023/Island/b.jpg"), daysAgo(449, 86'399), QStringLiteral("2023/Island/")),
        titled,
    };
    const QList<ContentDraft> drafts = run(archive, 100, 10);
    ASSERT_EQ(drafts.size(), 3);
    // Equal counts, keys descending: the empty key of "lose" comes last.
    EXPECT_EQ(drafts[0].title, QStringLiteral("Archiv-Schatz Island"));
    // The trailing slash stays in the id, but the title still takes Island as the last part.
    EXPECT_EQ(drafts[0].adventureID, QStringLiteral("2023/Island/"));
    EXPECT_EQ(drafts[0].reason, QStringLiteral("5 Sterne, nie gepostet, 14 Monate alt"));
    EXPECT_EQ(drafts[1].title, QStringLiteral("Archiv-Schatz Rom im Regen"));
    EXPECT_EQ(drafts[1].reason, QStringLiteral("5 Sterne, nie gepostet, 26 Monate alt"));
    EXPECT_EQ(drafts[2].title, QStringLiteral("Archiv-Schatz Archiv"));
    // A picture without an adventure is grouped under the empty key; its draft is named Archiv and
    // has no id rather than an empty one.
    EXPECT_FALSE(drafts[2].adventureID);
    EXPECT_EQ(drafts[2].reason, QStringLiteral("5 Sterne, nie gepostet, 13 Monate alt"));
    for (const ContentDraft& d : drafts) {
        EXPECT_EQ(d.origin, DraftOrigin::archive);
        EXPECT_FALSE(d.originName);
        EXPECT_TRUE(d.body.isEmpty());
        EXPECT_EQ(d.created, treasureNow);
    }

    // 25 treasures in one adventure, given newest first: the ten oldest.
    QList<ArchiveSignal> many;
    // Picture i is 400 + i days old, so the ten oldest are numbers 24 down to 15.
    for (int i = 0; i < 25; ++i)
        many.append(picture(QStringLiteral("2020/Berg/%1.jpg").arg(i), daysAgo(400 + i), QStringLiteral("2020/Berg")));
    const QList<ContentDraft> limited = run(many, 100, 10);
    ASSERT_EQ(limited.size(), 1);
    QStringList oldest;
    for (int i = 24; i >= 15; --i)
        oldest.append(QStringLiteral("2020/Berg/%1.jpg").arg(i));
    EXPECT_EQ(texts(limited[0].material), oldest);
    // The age told is that of the oldest picture held: 424 days give 14 months, whereas 415 days,
    // the youngest of the ten, would give 13.
    EXPECT_EQ(limited[0].reason, QStringLiteral("5 Sterne, nie gepostet, 14 Monate alt"));

    // A limit of 0 still names the group, holds nothing and says 12 months.
    const QList<ContentDraft> none = run({titled}, 100, 0);
    ASSERT_EQ(none.size(), 1);
    // With no picture picked, the name comes from the key and no longer from `adventureTitle`.
    EXPECT_EQ(none[0].title, QStringLiteral("Archiv-Schatz Rom"));
    EXPECT_TRUE(none[0].material.isEmpty());
    EXPECT_EQ(none[0].format, F::photo);
    EXPECT_EQ(none[0].reason, QStringLiteral("5 Sterne, nie gepostet, 12 Monate alt"));
}

TEST(ArchiveTreasures, PopularOnUnsplash)
{
    // At a threshold of 100, b with 90 falls out. The pictures a and d tie at 150 and keep the
    // order given.
    const QList<ArchiveSignal> archive{
        downloaded(QStringLiteral("a.jpg"), 150, QStringLiteral("2024/A")),
        downloaded(QStringLiteral("b.jpg"), 90),
        downloaded(QStringLiteral("c.jpg"), 4000, QStringLiteral("2024/C")),
        downloaded(QStringLiteral("d.jpg"), 150),
    };
    QList<ContentDraft> drafts = run(archive, 100, 10);
    ASSERT_EQ(drafts.size(), 1);
    const ContentDraft& popular = drafts.first();
    EXPECT_EQ(popular.title, QStringLiteral("Beliebt auf Unsplash"));
    EXPECT_EQ(popular.format, F::photo);
    EXPECT_FALSE(popular.templateID);
    EXPECT_EQ(popular.platform, Platform::instagram);
    // The draft takes its adventure, and the count in its reason, from the most downloaded
    // picture, here c.
    EXPECT_EQ(popular.adventureID, QStringLiteral("2024/C"));
    EXPECT_EQ(texts(popular.material), (QStringList{"c.jpg", "a.jpg", "d.jpg"}));
    EXPECT_EQ(popular.reason, QStringLiteral("4.000 Downloads auf Unsplash"));
    EXPECT_EQ(popular.origin, DraftOrigin::archive);

    EXPECT_EQ(texts(run(archive, 100, 2).first().material), (QStringList{"c.jpg", "a.jpg"}));
    EXPECT_TRUE(run(archive, 5000).isEmpty());
    // Threshold 0: everything qualifies, but the best has no known count.
    EXPECT_TRUE(run({downloaded(QStringLiteral("x.jpg"), std::nullopt)}, 0).isEmpty());
    EXPECT_TRUE(
        run({downloaded(QStringLiteral("x.jpg"), std::nullopt), downloaded(QStringLiteral("y.jpg"), 0)}, 0).isEmpty());
    // An unknown count sorts level with 0, so the order given decides the tie. With y first the
    // best has a known count and a draft appears; with x first, as above, there is none.
    drafts = run({downloaded(QStringLiteral("y.jpg"), 0), downloaded(QStringLiteral("x.jpg"), std::nullopt)}, 0);
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_EQ(texts(drafts.first().material), (QStringList{"y.jpg", "x.jpg"}));
    EXPECT_FALSE(drafts.first().adventureID);
    EXPECT_EQ(drafts.first().reason, QStringLiteral("0 Downloads auf Unsplash"));
}

TEST(ArchiveTreasures, ExcludedPathsAreInNoDraft)
{
    // Old enough and downloaded often enough, each picture lands in both drafts. The popularity
    // draft comes after the adventure's.
    ArchiveSignal both = picture(QStringLiteral("2024/A/both.jpg"), daysAgo(400), QStringLiteral("2024/A"));
    both.downloads = 500;
    ArchiveSignal other = picture(QStringLiteral("2024/A/other.jpg"), daysAgo(400), QStringLiteral("2024/A"));
    other.downloads = 200;
    QList<ContentDraft> drafts = run({both, other});
    ASSERT_EQ(drafts.size(), 2);
    EXPECT_EQ(texts(drafts[0].material), (QStringList{"2024/A/both.jpg", "2024/A/other.jpg"}));
    EXPECT_EQ(texts(drafts[1].material), (QStringList{"2024/A/both.jpg", "2024/A/other.jpg"}));

    // Exclusion takes effect before the best picture is picked, so the count in the second reason
    // falls from 500 to 200.
    drafts = run({both, other}, 100, 10, {both.path});
    ASSERT_EQ(drafts.size(), 2);
    for (const ContentDraft& d : drafts)
        EXPECT_EQ(texts(d.material), (QStringList{"2024/A/other.jpg"}));
    EXPECT_EQ(drafts[1].reason, QStringLiteral("200 Downloads auf Unsplash"));
}

TEST(ArchiveTreasures, BrandAndFreshIds)
{
    BrandProfile brand(testing::uuid("9B2D4F6A-1C3E-4A5B-8D7F-0E1F2A3B4C5D"), QStringLiteral("Marke"), treasureNow);
    ArchiveSignal s = picture(QStringLiteral("2024/A/a.jpg"), daysAgo(400), QStringLiteral("2024/A"));
    s.downloads = 120;
    // The id maker is called once per draft, in the order of the result, so the ids are 1 and 2.
    // It captures the counter by reference.
    int next = 0;
    const QList<ContentDraft> drafts = ArchiveTreasures::drafts(
        {s}, &brand, treasureNow, {}, 100, 10, [&next] { return QUuid(uint(++next), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); });
    ASSERT_EQ(drafts.size(), 2);
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        EXPECT_EQ(drafts[i].id, QUuid(uint(i + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
        EXPECT_EQ(drafts[i].brandID, brand.id);
        // Both drafts hold a single picture and so are photos, which is why the brand's platform
        // for photos is expected on each.
        EXPECT_EQ(drafts[i].platform, brand.platform(F::photo));
    }
    // Without an id maker each call makes new ids, so equal input gives drafts that still differ
    // by id.
    EXPECT_NE(ArchiveTreasures::drafts({s}, nullptr, treasureNow, {}, 100, 10).first().id,
              ArchiveTreasures::drafts({s}, nullptr, treasureNow, {}, 100, 10).first().id);
}

} // namespace archive_treasures_test

} // namespace kelvast::tasks
