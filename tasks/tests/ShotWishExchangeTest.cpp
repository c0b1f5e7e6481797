/*
 * Exercises the exchange of open wishes and ticks between a library folder and other devices,
 * partly on values in memory and partly on real files in a temporary library. Outward, sources
 * become a sheet, which is written to disk only when its wishes differ from what is readable
 * there. Inward, inbox files become entries, and marksToApply folds the entries not yet applied
 * into one set of ticks plus the entry ids to remember. The hostile cases (FIFOs, links, oversized
 * or malformed JSON) check that a bad file is passed over without blocking the read or hiding its
 * neighbours. One test compares the inbox parser with a second reading built here from
 * InboxFile::decode.
 */
#include "tasks/ShotWishExchange.h"

#include "TasksTestSupport.h"

#include "files/InboxNames.h"
#include "files/RatingInbox.h"
#include "files/SafeReader.h"

#include "core/QuickXorHash.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

namespace kelvast::tasks::detail_shotwish_test {

using namespace ShotWishExchange;
using testing::utc;
using testing::uuid;

// The ids sort A, B, C. The sheet test expects B before A, so an ordering by id cannot pass it by
// accident.
const char* const wishA = "11111111-1111-1111-1111-111111111111";
const char* const wishB = "22222222-2222-2222-2222-222222222222";
const char* const wishC = "33333333-3333-3333-3333-333333333333";

// The requester is the same for every wish, so wishes built here differ only in id, text and
// creation time until a test sets more.
ShotRequest wishRequest(const char* id, const char* text, const QDateTime& created)
{
    return ShotRequest(uuid(id), QString::fromUtf8(text), QStringLiteral("lena@x.de"), created);
}

// GoogleTest builds a new fixture for each test, so each one starts with its own temporary
// directory, which QTemporaryDir deletes when the fixture is destroyed.
struct ShotWishFiles : ::testing::Test {
    QTemporaryDir dir;
    QString library;
    QString sheetFile;
    QString inbox;

