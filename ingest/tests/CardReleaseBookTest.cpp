/*
 * Checks how a card's release is recorded, looked up, labelled and stored, and how the record of
 * verified copies decides which card files still count as proved. Two comparisons carry most of
 * it: a release is matched through a signature built from the card's files, a proved copy through
 * a stamp of its file. Each test starts from a new fixture, so tests share no state, but inside a
 * test the order of updates matters, because an entry changes what the next update or lookup
 * finds. The last test uses a real file, since the full stamp takes in values that the file system
 * assigns.
 */
#include "ingest/CardReleaseBook.h"
#include "IngestTestSupport.h"
#include "core/QuickXorHash.h"

#include "ingest/CardScanner.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvast;
using ingesttest::at;
using ingesttest::item;

class CardReleaseBookTest : public ::testing::Test {
protected:
    // Must stay declared above `card`: members are initialised in the order of declaration, and
    // `card` reads this list.
    QList<CardItem> items{item(QStringLiteral("DCIM/A.ARW"), 10), item(QStringLiteral("DCIM/B.ARW"), 20)};
    CardIdentity card = CardIdentity::make(QStringLiteral("UUID-1"), QStringLiteral("Karte"), items);
    // Same id and name as `card`, but one file instead of two. Since the book is keyed by id, both
    // identities compete for one entry and are told apart by what the card holds.
    CardIdentity changed =
        CardIdentity::make(QStringLiteral("UUID-1"), QStringLiteral("Karte"), {item(QStringLiteral("DCIM/A.ARW"), 10)});
    QDateTime t1 = at("2026-03-01T10:00:00Z");
    QDateTime t2 = at("2026-03-02T10:00:00Z");
};

// The signature stands for the contents of a card: it has to stay the same however the scan orders
// the files, and change as soon as one fact about a file changes.
TEST_F(CardReleaseBookTest, IdentityAndSignature)
{
    EXPECT_EQ(card.files, 2);
    EXPECT_EQ(card.bytes, 30);
    // The hash has 160 bits, which make 20 bytes or 40 hex digits. A card without files still gets
    // a signature of full length.
    EXPECT_EQ(card.signature.size(), 40);
    const CardIdentity empty = CardIdentity::make(QStringLiteral("x"), QStringLiteral("x"), {});
    EXPECT_EQ(empty.signature, QString(40, QLatin1Char('0')));
    EXPECT_EQ(CardIdentity::make(card.id, card.name, {items.at(1), items.at(0)}).signature, card.signature);
    // A lost capture time is a changed fact too: path and size still agree, yet the card no longer
    // matches its stored signature.
    CardItem noTime = items.at(0);
    noTime.captured.reset();
    EXPECT_NE(CardIdentity::make(card.id, card.name, {noTime, items.at(1)}).signature, card.signature);
    // The line of one file: "DCIM/A.ARW\t10\t1767225600".
    const CardIdentity one = CardIdentity::make(QStringLiteral("x"), QStringLiteral("x"), {items.at(0)});
    // Pins the exact bytes that go into the hash. Another separator, field order or time unit
    // would give each card a new signature, and releases already stored would stop matching.
    EXPECT_EQ(one.signature, QuickXorHash::hash(QByteArray("DCIM/A.ARW\t10\t1767225600")).hex());
}

