/*
 * Exercises how records stored in the settings are read back when they are absent, damaged or of
 * the wrong type, how foreign keys are sorted out, and how the start reports a settings file it
 * could not load. The tests put raw values into the fixture's defaults, decode them at a chosen
 * time so that the name of the copy is predictable, then look at the copies and the notices.
 * Notices are shared by the whole process and may arrive through the event loop, so tests wait
 * before expecting one and pump events before expecting none.
 */
#include "Quorvel/SupportFile/DefaultsRecords.h"
#include "Quorvel/AppBoot/AppBoot.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CardRoad/CardReleaseStore.h"
#include "Quorvel/tests/AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace quorvel::testing {

class DefaultsRecordsTest : public AppCoreTest {
protected:
    // An empty result stands for both an absent and a damaged record, so callers tell the two
    // apart by the copies and notices left behind.
    std::optional<CardReleaseBook> readBook(const QDateTime& now)
    {
        return decodeDefaultsJSON<CardReleaseBook>(QStringLiteral("cardReleases"), defaults(),
                                                   &CardReleaseBook::decoded, now);
    }
    // Matches the marker in any key, not just those of one record, so the counts also cover tests
    // that damage several records.
    QStringList setAsideKeys() const
    {
        QStringList keys;
        for (const QString& key : m_defaults->keys()) {
            if (key.contains(QStringLiteral(".defekt-")))
                keys.append(key);
        }
        return keys;
    }
};

TEST_F(DefaultsRecordsTest, MissingKeyOrTextValueIsQuietlyAbsent)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    EXPECT_FALSE(readBook(now));
    // The text would decode as an empty book if it were stored as data; stored as a string it
    // counts as absent, not damaged.
    defaults().setString(QStringLiteral("cardReleases"), QStringLiteral("{\"releases\":{}}"));
    EXPECT_FALSE(readBook(now));
    // Lets a queued notice arrive first; otherwise the check for none could pass too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(setAsideKeys().isEmpty());
    EXPECT_TRUE(AppNotices::shared().messages().isEmpty());
}

TEST_F(DefaultsRecordsTest, EmptyObjectIsDamagedKeptAsideAndReportedOnce)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    defaults().setData(QStringLiteral("cardReleases"), "{}");
    EXPECT_FALSE(readBook(now));
    // The suffix is the time passed in, as seconds since the epoch.
    EXPECT_EQ(setAsideKeys(), QStringList{"cardReleases.defekt-1700000000"});
    EXPECT_EQ(defaults().data(QStringLiteral("cardReleases.defekt-1700000000")), QByteArray("{}"));
    EXPECT_EQ(defaults().data(QStringLiteral("cardReleases")), QByteArray("{}")); // left in place
    ASSERT_TRUE(waitFor([] { return !AppNotices::shared().messages().isEmpty(); }));
    EXPECT_EQ(AppNotices::shared().messages(),
              QStringList{QStringLiteral("Die Einstellung „cardReleases“ ließ sich nicht lesen. Die alte Fassung ist "
                                         "als „cardReleases.defekt-1700000000“ aufgehoben.")});

    // The next start finds the same damaged bytes: no further copy, no new notice.
    AppNotices::shared().clearForTesting();
    // A second copy would be named cardReleases.defekt-1700003600, so a count of one shows that a
    // later time alone does not cause another.
    EXPECT_FALSE(readBook(now.addSecs(3600)));
    QCoreApplication::processEvents();
    EXPECT_EQ(setAsideKeys().size(), 1);
    EXPECT_TRUE(AppNotices::shared().messages().isEmpty());

    // Other damaged bytes are kept as well.
    defaults().setData(QStringLiteral("cardReleases"), "[1]");
    EXPECT_FALSE(readBook(now.addSecs(7200)));
    EXPECT_EQ(setAsideKeys().size(), 2);
}

TEST_F(DefaultsRecordsTest, TwoDamagedRecordsGiveTwoCopiesAndTwoNotices)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'500);
    // Parsing throws on malformed input, which is the failure wanted here. The calls below name no
    // record type, so it has to come from this std::function's signature.
    const std::function<nlohmann::json(const QByteArray&)> strict = [](const QByteArray& bytes) {
        return nlohmann::json::parse(bytes.toStdString());
    };
    defaults().setData(QStringLiteral("cloudRouting"), "nicht json");
    defaults().setData(QStringLiteral("teamAccounts"), "[");
    // Both reads use the same time, so only the record name keeps the two copies apart.
    EXPECT_FALSE(decodeDefaultsJSON(QStringLiteral("cloudRouting"), defaults(), strict, now));
    EXPECT_FALSE(decodeDefaultsJSON(QStringLiteral("teamAccounts"), defaults(), strict, now));
    EXPECT_EQ(setAsideKeys().size(), 2);
    EXPECT_TRUE(waitFor([] { return AppNotices::shared().messages().size() == 2; }));
}

TEST_F(DefaultsRecordsTest, BookWithEmptyReleasesReadsAsEmptyWithoutNotice)
{
    defaults().setData(QStringLiteral("cardReleases"), "{\"releases\":{}}");
    // An empty optional never equals a book, so this also proves that a value came back.
    EXPECT_EQ(readBook(QDateTime::currentDateTimeUtc()), CardReleaseBook{});
    QCoreApplication::processEvents();
    EXPECT_TRUE(AppNotices::shared().messages().isEmpty());
    EXPECT_TRUE(setAsideKeys().isEmpty());
}

