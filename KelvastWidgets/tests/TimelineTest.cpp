/*
 * Tests how a read of the stored snapshot becomes a timeline: an entry for now, further entries at
 * the moments the display changes, and a time to reload. Snapshots are built in memory with posts
 * and copies placed relative to now, passed to the provider, and the resulting dates compared. A
 * copy adds the moment it turns stale, 121 seconds after its last update, and dates that coincide
 * are merged. The last two tests cover when a shared store exists and what a preview shows.
 */
#include "KelvastWidgets/GlanceProvider.h"
#include "KelvastWidgets/tests/WidgetsTestSupport.h"
#include "glance/GlanceStore.h"

#include <gtest/gtest.h>

namespace kelvast {

using namespace widgetstest;

namespace detail_timelinetest {

// The title is made from the id, so posts at the same time still differ from one another.
GlancePost timelinePost(const QString& id, const QDateTime& at)
{
    return {id, QStringLiteral("Beitrag ") + id, QStringLiteral("Story"), at, std::nullopt, std::nullopt};
}

GlanceCopy timelineCopy(const QDateTime& updatedAt)
{
    return {QStringLiteral("A7IV-2"), QStringLiteral("Bibliothek"), 10, 100, 1000, 10000, updatedAt};
}

// Keeps the provider's order and any duplicates, since the tests look for exactly those.
QList<QDateTime> timelineDates(const GlanceTimeline& timeline)
{
    QList<QDateTime> dates;
    for (const GlanceEntry& entry : timeline.entries)
        dates.append(entry.date);
    return dates;
}

} // namespace detail_timelinetest

using namespace detail_timelinetest;

TEST(GlanceTimeline, ReadsWithoutSnapshotGiveOneEntryAndAReloadAfterSixHours)
{
    for (const GlanceSnapshot::Read& read :
         {GlanceSnapshot::Read::missing(), GlanceSnapshot::Read::newer(), GlanceSnapshot::Read::unreadable()}) {
        const GlanceTimeline timeline = GlanceProvider::timeline(read, now(), berlin());
        // Stops before first() is called on an empty list.
        ASSERT_EQ(timeline.entries.size(), 1);
        EXPECT_EQ(timeline.entries.first().date, now());
        EXPECT_EQ(timeline.entries.first().read, read);
        EXPECT_EQ(timeline.reloadAt, now().addSecs(21'600));
    }
}

TEST(GlanceTimeline, KeepsTheTwelveEarliestOfManyDates)
{
    GlanceSnapshot snapshot(now());
    // Twenty posts in descending order, an hour apart.
    for (int i = 20; i >= 1; --i)
        snapshot.posts.append(timelinePost(QString::number(i), now().addSecs(i * 3600)));
    const QList<QDateTime> refresh = snapshot.refreshDates(now(), berlin());
    // With fewer than 20 dates the limit of twelve might have nothing to cut off, and the test
    // would prove little.
    ASSERT_GE(refresh.size(), 20);

    const GlanceTimeline timeline = GlanceProvider::timeline(GlanceSnapshot::Read::loaded(snapshot), now(), berlin());
    // Twelve kept dates plus the entry for now. The posts were added latest first, so keeping the
    // first twelve as inserted would give the wrong ones.
    ASSERT_EQ(timeline.entries.size(), 13);
    QList<QDateTime> expected{now()};
    expected.append(refresh.mid(0, 12));
    EXPECT_EQ(timelineDates(timeline), expected);
    for (const GlanceEntry& entry : timeline.entries)
        EXPECT_EQ(entry.read, GlanceSnapshot::Read::loaded(snapshot));
    // The reload stays six hours after now although posts are scheduled up to 20 hours ahead.
    EXPECT_EQ(timeline.reloadAt, now().addSecs(21'600));
}

TEST(GlanceTimeline, EachDateOnceAlsoWhenItIsTheCopysStaleMoment)
{
    GlanceSnapshot snapshot(now());
    // The copy below was updated 60 seconds ago and turns stale at -60 + 121 = 61 seconds from
    // now. Both posts are set to that same moment, so one date arrives from three sources.
    const QDateTime stale = now().addSecs(61);
    snapshot.copy = timelineCopy(now().addSecs(-60));
    snapshot.posts = {timelinePost(QStringLiteral("a"), stale), timelinePost(QStringLiteral("b"), stale),
                      timelinePost(QStringLiteral("c"), now().addSecs(7200))};
    const QList<QDateTime> dates =
        timelineDates(GlanceProvider::timeline(GlanceSnapshot::Read::loaded(snapshot), now(), berlin()));
    EXPECT_EQ(dates.count(stale), 1);
    EXPECT_EQ(dates.count(now().addSecs(7200)), 1);
    // The first entry is the one for now, so the order is tested from the second on.
    EXPECT_TRUE(std::is_sorted(dates.begin() + 1, dates.end()));
    EXPECT_EQ(dates.size(), QSet<QDateTime>(dates.begin(), dates.end()).size());
}

TEST(GlanceTimeline, AFreshCopyAddsTheMomentItTurnsStale)
{
    struct Case {
        const char* name;
        // Age in seconds; negative means updated in the future, and empty means the snapshot has
        // no copy.
        std::optional<qint64> copyAge;
        bool extra;
    };
    // The limit lies between the first two cases. At 119 seconds the stale moment is 2 seconds
    // ahead and gets an entry; at 120 seconds the copy no longer counts as fresh and adds none. An
    // update 30 seconds in the future turns stale 151 seconds from now.
    const Case cases[] = {
        {"119 s", 119, true},
        {"120 s", 120, false},
        {"in the future", -30, true},
        {"no copy", std::nullopt, false},
    };
    GlanceSnapshot plain(now());
    // Measured instead of written down, because a snapshot without posts or copy may still bring
    // refresh dates of its own.
    const qsizetype base =
        GlanceProvider::timeline(GlanceSnapshot::Read::loaded(plain), now(), berlin()).entries.size();
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        GlanceSnapshot snapshot(now());
        if (item.copyAge)
            snapshot.copy = timelineCopy(now().addSecs(-*item.copyAge));
        const GlanceTimeline timeline =
            GlanceProvider::timeline(GlanceSnapshot::Read::loaded(snapshot), now(), berlin());
        EXPECT_EQ(timeline.entries.size(), base + (item.extra ? 1 : 0));
        if (item.extra) {
            const QDateTime stale = now().addSecs(-*item.copyAge + 121);
            EXPECT_TRUE(timelineDates(timeline).contains(stale));
        }
    }
    GlanceSnapshot young(now());
    young.copy = timelineCopy(now().addSecs(-119));
    // The stale moment must come directly after the entry for now: -119 + 121 = 2 seconds.
    EXPECT_EQ(GlanceProvider::timeline(GlanceSnapshot::Read::loaded(young), now(), berlin()).entries.at(1).date,
              now().addSecs(2));
}

TEST(GlanceTimeline, TheSharedFileNeedsAUsableGroup)
{
    struct Case {
        QString group;
        bool store;
    };
    // An empty group and a build placeholder that was not filled in both count as no group, so no
    // store is made.
    const Case cases[] = {
        {QString(), false},
        {QStringLiteral("$(GROUP)"), false},
        {QStringLiteral("brevlin.glance"), true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.group.toStdString());
        const std::optional<GlanceStore> store = GlanceStore::shared(item.group, QStringLiteral("/tmp/Brevlin"));
        ASSERT_EQ(store.has_value(), item.store);
        if (store) {
            EXPECT_EQ(store->file(), QStringLiteral("/tmp/Brevlin/glance.json"));
        }
    }
    // The program is built with a usable group, so it reads the file.
    EXPECT_EQ(GlanceStore::appGroupIdentifier(), QStringLiteral("brevlin.glance"));
    EXPECT_TRUE(GlanceProvider::sharedStore().has_value());
}

TEST(GlanceTimeline, ThePreviewShowsSampleDataUnlessASnapshotLoads)
{
    // The last argument says whether this is a preview. Sample data stands in only when it is true
    // and the read holds no snapshot; the calls below vary one condition at a time.
    const GlanceEntry preview = GlanceProvider::snapshotEntry(GlanceSnapshot::Read::missing(), now(), true);
    EXPECT_EQ(preview, GlanceProvider::placeholder(now()));
    EXPECT_EQ(preview.read.snapshot()->backup.title, QStringLiteral("Alles liegt mindestens zweimal."));
    EXPECT_EQ(GlanceProvider::snapshotEntry(GlanceSnapshot::Read::missing(), now(), false).read,
              GlanceSnapshot::Read::missing());
    const GlanceSnapshot::Read loaded = GlanceSnapshot::Read::loaded(GlanceSnapshot(now()));
    EXPECT_EQ(GlanceProvider::snapshotEntry(loaded, now(), true).read, loaded);
}

} // namespace kelvast