    void SetUp() override
    {
        library = dir.filePath(QStringLiteral("Bibliothek"));
        // Only the library folder itself is made. The inbox stays absent, which the tests for a
        // missing folder and for refused names depend on. A fatal failure here keeps the test body
        // from running.
        ASSERT_TRUE(QDir().mkpath(library));
        sheetFile = library + QLatin1Char('/') + QString::fromLatin1(sheetPath);
        inbox = library + QLatin1Char('/') + QString::fromLatin1(inboxFolder);
    }
    // The ASSERT macros return from the function they stand in, so this must return void. A
    // failure in here ends only this helper: the calling test is marked failed but carries on.
    static void put(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    void putInbox(const QString& name, const QByteArray& bytes) const { put(inbox + QLatin1Char('/') + name, bytes); }
    // A file that can't be opened gives an empty array, the same as an empty file, so use
    // QFileInfo::exists where absence itself is the point.
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST(ShotWishSheet, HoldsTheOpenWishesByCreationThenText)
{
    const QDateTime t = utc(2026, 3, 1, 9);
    // Created a minute before the others, this wish would come first in the sheet if fulfilled
    // wishes were not left out.
    ShotRequest done = wishRequest(wishC, "Erledigt", t.addSecs(-60));
    done.fulfill({}, QStringLiteral("kai@x.de"), t);
    // Wishes A and B share the creation time t, so the text decides: "Almwiese" goes before
    // "Zirbe", although A comes first in the input.
    ShotRequest placed = wishRequest(wishA, "Zirbe", t);
    placed.place = QStringLiteral("Hütte");
    placed.adventureID = QStringLiteral("2026/Alpen");
    const QList<Source> sources = {
        Source(placed, std::nullopt),
        Source(wishRequest(wishB, "Almwiese", t), QStringLiteral("Alpenverein"), {QStringLiteral("Kai")}),
        Source(done, std::nullopt),
    };
    const Sheet s = sheet(sources, utc(2026, 3, 2));
    EXPECT_EQ(s.version, 1);
    EXPECT_EQ(s.writtenAt, utc(2026, 3, 2));
    ASSERT_EQ(s.wishes.size(), 2);
    // Positional initialisation: the two nullopt values are the place and the adventure id, and
    // the list at the end names who is waiting. Reordering the members of Wish would break this.
    const Wish expectedFirst{
        uuid(wishB), QStringLiteral("Almwiese"),    std::nullopt,           std::nullopt, QStringLiteral("lena@x.de"),
        t,           QStringLiteral("Alpenverein"), {QStringLiteral("Kai")}};
    EXPECT_EQ(s.wishes[0], expectedFirst);
    EXPECT_EQ(s.wishes[1].id, uuid(wishA));
    EXPECT_EQ(s.wishes[1].place, QStringLiteral("Hütte"));
    EXPECT_EQ(s.wishes[1].adventureID, QStringLiteral("2026/Alpen"));
    EXPECT_EQ(s.wishes[1].project, std::nullopt);

    // The ticked ids split the sheet in two: open keeps the wishes not in the set, checked those
    // in it.
    const QSet<QUuid> ticked = {uuid(wishA)};
    EXPECT_EQ(open(s, ticked), QList<Wish>{s.wishes[0]});
    EXPECT_EQ(checked(s, ticked), QList<Wish>{s.wishes[1]});
    EXPECT_NE(qHash(s.wishes[0]), qHash(s.wishes[1]));
}

TEST_F(ShotWishFiles, WritesTheSheetOnceAndKeepsItsFirstDateWhileTheWishesStay)
{
    // No open wishes: written once, then left alone.
    EXPECT_TRUE(writeSheet(sheet({}, utc(2026, 3, 1)), library));
    EXPECT_EQ(contents(sheetFile),
              QByteArray("{\n  \"version\": 1,\n  \"wishes\": [],\n"
                         "  \"writtenAt\": \"2026-03-01T09:00:00Z\"\n}"));
    // Only writtenAt differs from the sheet on disk, and that alone must not cause a write.
    // Otherwise the file would change on every run.
    EXPECT_FALSE(writeSheet(sheet({}, utc(2026, 3, 2)), library));

    // A wish created with a fraction of a second is the same wish once written.
    ShotRequest r = wishRequest(wishA, "Grat", utc(2026, 3, 1, 8, 15, 30, 125));
    const QList<Source> sources = {Source(r, std::nullopt)};
    EXPECT_TRUE(writeSheet(sheet(sources, utc(2026, 3, 3, 9, 0, 0, 500)), library));
    const QByteArray first = contents(sheetFile);
    EXPECT_EQ(first,
              QByteArray("{\n  \"version\": 1,\n  \"wishes\": [\n    {\n"
                         "      \"created\": \"2026-03-01T08:15:30Z\",\n"
                         "      \"id\": \"11111111-1111-1111-1111-111111111111\",\n"
                         "      \"requestedBy\": \"lena@x.de\",\n      \"text\": \"Grat\",\n"
                         "      \"waiting\": []\n    }\n  ],\n"
                         "  \"writtenAt\": \"2026-03-03T09:00:00Z\"\n}"));
    EXPECT_FALSE(writeSheet(sheet(sources, utc(2026, 3, 4)), library));
    EXPECT_EQ(contents(sheetFile), first);
    // The date is still that of the first write, with its half second dropped, and not the later
    // one passed to the call that wrote nothing.
    EXPECT_EQ(readSheet(library)->writtenAt, utc(2026, 3, 3));

    // Any change of a wish writes.
    r.place = QStringLiteral("Gipfel");
    EXPECT_TRUE(writeSheet(sheet({Source(r, std::nullopt)}, utc(2026, 3, 5)), library));
    EXPECT_TRUE(contents(sheetFile).contains("\"place\": \"Gipfel\""));
    // Same writtenAt and same wish as the call before, so the project name alone brings about this
    // write.
    EXPECT_TRUE(writeSheet(sheet({Source(r, QStringLiteral("Projekt"))}, utc(2026, 3, 5)), library));
    EXPECT_TRUE(contents(sheetFile).contains("\"project\": \"Projekt\""));
    const std::optional<Sheet> read = readSheet(library);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->wishes.size(), 1);
    EXPECT_EQ(read->wishes[0].place, QStringLiteral("Gipfel"));
}

TEST_F(ShotWishFiles, AForeignOrBrokenSheetIsReplacedAndReadsAsNone)
{
    // The variants below are made by replacing text in the encoded bytes. If the layout of encode
    // changes, a replace may find nothing and leave a valid sheet, and its case then fails on the
    // expected result.
    const Sheet ours = sheet({Source(wishRequest(wishA, "Grat", utc(2026, 3, 1)), std::nullopt)}, utc(2026, 3, 2));
    QByteArray otherVersion = ours.encode();
    otherVersion.replace("\"version\": 1", "\"version\": 2");
    QByteArray fraction = ours.encode();
    // The same instant, but written with a fraction. The form of the date is refused, not its
    // value.
    fraction.replace("2026-03-02T09:00:00Z", "2026-03-02T09:00:00.000Z");
    QByteArray noWaiting = ours.encode();
    // The comma before the key goes with it, so the JSON stays valid and only the missing list can
    // be the reason for refusal.
    noWaiting.replace(",\n      \"waiting\": []", "");
    QByteArray offset = ours.encode();
    // 11:00 at +02:00 is 09:00 UTC, the same creation time, so this sheet reads as equal to ours
    // although its bytes differ.
    offset.replace("2026-03-01T09:00:00Z", "2026-03-01T11:00:00+02:00");
    const struct {
        const char* name;
        QByteArray bytes;
        // Whether readSheet accepts the bytes. The expected return of writeSheet is its opposite,
        // since a sheet that reads here holds the same wishes as ours.
        bool reads;
    } cases[] = {
        {"version 2", otherVersion, false},
        {"bad JSON", "{\"version\": 1, ", false},
        {"a date with a fraction", fraction, false},
        {"a wish without its waiting list", noWaiting, false},
        {"no object", "[]", false},
        {"a date with an offset", offset, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(sheetFile, c.bytes);
        EXPECT_EQ(readSheet(library).has_value(), c.reads);
        if (c.reads) {
            EXPECT_EQ(readSheet(library)->wishes, ours.wishes);
        }
        EXPECT_EQ(writeSheet(ours, library), !c.reads);
        // A foreign file is replaced; an equal sheet in another form stays.
        EXPECT_EQ(contents(sheetFile), c.reads ? c.bytes : ours.encode());
        // put truncates by itself, so the next case doesn't need this. After the last case it
        // leaves no sheet at all, which is what the check after the loop reads.
        QFile::remove(sheetFile);
    }
    EXPECT_EQ(readSheet(library), std::nullopt);
}

TEST_F(ShotWishFiles, ASheetOverTheCapOrNotAFileIsNoSheet)
{
    const Sheet ours = sheet({}, utc(2026, 3, 2));
    QByteArray big = ours.encode();
    // Pads to exactly maxSheetBytes + 1. Trailing spaces are valid JSON whitespace, so the size is
    // the only ground for refusal.
    big.append(QByteArray(maxSheetBytes - big.size() + 1, ' '));
    put(sheetFile, big);
    EXPECT_EQ(readSheet(library), std::nullopt);
    // The oversized file starts with the very bytes of ours, yet it is rewritten, because a sheet
    // that reads as none counts as different.
    EXPECT_TRUE(writeSheet(ours, library));
    EXPECT_EQ(readSheet(library), ours);

    // mkfifo fails if the path already exists, so the sheet has to go first.
    QFile::remove(sheetFile);
    ASSERT_EQ(::mkfifo(QFile::encodeName(sheetFile).constData(), 0600), 0);
    // An ordinary blocking open of a FIFO for reading waits until a writer appears, and there is
    // none here. A regression would therefore hang, so the read runs through the helper that
    // reports blocking.
    const auto fifoRead = kelvast::testing::readWithoutWaiting({sheetFile}, [&] { return readSheet(library); });
    EXPECT_FALSE(fifoRead.blocked) << "the read waited on the FIFO";
    EXPECT_EQ(fifoRead.result, std::nullopt);
    // The FIFO must be replaced by a regular file; writing into it would leave nothing for the
    // next readSheet to return.
    EXPECT_TRUE(writeSheet(ours, library));
    EXPECT_EQ(readSheet(library), ours);
}

TEST(ShotWishInbox, NamesFilesByDeviceAndTimeLikeTheRatingsInbox)
{
    const QDateTime at = utc(2026, 3, 1, 9, 30);
    // Each refused character becomes its own hyphen, with no merging, and one more hyphen
    // separates the time. In "Studio iPhone (2)" the space and the opening bracket give two
    // hyphens, the closing bracket and the separator two more. Letters beyond ASCII, the combining
    // accent and "½" stay, and the two spellings of "Café" are not normalised to one. An empty
    // device leaves just the separator in front.
    const struct {
        QString device;
        QString expected;
    } cases[] = {
        {QStringLiteral("Studio iPhone"), QStringLiteral("Studio-iPhone-20260301T093000Z.json")},
        {QStringLiteral("Studio iPhone (2)"), QStringLiteral("Studio-iPhone--2--20260301T093000Z.json")},
        {QString(), QStringLiteral("-20260301T093000Z.json")},
        {QStringLiteral("Café"), QStringLiteral("Café-20260301T093000Z.json")},
        {QStringLiteral("Cafe\u0301"), QStringLiteral("Cafe\u0301-20260301T093000Z.json")},
        {QStringLiteral("写真 電話"), QStringLiteral("写真-電話-20260301T093000Z.json")},
        {QStringLiteral("Lena's ½"), QStringLiteral("Lena-s-½-20260301T093000Z.json")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device.toStdString());
        EXPECT_EQ(inboxName(c.device, at), c.expected);
        // Both inboxes must give the same name for the same device and time, so a change to one
        // naming rule needs the other to follow.
        EXPECT_EQ(RatingInbox::fileName(c.device, at), c.expected);
    }
    // Another time zone is written in UTC.
    EXPECT_EQ(inboxName(QStringLiteral("A"), QDateTime(QDate(2026, 3, 1), QTime(10, 30, 0, 900), QTimeZone(3600))),
              QStringLiteral("A-20260301T093000Z.json"));
}

TEST_F(ShotWishFiles, WritesInboxFilesOnlyUnderAllowedNames)
{
    // Refused are a bare extension, a path separator, a leading dot, an extension in capitals, a
    // missing extension and an empty name.
    for (const char* bad : {".json", "a/b.json", ".a.json", "a.JSON", "a", ""}) {
        SCOPED_TRACE(bad);
        try {
            writeInbox({{uuid(wishA), utc(2026, 3, 1)}}, QString::fromUtf8(bad), library);
            ADD_FAILURE() << "written";
        } catch (const InvalidName& e) {
            EXPECT_EQ(e.name, QString::fromUtf8(bad));
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(bad)));
        }
    }
    // The name is checked before anything is created, so six refused writes leave not even the
    // parent folder behind.
    EXPECT_FALSE(QFileInfo::exists(library + QStringLiteral("/.kelvast")));