TEST_F(DefaultsRecordsTest, BookWithAWrongTypeIsDamaged)
{
    // This is valid JSON, but "files" holds the string "3" where a number belongs, so the failure
    // comes from decoding the fields, not from parsing.
    defaults().setData(
        QStringLiteral("cardReleases"),
        R"({"releases":{"x":{"card":{"id":"x","name":"n","files":"3","bytes":1,"signature":"s"},"releasedAt":1}}})");
    EXPECT_FALSE(readBook(QDateTime::fromSecsSinceEpoch(5)));
    EXPECT_EQ(setAsideKeys(), QStringList{"cardReleases.defekt-5"});
}

class SettingsFilterTest : public AppCoreTest {};

TEST_F(SettingsFilterTest, KeepsEveryRegisteredKeyAndItsSetAsideCopies)
{
    // One key of each kind: a registered one, a set-aside copy and a foreign one. Only the last
    // may go.
    defaults().setArray(QStringLiteral("seenCards"), {QStringLiteral("A|1|2")});
    defaults().setData(QStringLiteral("cardReleases.defekt-123"), "{}");
    defaults().setString(QStringLiteral("fremderSchluessel"), QStringLiteral("weg"));
    const QString folder = tempPath(QStringLiteral("support"));
    QDir().mkpath(folder);

    // With false nothing is removed, and the single pass is not used up: the next call still
    // filters.
    EXPECT_TRUE(AppBoot::filterSettingsOnce(defaults(), false, folder).isEmpty());
    EXPECT_TRUE(defaults().contains(QStringLiteral("fremderSchluessel")));

    EXPECT_EQ(AppBoot::filterSettingsOnce(defaults(), true, folder), QStringList{"fremderSchluessel"});
    EXPECT_FALSE(defaults().contains(QStringLiteral("fremderSchluessel")));
    EXPECT_TRUE(defaults().contains(QStringLiteral("seenCards")));
    EXPECT_TRUE(defaults().contains(QStringLiteral("cardReleases.defekt-123")));
    EXPECT_EQ(defaults().boolean(QStringLiteral("einstellungenGefiltert")), true);
    // The removed value is not lost; it is written to this file in the given folder together with
    // its key.
    QFile kept(folder + QStringLiteral("/einstellungen-aussortiert.plist"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().contains("<key>fremderSchluessel</key><string>weg</string>"));
    // Once only.
    defaults().setString(QStringLiteral("nochEiner"), QStringLiteral("x"));
    EXPECT_TRUE(AppBoot::filterSettingsOnce(defaults(), true, folder).isEmpty());
}

// What became of the stored settings file at start reaches the user as one
// notice, in the words of every other stored file.
TEST_F(DefaultsRecordsTest, TheStartTellsOnceWhatBecameOfTheSettingsFile)
{
    const QString damaged = tempPath(QStringLiteral("damaged/defaults.json"));
    const QString fifo = tempPath(QStringLiteral("fifo/defaults.json"));
    QDir().mkpath(QFileInfo(damaged).absolutePath());
    QDir().mkpath(QFileInfo(fifo).absolutePath());
    {
        // The inner scope closes the file, so its bytes are on disk before a store reads them.
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{ kaputt");
    }
    // A FIFO exists at its path but is no regular file, and a plain blocking open for reading
    // would hang without a writer. Mode 0600 lets the owner read it, so permissions are not what
    // makes it unreadable.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    for (const QString& path : {damaged, fifo}) {
        SCOPED_TRACE(path.toStdString());
        AppNotices::shared().clearForTesting();
        kelvast::platform::Defaults store(path);
        // The store must be the standard one before the model is built, as the model is given no
        // store of its own.
        kelvast::platform::Defaults::setStandard(&store);
        // Two outcomes are possible: an unreadable file stays where it is and is not written,
        // while a damaged one is set aside and the settings start afresh.
        const QString expected = store.isFileUnreadable()
            ? QStringLiteral("Die Einstellungen ließen sich nicht lesen. Quorvel schreibt sie nicht, bis „") + path
                + QStringLiteral("“ wieder lesbar ist.")
            : QStringLiteral("Die Einstellungen ließen sich nicht lesen. Die alte Fassung liegt unverändert als „")
                + QFileInfo(store.setAsidePath()).fileName() + QStringLiteral("“ in „")
                + QFileInfo(store.setAsidePath()).absolutePath() + QStringLiteral("“, Quorvel fängt sie neu an.");
        // The expected text is derived from the store's own state, so these two checks pin that
        // state to the path: the FIFO is unreadable with no copy, the damaged file has a copy.
        EXPECT_EQ(store.isFileUnreadable(), path == fifo);
        EXPECT_EQ(store.setAsidePath().isEmpty(), path == fifo);
        {
            // Building the model triggers the notice. Its scope ends before the standard store is
            // switched back, so it never outlives the store it was started with.
            AppModel model;
            ASSERT_TRUE(waitFor([] { return !AppNotices::shared().messages().isEmpty(); }));
            // Gives a second notice the chance to show up before the list is compared with exactly
            // one entry.
            QCoreApplication::processEvents();
            EXPECT_EQ(AppNotices::shared().messages(), QStringList{expected});
        }
        // The local store dies at the end of this pass, so the standard pointer has to return to
        // the fixture's defaults first.
        kelvast::platform::Defaults::setStandard(m_defaults.get());
    }
}

} // namespace quorvel::testing