// The whole decision table of `update`. A release enters the card or renews its entry, a pending
// check keeps an entry whose signature still fits and drops another, and a revoke drops the entry
// in either case. A change is reported where the book really changed, so a revoke with nothing
// stored reads as unchanged.
TEST_F(CardReleaseBookTest, UpdateRule)
{
    using R = CardSafety::ReleaseCheck;
    using C = CardReleaseBook::Change::Case;
    // `stored` is the entry before the update, dated t1, and `after` the one expected afterwards;
    // an empty `after` means that the book must end up without entries.
    struct Row {
        const char* name;
        std::optional<CardIdentity> stored;
        CardIdentity given;
        R check;
        C result;
        std::optional<CardIdentity> after;
    };
    // Shares the id of `card`, so a release check that passes for an emptied card finds the old
    // entry and removes it instead of confirming it.
    const CardIdentity empty = CardIdentity::make(card.id, card.name, {});
    const QList<Row> table = {
        {"release, same signature", card, card, R::release, C::unchanged, card},
        {"release, none stored", std::nullopt, card, R::release, C::released, card},
        {"release, other signature", changed, card, R::release, C::released, card},
        {"release without files", card, empty, R::release, C::revoked, std::nullopt},
        {"release without files, none stored", std::nullopt, empty, R::release, C::unchanged, std::nullopt},
        {"pending, same signature", card, card, R::pending, C::unchanged, card},
        {"pending, none stored", std::nullopt, card, R::pending, C::unchanged, std::nullopt},
        {"pending, other signature", changed, card, R::pending, C::revoked, std::nullopt},
        {"revoke, same signature", card, card, R::revoke, C::revoked, std::nullopt},
        {"revoke, other signature", changed, card, R::revoke, C::revoked, std::nullopt},
        {"revoke, none stored", std::nullopt, card, R::revoke, C::unchanged, std::nullopt},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        CardReleaseBook book;
        // Goes straight into the map, so that the starting entry does not depend on `update`, the
        // method under test.
        if (row.stored)
            book.releases.insert(row.stored->id, CardRelease{*row.stored, t1});
        const auto change = book.update(row.given, row.check, t2);
        EXPECT_EQ(change.which, row.result);
        if (row.after) {
            ASSERT_TRUE(book.releases.contains(row.after->id));
            EXPECT_EQ(book.releases.value(row.after->id).card, *row.after);
            // Releasing an unchanged card again keeps the first date: the row "release, same
            // signature" stays at t1, while "release, other signature" moves to t2.
            const QDateTime expected = row.result == C::released ? t2 : t1;
            EXPECT_EQ(book.releases.value(row.after->id).releasedAt, expected);
            if (row.result == C::released) {
                EXPECT_EQ(change.release, (CardRelease{row.given, t2}));
            }
        } else {
            EXPECT_TRUE(book.releases.isEmpty());
        }
    }
}

TEST_F(CardReleaseBookTest, FindingRecentAndLatest)
{
    CardReleaseBook book;
    EXPECT_FALSE(book.latest());
    book.update(card, CardSafety::ReleaseCheck::release, t1);
    EXPECT_TRUE(book.release(card));
    // The id is in the book, but the contents differ. A lookup has to compare more than the id, or
    // a card filled with new pictures would still count as released.
    EXPECT_FALSE(book.release(changed));
    const CardIdentity a = CardIdentity::make(QStringLiteral("a"), QStringLiteral("A"), items);
    const CardIdentity b = CardIdentity::make(QStringLiteral("b"), QStringLiteral("B"), items);
    book.update(b, CardSafety::ReleaseCheck::release, t2);
    // Entered after b with the same time. The checks below still expect a ahead of b, so the tie
    // has a fixed order that `latest` follows as well.
    book.update(a, CardSafety::ReleaseCheck::release, t2);
    const auto recent = book.recent(t2);
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent.at(0).card.id, QStringLiteral("a"));
    EXPECT_EQ(recent.at(1).card.id, QStringLiteral("b"));
    // The limit is inclusive: the release made exactly at t1 is counted along with the two from
    // t2.
    EXPECT_EQ(book.recent(t1).size(), 3);
    EXPECT_EQ(book.latest()->card.id, QStringLiteral("a"));
}

TEST_F(CardReleaseBookTest, TimeLabel)
{
    const Calendar berlin = *Calendar::create(QStringLiteral("Europe/Berlin"));
    // Day and time are judged in the calendar's zone. In November Berlin is one hour ahead of UTC,
    // so 08:05 reads 09:05; the date is added once `now` falls on another day.
    EXPECT_EQ(CardRelease::timeLabel(at("2026-11-03T08:05:00Z"), at("2026-11-03T20:00:00Z"), berlin),
              QStringLiteral("09:05"));
    EXPECT_EQ(CardRelease::timeLabel(at("2026-11-03T08:05:00Z"), at("2026-11-05T20:00:00Z"), berlin),
              QStringLiteral("03.11., 09:05"));
    // 23:30 UTC is already the next day in Berlin.
    EXPECT_EQ(CardRelease::timeLabel(at("2026-11-03T23:30:00Z"), at("2026-11-04T10:00:00Z"), berlin),
              QStringLiteral("00:30"));
}