    // The ids are passed in lower case and with b first. The file holds them in upper case and
    // sorted, and the 250 ms of the second tick are dropped.
    writeInbox({{uuid("bbbbbbbb-1111-1111-1111-111111111111"), utc(2026, 3, 1)},
                {uuid("aaaaaaaa-1111-1111-1111-111111111111"), utc(2026, 3, 2, 10, 0, 0, 250)}},
               QStringLiteral("a.json"), library);
    EXPECT_EQ(contents(inbox + QStringLiteral("/a.json")),
              QByteArray("{\n  \"fulfilled\": {\n"
                         "    \"AAAAAAAA-1111-1111-1111-111111111111\": \"2026-03-02T10:00:00Z\",\n"
                         "    \"BBBBBBBB-1111-1111-1111-111111111111\": \"2026-03-01T09:00:00Z\"\n"
                         "  },\n  \"version\": 1\n}"));
    // The same name again replaces the file.
    writeInbox({}, QStringLiteral("a.json"), library);
    const QList<InboxEntry> entries = inboxEntries(library);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].fulfilled.isEmpty());
}

TEST_F(ShotWishFiles, ReadsTheInboxFilesThatAreVersionOneJsonInNameOrder)
{
    EXPECT_TRUE(inboxEntries(library).isEmpty()); // no folder

    const QByteArray good = R"({"fulfilled": {"22222222-2222-2222-2222-222222222222": "2026-03-01T10:00:00+01:00"},
                                "version": 1})";
    putInbox(QStringLiteral("b.json"), good);
    // A key that is no id is skipped and the unknown top-level key "neu" is ignored. Neither costs
    // the file its valid tick.
    putInbox(QStringLiteral("a.json"),
             R"({"fulfilled": {"11111111-1111-1111-1111-111111111111": "2026-03-01T09:00:00Z",
                               "keine-uuid": "2026-03-01T09:00:00Z"}, "version": 1, "neu": true})");
    // A file without ticks still becomes an entry, with an empty map.
    putInbox(QStringLiteral("c.json"), R"({"fulfilled": {}, "version": 1})");
    putInbox(QStringLiteral("notiz.txt"), good);
    putInbox(QStringLiteral(".versteckt.json"), good);
    putInbox(QStringLiteral("kaputt.json"), "{\"fulfilled\": ");
    putInbox(QStringLiteral("version2.json"), R"({"fulfilled": {}, "version": 2})");
    putInbox(QStringLiteral("ohne-version.json"), R"({"fulfilled": {}})");
    // One tick with a fractional second makes the whole file unreadable, unlike a key that is no
    // id.
    putInbox(QStringLiteral("bruchteil.json"),
             R"({"fulfilled": {"11111111-1111-1111-1111-111111111111": "2026-03-01T09:00:00.5Z"}, "version": 1})");
    // The JSON text is 31 bytes long, so the padding brings this file to one byte over
    // maxInboxFileBytes and "gerade-recht.json" below to exactly the limit, which is still
    // accepted. Changing the literal means changing the 31.
    putInbox(QStringLiteral("zu-gross.json"),
             QByteArray(R"({"fulfilled": {}, "version": 1})") + QByteArray(maxInboxFileBytes - 31 + 1, ' '));
    putInbox(QStringLiteral("gerade-recht.json"),
             QByteArray(R"({"fulfilled": {}, "version": 1})") + QByteArray(maxInboxFileBytes - 31, ' '));
    ASSERT_EQ(QFileInfo(inbox + QStringLiteral("/zu-gross.json")).size(), 1'000'001);
    ASSERT_TRUE(QDir().mkpath(inbox + QStringLiteral("/ordner.json")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(inbox + QStringLiteral("/fifo.json")).constData(), 0600), 0);
    // If the link were followed, /dev/zero would deliver bytes without end.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), inbox + QStringLiteral("/null.json")));
    // The target is a good file, so only the refusal of links can keep "verweis.json" out of the
    // list.
    ASSERT_TRUE(QFile::link(inbox + QStringLiteral("/b.json"), inbox + QStringLiteral("/verweis.json")));

    const auto read = kelvast::testing::readWithoutWaiting({inbox + QStringLiteral("/fifo.json")},
                                                           [&] { return inboxEntries(library); });
    EXPECT_FALSE(read.blocked) << "the inbox waited on the FIFO";
    const QList<InboxEntry>& entries = read.result;
    QStringList names;
    for (const InboxEntry& e : entries)
        names.push_back(e.name);
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("a.json"), QStringLiteral("b.json"), QStringLiteral("c.json"),
                           QStringLiteral("gerade-recht.json")}));
    // The index accesses below would run past the end with fewer entries, hence the fatal check.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].fulfilled, (QMap<QUuid, QDateTime>{{uuid(wishA), utc(2026, 3, 1)}}));
    // 10:00 at +01:00 in the file equals 09:00 UTC.
    EXPECT_EQ(entries[1].fulfilled, (QMap<QUuid, QDateTime>{{uuid(wishB), utc(2026, 3, 1)}}));
    // An entry's id joins its name and a hash of its raw bytes, so the same name with other
    // content counts as a different entry.
    EXPECT_EQ(entries[1].id, QStringLiteral("b.json#") + QuickXorHash::hash(good).hex());
    EXPECT_TRUE(entries[2].fulfilled.isEmpty());
    // Reading changes nothing in the inbox.
    EXPECT_EQ(contents(inbox + QStringLiteral("/b.json")), good);
}

