// The search indexer over a fake model, a temporary cache folder and a quiet
// time the test controls: the items' texts, when a pass writes, and what a
// second instance does.

#include "Quorvel/AppModel/SpotlightIndexer.h"
#include "core/GermanFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::testing {

namespace detail_spotlightindexertest {

using kelvast::platform::SearchItem;

// The path is dereferenced without a check, so callers have to pass a valid relative one.
kelvast::LibraryFile spotlightFile(const QString& path)
{
    return kelvast::LibraryFile{*kelvast::RelativePath::make(path), 1000, std::nullopt};
}

// Makes the given number of photos, named IMG_0.JPG upwards inside the folder. Facts are entered
// only when a stage is given, keyed by the photo's path, so without one the trip has photos but no
// facts at all.
kelvast::Trip spotlightTrip(const QString& folder, const QString& title, std::optional<int> year,
                            kelvast::TripKind kind, int files, const QString& stage = {})
{
    kelvast::Trip trip;
    trip.folder = folder;
    trip.title = title;
    trip.year = year;
    trip.kind = kind;
    for (int i = 0; i < files; ++i) {
        trip.photos.append(spotlightFile(folder + QStringLiteral("/IMG_%1.JPG").arg(i)));
        if (!stage.isEmpty()) {
            kelvast::MediaFacts facts;
            facts.stage = stage;
            trip.facts.insert(trip.photos.last().path, facts);
        }
    }
    return trip;
}

// Every assignment gets a new id and the same fixed creation time, so the results do not depend on
// the day the test runs.
AssignmentEntry spotlightAssignment(const QString& title, kelvast::tasks::AssignmentFormat format,
                                    kelvast::tasks::AssignmentStatus status, std::optional<QDateTime> due = {},
                                    bool archived = false)
{
    AssignmentEntry entry;
    entry.assignment = kelvast::tasks::Assignment(QUuid::createUuid(), title, format,
                                                  QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC));
    entry.assignment.status = status;
    entry.assignment.due = due;
    entry.assignment.archived = archived;
    return entry;
}

// The tests change context and writes between passes; the indexer sees both through callbacks, so
// nothing has to be handed over again.
class SpotlightIndexerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        index = std::make_unique<kelvast::platform::SearchIndex>(m_dir.filePath(QStringLiteral("cache/Brevlin")));
        indexer = std::make_unique<SpotlightIndexer>(index.get());
        // Asked through the member, so a test can switch writing off after SetUp has run.
        indexer->mayWrite = [this] { return writes; };
        // An hour in milliseconds, far longer than a test lasts. The scheduled pass therefore does
        // not start by itself, and the counts of passes and writes depend only on what the test
        // triggers.
        indexer->setQuietTime(3600 * 1000);
        // A bare object is enough here, because what the indexer reads comes from the callback
        // given to attach(). The object stands only for the model's lifetime.
        model = std::make_unique<QObject>();
        context.libraryFolder = QStringLiteral("/bib");
        context.timeZone = QTimeZone::utc();
        context.trips = {spotlightTrip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), 2026,
                                       kelvast::TripKind::adventure, 1, QStringLiteral("EOS R5")),
                         spotlightTrip(QStringLiteral("Hafenstraße"), QStringLiteral("Hafenstraße"), std::nullopt,
                                       kelvast::TripKind::shoot, 1234)};
        // Hands out a copy of the context as it is at the moment of the call. It also schedules
        // the first pass, which stays waiting under the long quiet time.
        indexer->attach(model.get(), [this] { return context; });
    }
    void TearDown() override
    {
        // The indexer works on the index through a plain pointer, so it has to go first.
        indexer.reset();
        index.reset();
    }
    /// One pass now, waited for.
    void pass()
    {
        // Remembered before the start, since the wait needs a pass that finished after this call,
        // not an earlier one. Waiting for idle as well lets a test read the index and its file
        // without a pass still at work.
        const int before = indexer->passes();
        indexer->reindex();
        // A failed assertion here leaves only this helper, not the test that called it, so the
        // checks after it still run and may fail as a consequence.
        ASSERT_TRUE(QTest::qWaitFor([&] { return indexer->passes() > before && indexer->isIdle(); },
                                    kelvast::testing::defaultWaitMs));
    }
    // The pointer leads into the caller's list and is good only while that list lives unchanged.
    // Null means that no item has the title.
    const SearchItem* find(const QList<SearchItem>& items, const QString& title)
    {
        for (const SearchItem& item : items)
            if (item.title == title)
                return &item;
        return nullptr;
    }

    // Declared first and so destroyed last, after the index and the indexer that use the folder.
    QTemporaryDir m_dir;
    std::unique_ptr<kelvast::platform::SearchIndex> index;
    std::unique_ptr<SpotlightIndexer> indexer;
    std::unique_ptr<QObject> model;
    SpotlightContext context;
    bool writes = true;
};

} // namespace detail_spotlightindexertest