TEST_F(CardReleaseBookTest, StoredFormRoundTripsWith2001Dates)
{
    CardReleaseBook book;
    book.update(card, CardSafety::ReleaseCheck::release, t1);
    const Json j = book.toJson();
    // Times are stored as seconds counted from the start of 2001 in UTC, which is 978307200 in
    // Unix time. For t1 that is 1772359200 - 978307200 = 794052000.
    EXPECT_DOUBLE_EQ(j["releases"]["UUID-1"]["releasedAt"].get<double>(), double(t1.toSecsSinceEpoch()) - 978307200.0);
    EXPECT_EQ(CardReleaseBook::decoded(book.encoded()), book);
    const QByteArray written =
        R"({"releases":{"k":{"card":{"id":"k","name":"N","files":1,"bytes":5,"signature":"ab"},"releasedAt":100.5}}})";
    const CardReleaseBook read = CardReleaseBook::decoded(written);
    // Fractions survive the reading: 100.5 seconds become 978307300500 milliseconds, not a rounded
    // second.
    EXPECT_EQ(read.releases.value(QStringLiteral("k")).releasedAt.toMSecsSinceEpoch(),
              qint64((978307200.0 + 100.5) * 1000));
    // In turn: no object at the top, no releases, a card with fields left out, a card whose id
    // differs from its key, and a count given as text. Each must throw, so that no half-read
    // release enters the book.
    for (
        const QByteArray& bad :
        {QByteArray("[]"), QByteArray("{}"), QByteArray(R"({"releases":{"k":{"card":{"id":"k"},"releasedAt":1}}})"),
         QByteArray(
             R"({"releases":{"k":{"card":{"id":"other","name":"N","files":1,"bytes":5,"signature":"ab"},"releasedAt":1}}})"),
         QByteArray(
             R"({"releases":{"k":{"card":{"id":"k","name":"N","files":"1","bytes":5,"signature":"ab"},"releasedAt":1}}})")}) {
        EXPECT_THROW(CardReleaseBook::decoded(bad), DecodingError) << bad.toStdString();
    }
}

TEST_F(CardReleaseBookTest, DamagedBookIsSetAsideAndNeverReleases)
{
    QTemporaryDir dir;
    platform::Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    const QDateTime now = at("2026-03-01T10:00:00Z");
    EXPECT_EQ(CardReleaseBook::load(defaults, now), CardReleaseBook{});

    CardReleaseBook good;
    good.update(card, CardSafety::ReleaseCheck::release, t1);
    good.store(defaults);
    EXPECT_EQ(CardReleaseBook::load(defaults, now), good);

    // A damaged book that would otherwise free this very card.
    QByteArray damaged = good.encoded();
    // Cuts off the closing brackets, so the text is no longer complete JSON although the card's
    // data is still readable in it. The second value is not even a byte array.
    damaged.chop(3);
    for (const QVariant& stored : {QVariant(damaged), QVariant(QStringLiteral("kaputt"))}) {
        defaults.setValue(QStringLiteral("cardReleases"), stored);
        const CardReleaseBook loaded = CardReleaseBook::load(defaults, now);
        EXPECT_TRUE(loaded.releases.isEmpty());
        EXPECT_FALSE(loaded.release(card));
        EXPECT_EQ(defaults.value(QStringLiteral("cardReleases")), stored); // kept until the book changes
        const QString aside = QStringLiteral("cardReleases.defekt-") + QString::number(now.toSecsSinceEpoch());
        ASSERT_TRUE(defaults.contains(aside));
        EXPECT_EQ(defaults.value(aside), stored);
        // A second start finds the same damage: no second copy.
        EXPECT_TRUE(CardReleaseBook::load(defaults, now.addSecs(60)).releases.isEmpty());
        EXPECT_FALSE(
            defaults.contains(QStringLiteral("cardReleases.defekt-") + QString::number(now.toSecsSinceEpoch() + 60)));
        // Both rounds use the same `now` and so the same key. Left in place, the first copy would
        // satisfy the `contains` check of the second round.
        defaults.remove(aside);
    }
}