TEST_F(ShotWishFiles, OneFileNamingAWishTwiceKeepsTheEarlierTick)
{
    // The two keys differ only in letter case and so name the same UUID. Here the earlier tick
    // stands first, in b.json second, which rules out both "first wins" and "last wins".
    putInbox(QStringLiteral("a.json"),
             R"({"fulfilled": {"aaaaaaaa-1111-1111-1111-111111111111": "2026-03-01T09:00:00Z",
                               "AAAAAAAA-1111-1111-1111-111111111111": "2026-03-02T09:00:00Z"}, "version": 1})");
    putInbox(QStringLiteral("b.json"),
             R"({"fulfilled": {"aaaaaaaa-1111-1111-1111-111111111111": "2026-03-04T09:00:00Z",
                               "AAAAAAAA-1111-1111-1111-111111111111": "2026-03-03T09:00:00Z"}, "version": 1})");
    const QList<InboxEntry> entries = inboxEntries(library);
    ASSERT_EQ(entries.size(), 2);
    const QUuid id = uuid("AAAAAAAA-1111-1111-1111-111111111111");
    EXPECT_EQ(entries[0].fulfilled, (QMap<QUuid, QDateTime>{{id, utc(2026, 3, 1)}}));
    EXPECT_EQ(entries[1].fulfilled, (QMap<QUuid, QDateTime>{{id, utc(2026, 3, 3)}}));
}

