/*
 * Checks how OrganizeHistoryStore loads its history on construction, records runs, signals changes
 * and treats an unreadable file. The history file lies in the support folder and is written in the
 * background, so the tests wait for pending writes before they look for it. The history passes
 * through the file from one store to the next, while the news live in the store object alone.
 */
#include "Quorvel/OrganizeStores/OrganizeHistoryStore.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "library/LibraryDocument.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace quorvel::testing {

namespace {

// A run with one finished move. original and now are place joined with path and with target, so
// the four texts have to be changed together.
kelvast::OrganizeCleanup::Outcome historyStoreRun()
{
    kelvast::OrganizeCleanup::Outcome run;
    run.date = QDateTime(QDate{2026, 3, 14}, QTime(9, 26, 53), Qt::UTC);
    kelvast::OrganizeCleanup::Done done;
    done.action.kind = kelvast::OrganizeCleanup::Action::Kind::move;
    done.action.place = QStringLiteral("/media/u/Archiv");
    done.action.path = QStringLiteral("Bibliothek/2026/Alp");
    done.action.target = QStringLiteral("Bibliothek/2026/Alpen");
    done.original = QStringLiteral("/media/u/Archiv/Bibliothek/2026/Alp");
    done.now = QStringLiteral("/media/u/Archiv/Bibliothek/2026/Alpen");
    run.done = {done};
    return run;
}

} // namespace

class OrganizeHistoryStoreTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        clearHistoryFiles();
    }
    void TearDown() override
    {
        clearHistoryFiles();
        AppCoreTest::TearDown();
    }
    // Waits first, because a pending write could bring back a file just removed. The pattern also
    // catches damaged files that were set aside, since their names begin alike; a leftover would
    // spoil the count of exactly one.
    static void clearHistoryFiles()
    {
        SupportFile::waitForWrites();
        QDir support(SupportFile::supportFolder());
        for (const QString& name : support.entryList({QStringLiteral("ordnen-verlauf*")}, QDir::Files))
            support.remove(name);
    }
};

TEST_F(OrganizeHistoryStoreTest, AFirstStartIsEmptyAndTheFirstRunCreatesTheFile)
{
    OrganizeHistoryStore store;
    EXPECT_EQ(store.history(), kelvast::OrganizeHistory{});
    EXPECT_TRUE(store.news().isEmpty());
    (void)SupportFile::waitForWrite(OrganizeHistoryStore::file());
    // Constructing a store writes nothing, and a missing file is a normal start that causes no
    // notice.
    EXPECT_FALSE(QFile::exists(OrganizeHistoryStore::file()));
    EXPECT_TRUE(AppNotices::shared().messages().isEmpty());

    const QDateTime now(QDate{2026, 3, 14}, QTime(10, 0), Qt::UTC);
    store.now = [now] { return now; };
    // Set so that the second store below can show that news are not restored.
    store.setNews({{QStringLiteral("2026/Japan"), 12, true}});
    QSignalSpy told(&store, &OrganizeHistoryStore::historyChanged);
    store.record(historyStoreRun(), 71);

    EXPECT_EQ(told.count(), 1);
    ASSERT_EQ(store.history().entries.size(), 1);
    EXPECT_EQ(store.history().entries[0].kind, kelvast::OrganizeHistory::Entry::Kind::run);
    EXPECT_EQ(store.history().entries[0].score, 71);
    // The entry takes 10:00 from the store's clock, not 09:26:53 from the run.
    EXPECT_EQ(store.history().entries[0].date, now);
    (void)SupportFile::waitForWrite(OrganizeHistoryStore::file());
    ASSERT_TRUE(QFile::exists(OrganizeHistoryStore::file()));
    // Pretty, as the organize screens' files are.
    (void)SupportFile::waitForWrite(OrganizeHistoryStore::file());
    QFile file(OrganizeHistoryStore::file());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The line break and two spaces before the key appear in indented JSON; compact output has
    // neither.
    EXPECT_TRUE(bytes.contains("\n  \"entries\""));
    EXPECT_TRUE(bytes.contains("2026-03-14T10:00:00Z"));

    // After a start the history is back and the news are gone.
    OrganizeHistoryStore again;
    EXPECT_EQ(again.history(), store.history());
    EXPECT_TRUE(again.news().isEmpty());
}

// Both setters compare with the value they hold and signal only a difference, so setting the same
// value twice counts once.
TEST_F(OrganizeHistoryStoreTest, OnlyARealChangeIsTold)
{
    OrganizeHistoryStore store;
    QSignalSpy history(&store, &OrganizeHistoryStore::historyChanged);
    QSignalSpy news(&store, &OrganizeHistoryStore::newsChanged);

    kelvast::OrganizeHistory changed = store.history();
    changed.record(64, 3, 1024, QDateTime(QDate{2026, 3, 1}, QTime(8, 0), Qt::UTC), true);
    store.setHistory(changed);
    store.setHistory(changed);
    EXPECT_EQ(history.count(), 1);
    // Only `save` writes.
    (void)SupportFile::waitForWrite(OrganizeHistoryStore::file());
    EXPECT_FALSE(QFile::exists(OrganizeHistoryStore::file()));

    const QList<kelvast::OrganizeHistory::News> found{{QStringLiteral("2026/Japan"), 12, true},
                                                      {QStringLiteral("2026/Alpen"), 3, true}};
    store.setNews(found);
    store.setNews(found);
    EXPECT_EQ(news.count(), 1);
    QList<kelvast::OrganizeHistory::News> unfit = found;
    // One flag in one item is enough to count as a change.
    unfit[1].fits = false;
    store.setNews(unfit);
    EXPECT_EQ(news.count(), 2);
    EXPECT_EQ(store.news(), unfit);
    store.setNews({});
    EXPECT_EQ(news.count(), 3);
}

TEST_F(OrganizeHistoryStoreTest, ADamagedFileIsSetAsideAndTheHistoryStartsEmpty)
{
    // Opening a file for writing does not create its folder, which may be missing at this point.
    QDir().mkpath(SupportFile::supportFolder());
    (void)SupportFile::waitForWrite(OrganizeHistoryStore::file());
    QFile damaged(OrganizeHistoryStore::file());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Cut off inside the array, so it cannot be parsed. It has to be in place before the store is
    // built, because loading happens in the constructor.
    damaged.write("{\"entries\": [");
    damaged.close();

    OrganizeHistoryStore store;
    EXPECT_EQ(store.history(), kelvast::OrganizeHistory{});
    // The notice may arrive after the constructor has returned, so the test waits for it.
    ASSERT_TRUE(waitFor([] { return AppNotices::shared().messages().size() == 1; }));
    EXPECT_TRUE(AppNotices::shared().messages()[0].startsWith(
        QStringLiteral("Der Verlauf des Ordnens ließ sich nicht lesen.")));
    EXPECT_EQ(QDir(SupportFile::supportFolder())
                  .entryList({QStringLiteral("ordnen-verlauf.defekt-*.json")}, QDir::Files)
                  .size(),
              1);
}

} // namespace quorvel::testing