using namespace detail_spotlightindexertest;

// Items come in a fixed order: adventures, assignments, collections with a rule, then folders. The
// checks rely on these positions.
TEST_F(SpotlightIndexerTest, ItemsCarryTheTextsOfTheirKind)
{
    using F = kelvast::tasks::AssignmentFormat;
    using S = kelvast::tasks::AssignmentStatus;
    const QDateTime due(QDate(2026, 10, 2), QTime(12, 0), Qt::UTC);
    context.entries = {spotlightAssignment(QStringLiteral("Reel Alpen"), F::reel, S::inProgress, due),
                       spotlightAssignment(QStringLiteral("Ohne Termin"), F::youtube, S::idea),
                       spotlightAssignment(QStringLiteral("Alt"), F::photo, S::posted, std::nullopt, true)};
    kelvast::SmartCollection rule;
    rule.id = QUuid::createUuid();
    rule.name = QStringLiteral("Sterne");
    context.collections = {rule};
    context.folders = {kelvast::LogicalFolder(QUuid::createUuid(), QStringLiteral("Auswahl"), std::nullopt,
                                              std::nullopt,
                                              {*kelvast::RelativePath::make(QStringLiteral("2026/Alpen/IMG_0.JPG"))})};
    const QList<SearchItem> items = indexer->items();
    // Two trips, two of the three assignments, one rule and one folder make six. The archived
    // assignment is the one missing, which the search for its title confirms further down.
    ASSERT_EQ(items.size(), 6);

    const SearchItem& alpen = items[0];
    EXPECT_EQ(alpen.identifier, QStringLiteral("trip:2026/Alpen"));
    EXPECT_EQ(alpen.domain, QStringLiteral("abenteuer"));
    EXPECT_EQ(alpen.displayName, QStringLiteral("Alpen"));
    EXPECT_EQ(alpen.contentDescription, QStringLiteral("Abenteuer · Eine Datei · 2026"));
    // The word "Abenteuer" is expected twice, so repeated keywords are not merged. The stage name
    // follows, then the three fixed words that each adventure ends with.
    EXPECT_EQ(alpen.keywords,
              (QStringList{QStringLiteral("Abenteuer"), QStringLiteral("Abenteuer"), QStringLiteral("EOS R5"),
                           QStringLiteral("Morvane"), QStringLiteral("Marketing"), QStringLiteral("Kelvast")}));
    EXPECT_EQ(alpen.thumbnail, QStringLiteral("/bib/2026/Alpen/IMG_0.JPG"));
    // No year: two parts; German digit grouping.
    EXPECT_EQ(items[1].contentDescription, QStringLiteral("Shooting · 1.234 Dateien"));

    EXPECT_EQ(items[2].domain, QStringLiteral("auftraege"));
    // The date is worded in the context's time zone, here UTC, and follows only when there is one:
    // the assignment after this ends with its status.
    EXPECT_EQ(items[2].contentDescription,
              QStringLiteral("Auftrag · Reel · In Arbeit · bis ")
                  + kelvast::GermanFormat::weekdayDayMonth(due, QTimeZone::utc()));
    EXPECT_TRUE(items[2].identifier.startsWith(QStringLiteral("auftrag:")));
    EXPECT_EQ(items[3].contentDescription, QStringLiteral("Auftrag · YouTube-Video · Idee"));
    EXPECT_EQ(items[3].keywords.mid(0, 3),
              (QStringList{QStringLiteral("Auftrag"), QStringLiteral("YouTube-Video"), QStringLiteral("Idee")}));
    EXPECT_EQ(find(items, QStringLiteral("Alt")), nullptr);
    EXPECT_FALSE(items[3].thumbnail);

    // The id is written in upper case and without braces. The text has to stay the same from pass
    // to pass, since it is what identifies the item.
    EXPECT_EQ(items[4].identifier, QStringLiteral("sammlung:") + rule.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(items[4].contentDescription, QStringLiteral("Sammlung mit Regel"));
    EXPECT_EQ(items[5].domain, QStringLiteral("ordner"));
    EXPECT_EQ(items[5].contentDescription, QStringLiteral("Sammlung · 1 Verweise"));
    EXPECT_EQ(items[5].contentType, QStringLiteral("folder"));
    EXPECT_EQ(items[5].keywords.mid(0, 2), (QStringList{QStringLiteral("Sammlung"), QStringLiteral("Ordner")}));

    // Without a library folder no picture.
    context.libraryFolder.reset();
    EXPECT_FALSE(indexer->items().first().thumbnail);
}

// Separates passes from writes: every change leads to a pass when asked, but the file is written
// again only for some of them.
TEST_F(SpotlightIndexerTest, AKeywordOnlyChangeWritesNothingAndTheFileReadsBack)
{
    pass();
    // The first pass has to write, as there is no earlier state that could match.
    EXPECT_EQ(indexer->writes(), 1);
    ASSERT_TRUE(QFile::exists(index->path()));
    const QList<SearchItem> written = index->items();
    EXPECT_EQ(written.size(), 2);

    // A new stage name changes the keywords only.
    context.trips[0] = spotlightTrip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), 2026,
                                     kelvast::TripKind::adventure, 1, QStringLiteral("GoPro"));
    pass();
    // The pass ran, since pass() waits for it, yet the number of writes stands still. The stored
    // items must be the same as before as well.
    EXPECT_EQ(indexer->writes(), 1);
    EXPECT_EQ(index->items(), written);

    // A new title writes.
    context.trips[1].title = QStringLiteral("Hafen");
    pass();
    EXPECT_EQ(indexer->writes(), 2);
    // A second index on the same folder starts without the first one's memory, so what it holds
    // after load() comes from the file.
    kelvast::platform::SearchIndex reread(index->folder());
    reread.load();
    EXPECT_EQ(reread.items(), index->items());
    EXPECT_EQ(reread.items().at(1).title, QStringLiteral("Hafen"));
}