TEST_F(ShotWishFiles, ReadsAtMostTwoThousandInboxFilesTheFirstByName)
{
    ASSERT_TRUE(QDir().mkpath(inbox));
    const QByteArray bytes = R"({"fulfilled": {}, "version": 1})";
    // Padding to four digits makes the order by name the same as the order by number, so the cut
    // after 2000 files must fall between 1999.json and 2000.json.
    for (int i = 0; i < 2500; ++i)
        putInbox(QStringLiteral("%1.json").arg(i, 4, 10, QLatin1Char('0')), bytes);
    const QList<InboxEntry> entries = inboxEntries(library);
    ASSERT_EQ(entries.size(), maxInboxFilesPerRead);
    EXPECT_EQ(maxInboxFilesPerRead, 2000);
    EXPECT_EQ(entries.front().name, QStringLiteral("0000.json"));
    EXPECT_EQ(entries.back().name, QStringLiteral("1999.json"));
}

TEST_F(ShotWishFiles, ReadsAFolderOfManyFilesAsOneFileAfterTheOtherInNameOrder)
{
    // Files of their own content, with refused and unreadable ones among
    // them: the entries are those of reading each name in turn.
    ASSERT_TRUE(QDir().mkpath(inbox));
    const QDateTime start = utc(2026, 3, 1, 9);
    for (int i = 0; i < 600; ++i) {
        // 7919 and 600 share no factor, so i * 7919 % 600 hits each number from 0 to 599 once, but
        // out of order: i = 1 gives 119.json, i = 2 gives 238.json. No file overwrites another,
        // and creation order tells nothing about name order.
        const QString name = QStringLiteral("%1.json").arg(i * 7919 % 600, 3, 10, QLatin1Char('0'));
        QMap<QUuid, QDateTime> ticks;
        // Zero to four ticks per file. With t below 5, i * 10 + t never repeats, so the files that
        // carry ticks all differ in content.
        for (int t = 0; t < i % 5; ++t)
            ticks.insert(QUuid::fromString(
                             QStringLiteral("%1-1111-1111-1111-111111111111").arg(i * 10 + t, 8, 10, QLatin1Char('0'))),
                         start.addSecs(i * 60 + t));
        // The five outcomes are spread by i % 11, so refused files lie scattered among good ones.
        // Of 600 values, the remainders 3 and 5 occur 55 times each, 7 and 9 occur 54 times each.
        switch (i % 11) {
        case 3:
            putInbox(name, "{\"fulfilled\": ");
            break;
        case 5:
            putInbox(name, QByteArray(R"({"fulfilled": {}, "version": 1})") + QByteArray(maxInboxFileBytes, ' '));
            break;
        case 7:
            ASSERT_EQ(::mkfifo(QFile::encodeName(inbox + QLatin1Char('/') + name).constData(), 0600), 0);
            break;
        case 9:
            ASSERT_TRUE(QDir().mkpath(inbox + QLatin1Char('/') + name));
            break;
        default:
            writeInbox(ticks, name, library);
        }
    }
    // The expected result, built strictly one file at a time with the same building blocks. Any
    // shortcut inboxEntries takes for a large folder must give this list, in this order.
    QList<InboxEntry> oneByOne;
    SafeReader folder(library, QString::fromLatin1(inboxFolder));
    for (const QString& name : InboxNames::readable(folder.names())) {
        // A file can drop out in two ways: the read throws, or inboxEntry returns nothing for its
        // bytes. Catching inside the loop limits the loss to that one name.
        try {
            if (auto entry = inboxEntry(name, folder.read(name, maxInboxFileBytes)))
                oneByOne.push_back(*entry);
        } catch (const std::exception&) {
        }
    }
    // The broken, oversized, FIFO and folder ones (55, 55, 54 and 54) left out.
    ASSERT_EQ(oneByOne.size(), 600 - 218);
    EXPECT_EQ(inboxEntries(library), oneByOne);
}