TEST_F(CardReleaseBookTest, VerifiedCopies)
{
    // Size and capture time in whole seconds, with a dash where no time is known. These hand-made
    // items have no change time or inode, so the stamp ends there.
    EXPECT_EQ(VerifiedCardCopies::stamp(items.at(0)), QStringLiteral("10|1767225600"));
    CardItem noTime = items.at(0);
    noTime.captured.reset();
    EXPECT_EQ(VerifiedCardCopies::stamp(noTime), QStringLiteral("10|-"));
    const VerifiedCardCopies record = VerifiedCardCopies().recording(items);
    EXPECT_EQ(record.contentChecks(items).size(), 2);
    EXPECT_EQ(record.contentChecks(items).value(items.at(0).path), CardSafety::ContentCheck::identical);
    QList<CardItem> grown = items;
    // The stamp turns from "20|1767225600" into "21|1767225600". The copy no longer counts as
    // proved, and `keeping` drops its entry while the untouched file keeps its own.
    grown[1].size = 21;
    EXPECT_EQ(record.contentChecks(grown).size(), 1);
    EXPECT_FALSE(record.contentChecks(grown).contains(grown.at(1).path));
    EXPECT_EQ(record.keeping(grown).entries.size(), 1);
    EXPECT_EQ(VerifiedCardCopies::fromJson(record.toJson()), record);
}

// A card file rewritten after its copy was proved, with its size and
// modification time put back, is no longer the file the record vouches
// for; nor is any file from a record written before stamps carried the
// change time and inode.
TEST_F(CardReleaseBookTest, ARewrittenFileOrAnOldStampIsCheckedAgain)
{
    // Hides the fixture's `card`: in this test the name means a real folder that the scanner
    // reads.
    QTemporaryDir card;
    ASSERT_TRUE(QDir().mkpath(card.filePath(QStringLiteral("DCIM/100TEST"))));
    const QString file = card.filePath(QStringLiteral("DCIM/100TEST/IMG_0001.JPG"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'a'));
    }
    const std::optional<CameraCard> first = CardScanner::scan(card.path());
    ASSERT_TRUE(first);
    ASSERT_EQ(first->items.size(), 1);
    const CardItem& scanned = first->items.at(0);
    // Both values are dereferenced below, and without them the stamp would have its short form,
    // which cannot show the rewrite.
    ASSERT_TRUE(scanned.inode && scanned.changed);
    EXPECT_EQ(VerifiedCardCopies::stamp(scanned),
              QStringLiteral("4096|%1|%2.%3|%4")
                  .arg(scanned.captured->toSecsSinceEpoch())
                  .arg(scanned.changed->first)
                  .arg(scanned.changed->second, 9, 10, QLatin1Char('0'))
                  .arg(*scanned.inode));
    const VerifiedCardCopies record = VerifiedCardCopies().recording(first->items);
    EXPECT_EQ(record.contentChecks(first->items).value(scanned.path), CardSafety::ContentCheck::identical);

    // The older stamp of the same file: size and whole seconds only.
    VerifiedCardCopies older;
    older.entries.insert(scanned.path.string(),
                         QStringLiteral("4096|") + QString::number(scanned.captured->toSecsSinceEpoch()));
    EXPECT_TRUE(older.contentChecks(first->items).isEmpty());
    EXPECT_TRUE(VerifiedCardCopies::fromJson(older.toJson()).keeping(first->items).entries.isEmpty());

    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    ::usleep(20000); // the change time moves on coarse clocks too
    // Opened without O_TRUNC and written in place, so size and inode stay as they were and one
    // byte of 4096 differs.
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "b", 1, 100), 1);
    // Puts the modification time back. The system sets the change time itself and offers no way to
    // restore it here, so this is the one part of the stamp that still gives the rewrite away.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
    const std::optional<CameraCard> again = CardScanner::scan(card.path());
    ASSERT_TRUE(again);
    ASSERT_EQ(again->items.size(), 1);
    EXPECT_EQ(again->items.at(0).size, scanned.size);
    EXPECT_EQ(again->items.at(0).captured, scanned.captured);
    EXPECT_TRUE(record.contentChecks(again->items).isEmpty());
    EXPECT_TRUE(record.keeping(again->items).entries.isEmpty());
}