TEST_F(SpotlightIndexerTest, TwoSchedulesWithinTheQuietTimeMakeOnePass)
{
    // attach() scheduled the first pass.
    EXPECT_TRUE(indexer->isWaiting());
    // The pass from attach() is already waiting, so these calls make three requests in total that
    // have to merge into one.
    indexer->schedule();
    indexer->schedule();
    EXPECT_TRUE(indexer->isWaiting());
    EXPECT_EQ(indexer->passes(), 0);
    // Ends the quiet time at once instead of waiting an hour. After that nothing may be left
    // waiting, or a second pass would follow.
    indexer->fireWaitingForTesting();
    EXPECT_FALSE(indexer->isWaiting());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return indexer->passes() == 1 && indexer->isIdle(); }, kelvast::testing::defaultWaitMs));
    EXPECT_EQ(indexer->writes(), 1);
}

TEST_F(SpotlightIndexerTest, WithoutTheModelTheDomainsAreEmptied)
{
    pass();
    ASSERT_EQ(index->items().size(), 2);
    // Destroys the object given to attach() while the callback would still deliver two trips. The
    // indexer has to notice the loss itself and report no items.
    model.reset();
    EXPECT_TRUE(indexer->items().isEmpty());
    pass();
    // Going from two items to none is a change, so it is written: the entries must leave the file
    // and not merely the memory.
    EXPECT_EQ(indexer->writes(), 2);
    EXPECT_TRUE(index->items().isEmpty());
}

TEST_F(SpotlightIndexerTest, ASecondInstanceWritesNothing)
{
    // Set before the first pass. The pass still runs and is counted, otherwise pass() would time
    // out; only the write is held back, so not even an empty file appears.
    writes = false;
    pass();
    EXPECT_EQ(indexer->writes(), 0);
    EXPECT_FALSE(QFile::exists(index->path()));
}

TEST_F(SpotlightIndexerTest, NothingIsScheduledWhereTheIndexCannotBeWritten)
{
    // A file where the cache folder should be: nobody can write there.
    const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
    // Opening for writing creates the file. Its name is then taken, and no folder "Brevlin" can be
    // made beneath it.
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    kelvast::platform::SearchIndex nowhere(blocked + QStringLiteral("/Brevlin"));
    SpotlightIndexer stopped(&nowhere);
    stopped.schedule();
    EXPECT_FALSE(stopped.isWaiting());
}