TEST_F(ShotWishFiles, ALinkedInboxFolderIsNotRead)
{
    const QString outside = dir.filePath(QStringLiteral("woanders"));
    put(outside + QStringLiteral("/a.json"), R"({"fulfilled": {}, "version": 1})");
    // Only the parent is created, since the inbox path itself must be free for the link.
    ASSERT_TRUE(QDir().mkpath(library + QStringLiteral("/.kelvast")));
    ASSERT_TRUE(QFile::link(outside, inbox));
    // The linked folder holds a valid a.json, so an empty result means that the link was not
    // followed.
    EXPECT_TRUE(inboxEntries(library).isEmpty());
    // Writing must fail as well, and the check after it shows that no file landed in the folder
    // behind the link.
    EXPECT_ANY_THROW(writeInbox({}, QStringLiteral("b.json"), library));
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/b.json")));
}

/// The entry as a reading through the document tree gives it: the file
/// decoded whole, then its keys taken as wish ids.
std::optional<InboxEntry> entryThroughTree(const QString& name, const QByteArray& bytes)
{
    InboxFile file;
    try {
        // decode takes the whole file or throws, so one malformed tick discards all the others
        // with it.
        file = InboxFile::decode(bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (file.version != version)
        return std::nullopt;
    // The id is hashed from the raw bytes, not from the decoded content, so a mere change of
    // whitespace makes a new entry.
    InboxEntry entry{name, name + QLatin1Char('#') + QuickXorHash::hash(bytes).hex(), {}};
    for (auto it = file.fulfilled.cbegin(); it != file.fulfilled.cend(); ++it) {
        // QUuid::fromString also accepts ids in braces, which are 38 characters long. The length
        // test keeps to the plain form.
        const QUuid id = it.key().size() == 36 ? QUuid::fromString(it.key()) : QUuid();
        // A null QUuid can mean a failed parse or the nil id written out. Only the latter is kept,
        // so the key's text has to be compared.
        if (id.isNull() && it.key() != QLatin1String("00000000-0000-0000-0000-000000000000"))
            continue;
        // Two keys that differ in letter case are separate strings in the decoded file but one
        // QUuid here, so the earlier time must be picked at this point.
        if (!entry.fulfilled.contains(id) || it.value() < entry.fulfilled.value(id))
            entry.fulfilled.insert(id, it.value());
    }
    return entry;
}

TEST(ShotWishInbox, ReadsEveryFileAsTheTreeReadingDoes)
{
    // The quotation marks belong to the constants, so they can be joined into JSON directly.
    const QByteArray a = "\"11111111-1111-1111-1111-111111111111\"";
    const QByteArray b = "\"22222222-2222-2222-2222-222222222222\"";
    const QByteArray day1 = "\"2026-03-01T09:00:00Z\"";
    const QByteArray day2 = "\"2026-03-02T09:00:00Z\"";
    // Passing rest replaces the default version part, which is how cases leave out, repeat or
    // falsify the version.
    const auto file = [&](const QByteArray& fulfilled, const QByteArray& rest = ", \"version\": 1") {
        return "{\"fulfilled\": {" + fulfilled + "}" + rest + "}";
    };
    // 5000 rounds of a list holding an object make 10,000 levels, all under a key that has no
    // meaning. Skipping the value must not depend on a nesting limit or exhaust the stack.
    QByteArray deep = "{\"fulfilled\": {}, \"tief\": ";
    for (int i = 0; i < 5000; ++i)
        deep += "[{\"a\":";
    deep += "1";
    for (int i = 0; i < 5000; ++i)
        deep += "}]";
    deep += ", \"version\": 1}";
    QByteArray written;
    {
        InboxFile f;
        f.fulfilled.insert(QString::fromLatin1(wishA), utc(2026, 3, 1));
        f.fulfilled.insert(QString::fromLatin1(wishB), utc(2026, 3, 2));
        written = f.encode();
    }
    struct Case {
        const char* what;
        QByteArray bytes;
        // Accepted means that the file gives an entry, not that each tick is taken: a braced id is
        // accepted with its tick left out.
        bool accepted;
    };
    // The pairs "mends" and "spoils" fix the rule for repeated keys: the last value counts, for a
    // tick, for "fulfilled" and for the version. A parser that stops at the first wrong value, or
    // at the first right one, fails one of each pair. A tick's value is checked even when its key
    // is no id, so "x": 1 refuses the file, although "x" with a proper date would only be skipped.
    // The version is compared as a number: 1.0 passes, while 1.5, the text "1" and overflowing
    // values do not.
    const std::vector<Case> cases = {
        {"as written", written, true},
        {"no ticks", file(""), true},
        {"two ticks", file(a + ":" + day1 + "," + b + ":" + day2), true},
        {"ticks out of order", file(b + ":" + day2 + "," + a + ":" + day1), true},
        {"unknown keys with any value",
         "{\"a\": [1, {\"fulfilled\": 3}], \"fulfilled\": {" + a + ":" + day1
             + "}, \"version\": 1, \"z\": {\"version\": \"x\"}}",
         true},
        {"deep nesting in an unknown key", deep, true},
        {"version as an integral float", file(a + ":" + day1, ", \"version\": 1.0"), true},
        {"version first", "{\"version\": 1, \"fulfilled\": {" + a + ":" + day1 + "}}", true},
        {"a date with an offset", file(a + ": \"2026-03-01T10:00:00+01:00\""), true},
        {"an escaped key", file("\"\\u003111111111-1111-1111-1111-111111111111\":" + day1), true},
        {"a key that is no id", file("\"keine-uuid\":" + day1 + "," + a + ":" + day2), true},
        {"a braced id", file("\"{11111111-1111-1111-1111-111111111111}\":" + day1), true},
        {"an id with a letter beyond ASCII", file("\"1111111\xC3\xA4-1111-1111-1111-111111111111\":" + day1), true},
        {"36 characters beyond ASCII", file("\"" + QString(36, QChar(0xE4)).toUtf8() + "\":" + day1), true},
        {"the nil id", file("\"00000000-0000-0000-0000-000000000000\":" + day1), true},
        {"one wish in two letter cases",
         file("\"AAAAAAAA-1111-1111-1111-111111111111\":" + day2 + ",\"aaaaaaaa-1111-1111-1111-111111111111\":" + day1),
         true},
        {"a later tick mends a wrong one", file(a + ": 5," + a + ":" + day1), true},
        {"a later tick spoils a right one", file(a + ":" + day1 + "," + a + ": 5"), false},
        {"equal ticks twice", file(a + ":" + day2 + "," + a + ":" + day1), true},
        {"a later fulfilled mends a wrong one",
         "{\"fulfilled\": [], \"fulfilled\": {" + a + ":" + day1 + "}, \"version\": 1}", true},
        {"a later fulfilled spoils a right one",
         "{\"fulfilled\": {" + a + ":" + day1 + "}, \"version\": 1, \"fulfilled\": null}", false},
        {"a later version mends a wrong one", file("", ", \"version\": 2, \"version\": 1"), true},
        {"a later version spoils a right one", file("", ", \"version\": 1, \"version\": 2"), false},
        {"version 2", file("", ", \"version\": 2"), false},
        {"version as text", file("", ", \"version\": \"1\""), false},
        {"version as a fraction", file("", ", \"version\": 1.5"), false},
        {"version null", file("", ", \"version\": null"), false},
        {"version as an object", file("", ", \"version\": {}"), false},
        {"version beyond 64 bits", file("", ", \"version\": 18446744073709551617"), false},
        {"version overflowing", file("", ", \"version\": 1e400"), false},
        {"no version", file("", ""), false},
        {"no fulfilled", "{\"version\": 1}", false},
        {"fulfilled as a list", "{\"fulfilled\": [], \"version\": 1}", false},
        {"fulfilled as text", "{\"fulfilled\": \"\", \"version\": 1}", false},
        {"a tick as a number", file(a + ": 1"), false},
        {"a tick null", file(a + ": null"), false},
        {"a tick as an object", file(a + ": {}"), false},
        {"a tick with a fraction", file(a + ": \"2026-03-01T09:00:00.5Z\""), false},
        {"a tick without its zone", file(a + ": \"2026-03-01T09:00:00\""), false},
        {"a wrong tick under a key that is no id", file("\"x\": 1," + a + ":" + day1), false},
        {"a list", "[]", false},
        {"text", "\"fulfilled\"", false},
        {"nothing", "", false},
        {"cut short", file(a + ":" + day1).chopped(3), false},
        {"something after the object", file("") + " x", false},
        {"two objects", file("") + file(""), false},
        {"a comment", "/* */" + file(""), false},
        {"bytes that are no UTF-8", file("\"\xFF\":" + day1), false},
        {"a lone surrogate", file("\"\\uD800\":" + day1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("a.json");
        const std::optional<InboxEntry> tree = entryThroughTree(name, c.bytes);
        // Pins the reference reading itself, so the comparison below can't succeed with both
        // readings wrong in the same way.
        EXPECT_EQ(tree.has_value(), c.accepted);
        // Compares name, id and ticks, or the absence of an entry on both sides.
        EXPECT_EQ(inboxEntry(name, c.bytes), tree);
    }
}

TEST(ShotWishMarks, MergesUnappliedEntriesKeepingTheEarliestTick)
{
    const InboxEntry early{QStringLiteral("a.json"),
                           QStringLiteral("a.json#1"),
                           {{uuid(wishA), utc(2026, 3, 1)}, {uuid(wishB), utc(2026, 3, 5)}}};
    const InboxEntry late{QStringLiteral("b.json"), QStringLiteral("b.json#2"), {{uuid(wishA), utc(2026, 3, 3)}}};
    const InboxEntry empty{QStringLiteral("c.json"), QStringLiteral("c.json#3"), {}};
    const Marks expected{{{uuid(wishA), utc(2026, 3, 1)}, {uuid(wishB), utc(2026, 3, 5)}},
                         {QStringLiteral("a.json#1"), QStringLiteral("b.json#2"), QStringLiteral("c.json#3")}};
    // Wish A is ticked in two entries and keeps the earlier time. The entry without ticks adds its
    // id all the same, so it too can be remembered as applied.
    EXPECT_EQ(marksToApply({early, late, empty}, {}), expected);
    // Reversed input gives the same marks: the times decide, not the position in the list.
    EXPECT_EQ(marksToApply({empty, late, early}, {}), expected);

    // An applied entry adds nothing, even for a wish still open.
    const Marks afterApplied = marksToApply({early, late, empty}, {QStringLiteral("a.json#1")});
    EXPECT_EQ(afterApplied.marks, (QMap<QUuid, QDateTime>{{uuid(wishA), utc(2026, 3, 3)}}));
    EXPECT_EQ(afterApplied.entryIDs, (QSet<QString>{QStringLiteral("b.json#2"), QStringLiteral("c.json#3")}));
    EXPECT_EQ(marksToApply({early}, {QStringLiteral("a.json#1")}), Marks{});
}

TEST_F(ShotWishFiles, ARewrittenInboxFileIsANewEntry)
{
    writeInbox({{uuid(wishA), utc(2026, 3, 1)}}, QStringLiteral("a.json"), library);
    const QList<InboxEntry> first = inboxEntries(library);
    ASSERT_EQ(first.size(), 1);
    // The ids returned with the marks are what the caller passes back next time; with them, the
    // unchanged inbox yields nothing.
    const QSet<QString> applied = marksToApply(first, {}).entryIDs;
    EXPECT_EQ(marksToApply(inboxEntries(library), applied), Marks{});

    // Same name, one more tick: the bytes change, and with them the hash in the entry's id.
    writeInbox({{uuid(wishA), utc(2026, 3, 1)}, {uuid(wishB), utc(2026, 3, 2)}}, QStringLiteral("a.json"), library);
    const QList<InboxEntry> second = inboxEntries(library);
    ASSERT_EQ(second.size(), 1);
    EXPECT_NE(second[0].id, first[0].id);
    const Marks marks = marksToApply(second, applied);
    EXPECT_EQ(marks.entryIDs, QSet<QString>{second[0].id});
    // The new entry counts in full, so the tick for A is delivered a second time along with the
    // new one for B. Whoever applies marks has to cope with wishes ticked before.
    EXPECT_EQ(marks.marks.size(), 2);
}

} // namespace kelvast::tasks::detail_shotwish_test