// The indexer finds an adventure's stages and cover in one pass over its
// files; what it finds must be what the library's own rules give.
TEST_F(SpotlightIndexerTest, StagesAndCoverAgreeWithTheLibrarysRules)
{
    // The stage is optional because a photo can have facts and still no stage; the third photo of
    // the mixed case is such a one.
    const auto facts = [](std::optional<QString> stage, bool edited = false) {
        kelvast::MediaFacts made;
        made.stage = std::move(stage);
        made.isEdited = edited;
        return made;
    };
    // The expected values are not part of a case. They are worked out in the loop from the
    // library's own functions, so a changed rule there needs no change to this table.
    struct Case {
        const char* what;
        kelvast::Trip trip;
        std::optional<QString> chosenCover;
    };
    QList<Case> cases;
    // Photos and videos are numbered separately from 0, so with four photos the last is IMG_3.JPG.
    // No facts are set; cases that need them add their own.
    const auto trip = [](const QString& folder, int photos, int videos) {
        kelvast::Trip made;
        made.folder = folder;
        made.title = folder;
        for (int i = 0; i < photos; ++i)
            made.photos.append(spotlightFile(folder + QStringLiteral("/IMG_%1.JPG").arg(i)));
        for (int i = 0; i < videos; ++i)
            made.videos.append(spotlightFile(folder + QStringLiteral("/MOV_%1.MP4").arg(i)));
        return made;
    };
    {
        // Counts decide the order, ties keep the first appearance; videos count too.
        kelvast::Trip mixed = trip(QStringLiteral("Gemischt"), 6, 2);
        // By photo, A7IV and GoPro come to two each and iPhone to one. The two videos lift iPhone
        // to three, so it leads although it appears last among the photos, and A7IV stays ahead of
        // GoPro because it was seen first.
        const QList<std::optional<QString>> stages{QStringLiteral("A7IV"), QStringLiteral("GoPro"),
                                                   std::nullopt,           QStringLiteral("GoPro"),
                                                   QStringLiteral("A7IV"), QStringLiteral("iPhone")};
        for (int i = 0; i < 6; ++i)
            mixed.facts.insert(mixed.photos[i].path, facts(stages[i], i == 1));
        mixed.facts.insert(mixed.videos[0].path, facts(QStringLiteral("iPhone")));
        mixed.facts.insert(mixed.videos[1].path, facts(QStringLiteral("iPhone")));
        cases.append({"stages by count, an edited photo passed over", mixed, std::nullopt});
    }
    {
        // Photos without facts: the middle of all photos.
        cases.append({"no facts", trip(QStringLiteral("Ohne"), 5, 0), std::nullopt});
    }
    {
        // With each photo edited, passing over edited ones leaves no candidate, so this checks
        // what is chosen when the preference cannot be met. The one video has no facts.
        kelvast::Trip edited = trip(QStringLiteral("Bearbeitet"), 3, 1);
        for (const kelvast::LibraryFile& photo : edited.photos)
            edited.facts.insert(photo.path, facts(QStringLiteral("Drohne"), true));
        cases.append({"every photo edited", edited, std::nullopt});
    }
    cases.append({"videos only", trip(QStringLiteral("Filme"), 0, 3), std::nullopt});
    cases.append({"empty", trip(QStringLiteral("Leer"), 0, 0), std::nullopt});
    // The chosen cover is a video although the trip has photos, so a choice by hand is not tied to
    // the photos.
    cases.append({"a cover chosen by hand", trip(QStringLiteral("Hand"), 4, 2), QStringLiteral("Hand/MOV_1.MP4")});
    // The trip ends at IMG_3.JPG, so the chosen IMG_9.JPG matches no file and the two sides must
    // agree on what to show instead.
    cases.append({"a chosen cover that is gone", trip(QStringLiteral("Weg"), 4, 0), QStringLiteral("Weg/IMG_9.JPG")});

    for (const Case& c : cases) {
        // A fresh context for each case, so that a cover chosen in one does not carry over. The
        // static form of items() needs neither the fixture's indexer nor a pass.
        SpotlightContext one;
        one.libraryFolder = QStringLiteral("/bib");
        one.trips = {c.trip};
        if (c.chosenCover)
            one.arrangement.covers.insert(c.trip.folder, *c.chosenCover);
        const QList<SearchItem> items = SpotlightIndexer::items(one);
        ASSERT_EQ(items.size(), 1) << c.what;

        QStringList keywords{QStringLiteral("Abenteuer"), QStringLiteral("Abenteuer")};
        // Takes the stages in the order the library gives them, so the comparison fails on a wrong
        // order as well as on a missing name.
        for (const kelvast::Trip::Count& stage : c.trip.stages())
            keywords.append(stage.name);
        keywords.append(SpotlightIndexer::fixedKeywords());
        EXPECT_EQ(items[0].keywords, keywords) << c.what;

        // The arrangement has to be applied first, because the cover chosen by hand lives there
        // and not in the trip. A trip without files may have no cover, and then the item must have
        // no thumbnail either.
        const std::optional<kelvast::LibraryFile> cover = one.arrangement.apply(one.trips).cover(c.trip);
        EXPECT_EQ(items[0].thumbnail, cover ? SpotlightIndexer::thumbnailURL(one.libraryFolder, *cover) : std::nullopt)
            << c.what;
    }
    // The case with stages really orders them: two GoPro, two A7IV, three iPhone.
    EXPECT_EQ(cases[0].trip.stages().first().name, QStringLiteral("iPhone"));
}

} // namespace quorvel::testing
