/*
 * Holds MediaMetadataTable to the answers of a QHash from RelativePath to MediaMetadata, with
 * entries written to both by putMetadata. Capture times get the closest look, because QDateTime
 * values can be equal and still differ in zone, offset or shown time; expectSameTime compares
 * those one by one. sampleMetadata derives each value from a number, so the tests can make it
 * again when they need it. Further tests cover building a table from a hash, sharing between
 * copies, and reserving and giving back room.
 */
#include "library/MediaMetadataTable.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <functional>
#include <vector>

using namespace kelvast;

namespace {

// Dereferences make's result unchecked, so the text must be a valid relative path.
RelativePath metadataPath(const QString& text)
{
    return *RelativePath::make(text);
}

// Capture times of every kind the readers and the cache hand out, and some
// they do not: UTC, fixed offsets (also zero and odd minutes), local time
// (also in the night the clocks go back and in the hour they skip), named
// time zones, a zone of a fixed offset, invalid times, the far past.
std::vector<std::optional<QDateTime>> sampleTimes()
{
    // In Berlin the clocks go forward on this day, from 2:00 to 3:00, so 2:30 does not exist
    // there. On 26 October 2025 they go back and 2:30 happens twice. What the local-time entries
    // mean depends on the zone of the machine that runs the test.
    const QDate day(2026, 3, 29);
    return {
        std::nullopt,
        QDateTime(day, QTime(10, 15, 30, 250), Qt::UTC),
        QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC),
        QDateTime(day, QTime(10, 15), Qt::OffsetFromUTC, 7200),
        QDateTime(day, QTime(10, 15), Qt::OffsetFromUTC, -(3 * 3600 + 30 * 60)),
        QDateTime(day, QTime(10, 15), Qt::OffsetFromUTC, 0),
        QDateTime(day, QTime(10, 15), Qt::LocalTime),
        QDateTime(day, QTime(2, 30), Qt::LocalTime),
        QDateTime(QDate(2025, 10, 26), QTime(2, 30), Qt::LocalTime),
        QDateTime(day, QTime(10, 15), QTimeZone("Europe/Berlin")),
        QDateTime(day, QTime(2, 30), QTimeZone("Europe/Berlin")),
        QDateTime(day, QTime(10, 15), QTimeZone("America/New_York")),
        QDateTime(day, QTime(10, 15), QTimeZone(3600)),
        QDateTime(day, QTime(10, 15), QTimeZone::utc()),
        QDateTime(),
        QDateTime(day, QTime(), Qt::UTC),
        QDateTime(QDate(1850, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(-400, 1, 1), QTime(12, 0), Qt::UTC),
    };
}

// A spread of values: every field absent and present, empty and equal
// texts, texts differing only in case, more texts than a few.
MediaMetadata sampleMetadata(int i)
{
    // Built once and then shared by all calls, so the same number gives the same time throughout a
    // run.
    static const std::vector<std::optional<QDateTime>> times = sampleTimes();
    MediaMetadata metadata;
    // The index wraps round after 18 times, so any number from 0 up is valid; 37 takes entry 1.
    metadata.captured = times[size_t(i) % times.size()];
    // Remainders 0 and 4 leave the make absent, which is different from the empty text of
    // remainder 1.
    if (i % 5 == 1)
        metadata.make = QString();
    else if (i % 5 == 2)
        metadata.make = QStringLiteral("SONY");
    else if (i % 5 == 3)
        metadata.make = QStringLiteral("Sony");
    if (i % 4 != 0)
        metadata.model = QStringLiteral("Modell %1").arg(i % 37);
    // In the second branch the software repeats the model, so one text serves two fields: 2 gives
    // "Modell 2" twice. For 8 the model is absent, and so is the software.
    if (i % 3 == 1)
        metadata.software = QStringLiteral("Firmware %1").arg(i % 7);
    else if (i % 6 == 2)
        metadata.software = metadata.model;
    return metadata;
}

// Every answer a reader can take from a capture time.
void expectSameTime(const std::optional<QDateTime>& got, const std::optional<QDateTime>& expected)
{
    // Fatal, because the comparisons below dereference both optionals.
    ASSERT_EQ(got.has_value(), expected.has_value());
    if (!expected)
        return;
    // Equality of QDateTime is about the instant: 2:02 UTC equals 3:02 at one hour's offset. The
    // checks that follow are what notices a time returned in another zone or form.
    EXPECT_EQ(*got, *expected);
    EXPECT_EQ(got->isValid(), expected->isValid());
    EXPECT_EQ(got->isNull(), expected->isNull());
    EXPECT_EQ(got->timeSpec(), expected->timeSpec());
    EXPECT_EQ(got->date(), expected->date());
    EXPECT_EQ(got->time(), expected->time());
    EXPECT_EQ(got->offsetFromUtc(), expected->offsetFromUtc());
    EXPECT_EQ(got->toMSecsSinceEpoch(), expected->toMSecsSinceEpoch());
    EXPECT_EQ(got->timeZone(), expected->timeZone());
    EXPECT_EQ(got->timeZoneAbbreviation(), expected->timeZoneAbbreviation());
    EXPECT_EQ(got->isDaylightTime(), expected->isDaylightTime());
    EXPECT_EQ(got->toString(Qt::ISODateWithMs), expected->toString(Qt::ISODateWithMs));
}

// A fatal failure in expectSameTime ends only that helper, so the texts below are still compared.
void expectSameMetadata(const MediaMetadata& got, const MediaMetadata& expected)
{
    EXPECT_EQ(got, expected);
    expectSameTime(got.captured, expected.captured);
    EXPECT_EQ(got.make, expected.make);
    EXPECT_EQ(got.model, expected.model);
    EXPECT_EQ(got.software, expected.software);
    // A null and an empty QString compare equal, so the check above cannot tell them apart.
    // sampleMetadata makes null ones for numbers such as 1 and 6.
    if (got.make && expected.make) {
        EXPECT_EQ(got.make->isNull(), expected.make->isNull());
    }
}

// The hash is the yardstick for the table, which works only while both receive the same inserts;
// order keeps the sequence, with a path listed again for each repeated insert.
struct MetadataFilled {
    QHash<RelativePath, MediaMetadata> reference;
    MediaMetadataTable table;
    std::vector<RelativePath> order;
};

void putMetadata(MetadataFilled& filled, const RelativePath& path, const MediaMetadata& metadata)
{
    filled.reference.insert(path, metadata);
    filled.table.insert(path, metadata);
    filled.order.push_back(path);
}

// Each number makes its own file name, so the result has exactly count entries.
MetadataFilled fillMetadata(int count)
{
    MetadataFilled result;
    for (int i = 0; i < count; ++i)
        putMetadata(result, metadataPath(QStringLiteral("2026/Alpen/Tag %1/IMG_%2.JPG").arg(i % 4).arg(i)),
                    sampleMetadata(i));
    return result;
}

} // namespace

TEST(MediaMetadataTableTest, EveryCaptureTimeAnswersAsItWasInserted)
{
    const std::vector<std::optional<QDateTime>> times = sampleTimes();
    MediaMetadataTable table;
    // The other three fields are left absent, so the capture time is all that sets these entries
    // apart.
    for (size_t i = 0; i < times.size(); ++i)
        table.insert(metadataPath(QStringLiteral("Zeit/%1.jpg").arg(i)), MediaMetadata{times[i], {}, {}, {}});
    ASSERT_EQ(table.size(), qsizetype(times.size()));
    // Reads begin only after the last insert, so an entry disturbed by a later one would be found.
    // Each time is read by value and through an iterator, since both have to rebuild the same
    // QDateTime.
    for (size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(i);
        const RelativePath path = metadataPath(QStringLiteral("Zeit/%1.jpg").arg(i));
        expectSameTime(table.value(path).captured, times[i]);
        expectSameTime(table.constFind(path)->captured, times[i]);
    }
}

TEST(MediaMetadataTableTest, LookupsAnswerAsAHashOfThePaths)
{
    MetadataFilled f = fillMetadata(300);
    // Canonically equal spellings name one path: the second insert gives the
    // path a new value and keeps its first spelling.
    const RelativePath composed = metadataPath(QString::fromUtf8("2026/Alpen/Caf\u00e9.jpg"));
    const RelativePath decomposed = metadataPath(QString::fromUtf8("2026/Alpen/Cafe\u0301.jpg"));
    // Confirms that the two inputs are one path in two spellings, which the inserts below rely on.
    ASSERT_EQ(composed, decomposed);
    ASSERT_NE(composed.string(), decomposed.string());
    putMetadata(f, composed, sampleMetadata(1));
    putMetadata(f, decomposed, sampleMetadata(2));
    // Inserting a known path again replaces its value.
    putMetadata(f, metadataPath(QStringLiteral("2026/Alpen/Tag 1/IMG_5.JPG")), sampleMetadata(44));
    // An entry with every field absent looks like the default returned for a missing path;
    // contains and constFind still have to tell the two apart.
    putMetadata(f, metadataPath(QStringLiteral("2026/Alpen/leer.jpg")), MediaMetadata{});
    // 304 inserts leave 302 entries, because the second spelling and IMG_5.JPG replace what was
    // there.
    ASSERT_EQ(f.table.size(), f.reference.size());
    EXPECT_FALSE(f.table.isEmpty());
    EXPECT_EQ(f.table.count(), f.reference.count());

    std::vector<RelativePath> queries = f.order;
    queries.push_back(decomposed);
    queries.push_back(metadataPath(QStringLiteral("2026/Alpen/Tag 1/img_5.jpg"))); // case counts
    queries.push_back(metadataPath(QStringLiteral("2026/Alpen/fehlt.jpg")));
    queries.push_back(metadataPath(QStringLiteral("2026/Alpen")));
    // Number 13 has all four fields set: a UTC time, "Sony", "Modell 13" and "Firmware 6". It
    // cannot be mistaken for the empty default.
    const MediaMetadata fallback = sampleMetadata(13);
    for (const RelativePath& path : queries) {
        SCOPED_TRACE(path.string().toStdString());
        const auto expected = f.reference.constFind(path);
        const bool present = expected != f.reference.constEnd();
        EXPECT_EQ(f.table.contains(path), present);
        // For a missing path the hash returns a default value, and the table has to do the same.
        expectSameMetadata(f.table.value(path), f.reference.value(path));
        expectSameMetadata(f.table.value(path, fallback), f.reference.value(path, fallback));
        const auto found = f.table.constFind(path);
        // Fatal, as the iterators are dereferenced further down and neither may be at the end by
        // then.
        ASSERT_EQ(found != f.table.cend(), present);
        ASSERT_EQ(f.table.find(path) != f.table.end(), present);
        if (!present)
            continue;
        // Compares strings, since equal paths can have different spellings and the first one
        // inserted is to be kept.
        EXPECT_EQ(found.key().string(), expected.key().string());
        expectSameMetadata(*found, *expected);
        expectSameMetadata(found.value(), expected.value());
        EXPECT_EQ(found->model, expected->model);
    }
}

TEST(MediaMetadataTableTest, IterationVisitsEveryPathOnceWithItsValue)
{
    for (const int count : {0, 1, 15, 16, 17, 100, 1000}) {
        SCOPED_TRACE(count);
        const MetadataFilled f = fillMetadata(count);
        QSet<QString> seen;
        qsizetype steps = 0;
        for (auto it = f.table.cbegin(); it != f.table.cend(); ++it) {
            ++steps;
            seen.insert(it.key().string());
            const auto expected = f.reference.constFind(it.key());
            ASSERT_NE(expected, f.reference.constEnd());
            EXPECT_EQ(expected.key().string(), it.key().string());
            EXPECT_EQ(*it, *expected);
            EXPECT_EQ(it->software, expected->software);
        }
        // Steps and distinct strings are both needed: the first rules out repeats, the second
        // gaps.
        EXPECT_EQ(steps, f.reference.size());
        EXPECT_EQ(seen.size(), f.reference.size());
        qsizetype values = 0;
        for (const MediaMetadata& metadata : f.table) {
            (void)metadata;
            ++values;
        }
        EXPECT_EQ(values, f.table.size());
        // Uses begin, end and the postfix increment, which the loops above do not cover in this
        // form: as many steps as there are entries must arrive exactly at the end.
        auto it = f.table.begin();
        for (qsizetype i = 0; i < f.table.size(); ++i)
            it++;
        EXPECT_TRUE(it == f.table.end());
    }
}

TEST(MediaMetadataTableTest, EqualityIsThatOfTheHashWhateverTheOrder)
{
    const MetadataFilled f = fillMetadata(120);
    MetadataFilled reversed;
    // The 120 paths are all different, so the reversed inserts end in the same content.
    for (auto it = f.order.rbegin(); it != f.order.rend(); ++it)
        putMetadata(reversed, *it, f.reference.value(*it));
    EXPECT_TRUE(f.table == reversed.table);
    EXPECT_TRUE(f.reference == reversed.reference);

    // Each field changed in turn, to a time of another kind for the same
    // instant too, a path more and an empty table: the table's answer is the
    // hash's.
    std::vector<std::function<void(MediaMetadata&)>> changes{
        [](MediaMetadata& m) { m.captured = m.captured ? std::nullopt : std::optional<QDateTime>(QDateTime()); },
        [](MediaMetadata& m) { m.captured = QDateTime(QDate(2020, 2, 2), QTime(2, 2), Qt::UTC); },
        [](MediaMetadata& m) { m.captured = QDateTime(QDate(2020, 2, 2), QTime(3, 2), Qt::OffsetFromUTC, 3600); },
        [](MediaMetadata& m) {
            // 2:02 UTC on that day is 11:02 in Tokyo. This change, the two before it and the next
            // one all name the same instant, each with its own kind of time.
            m.captured =
                QDateTime(QDate(2020, 2, 2), QTime(2, 2), QTimeZone::utc()).toTimeZone(QTimeZone("Asia/Tokyo"));
        },
        [](MediaMetadata& m) { m.captured = QDateTime::fromMSecsSinceEpoch(1'580'608'920'000, Qt::LocalTime); },
        [](MediaMetadata& m) { m.captured = QDateTime(QDate(2020, 2, 2), QTime(2, 2, 0, 1), Qt::UTC); },
        [](MediaMetadata& m) { m.make = m.make ? std::nullopt : std::optional<QString>(QStringLiteral("X")); },
        [](MediaMetadata& m) { m.make = QStringLiteral("Kamera 999"); },
        [](MediaMetadata& m) { m.model = m.model ? std::nullopt : std::optional<QString>(QString()); },
        [](MediaMetadata& m) { m.model = m.model ? std::optional<QString>(m.model->toUpper()) : std::nullopt; },
        [](MediaMetadata& m) { m.software = m.software ? std::nullopt : std::optional<QString>(QStringLiteral("S")); },
        [](MediaMetadata&) {},
    };
    // The places differ in what they hold. Entry 0 has every field absent, 37 has all four
    // present, 38 has the model's text as its software, 41 has an empty make, 44 has nothing but a
    // capture time, and 119 has a time in a named zone. A change can thus have no effect at one
    // place and matter at another: upper-casing the model leaves entry 0 equal.
    for (const int at : {0, 37, 38, 41, 44, 119}) {
        const RelativePath some = f.order[size_t(at)];
        for (size_t c = 0; c < changes.size(); ++c) {
            SCOPED_TRACE(::testing::Message() << at << " " << c);
            // Copied anew for each change, so that exactly one entry differs at a time.
            MetadataFilled other = reversed;
            MediaMetadata metadata = other.reference.value(some);
            changes[c](metadata);
            other.reference.insert(some, metadata);
            other.table.insert(some, metadata);
            EXPECT_EQ(f.table == other.table, f.reference == other.reference);
            EXPECT_EQ(other.table == f.table, other.reference == f.reference);
            // A table built from the changed hash in one go must compare like the one changed by
            // an insert.
            EXPECT_EQ(f.table == MediaMetadataTable(other.reference), f.reference == other.reference);
        }
    }
    MetadataFilled more = reversed;
    putMetadata(more, metadataPath(QStringLiteral("2026/Alpen/neu.jpg")), MediaMetadata{});
    EXPECT_EQ(f.table == more.table, f.reference == more.reference);
    EXPECT_FALSE(f.table == more.table);
    EXPECT_TRUE(MediaMetadataTable() == fillMetadata(0).table);
    EXPECT_FALSE(MediaMetadataTable() == f.table);
    MediaMetadataTable cleared = f.table;
    cleared.clear();
    EXPECT_TRUE(cleared.isEmpty());
    EXPECT_TRUE(cleared == MediaMetadataTable());
    EXPECT_FALSE(cleared.contains(f.order[3]));
    // The source keeps its 120 entries although a copy of it was cleared.
    EXPECT_EQ(f.table.size(), 120);
}

TEST(MediaMetadataTableTest, AHashMakesTheSameTable)
{
    const MetadataFilled f = fillMetadata(200);
    // Goes through the constructor that takes a hash, whose order is not the order of the inserts,
    // and must still equal the table filled one by one.
    const MediaMetadataTable made(f.reference);
    EXPECT_TRUE(made == f.table);
    EXPECT_EQ(made.size(), f.reference.size());
    for (const RelativePath& path : f.order)
        expectSameMetadata(made.value(path), f.reference.value(path));
    EXPECT_TRUE(MediaMetadataTable(QHash<RelativePath, MediaMetadata>()).isEmpty());
}

TEST(MediaMetadataTableTest, ACopyKeepsItsValuesWhenTheOtherChanges)
{
    const MetadataFilled f = fillMetadata(40);
    MediaMetadataTable copy = f.table;
    // A fresh copy shares its data with the source; the first insert has to separate them, or the
    // source would change along with the copy.
    EXPECT_TRUE(copy.isSharedWith(f.table));
    copy.insert(f.order[3], sampleMetadata(99));
    copy.insert(metadataPath(QStringLiteral("2026/Alpen/neu.jpg")), sampleMetadata(98));
    EXPECT_FALSE(copy.isSharedWith(f.table));
    expectSameMetadata(f.table.value(f.order[3]), f.reference.value(f.order[3]));
    EXPECT_FALSE(f.table.contains(metadataPath(QStringLiteral("2026/Alpen/neu.jpg"))));
    expectSameMetadata(copy.value(f.order[3]), sampleMetadata(99));
    // One insert replaces a known path and the other adds a new one, so the sizes differ by one.
    EXPECT_EQ(f.table.size() + 1, copy.size());

    // Room made for more, then given back: the same answers, and more can
    // still be added.
    MediaMetadataTable reserved;
    reserved.reserve(500);
    EXPECT_TRUE(reserved.isEmpty());
    EXPECT_TRUE(reserved == MediaMetadataTable());
    for (const RelativePath& path : f.order)
        reserved.insert(path, f.reference.value(path));
    // Called after 40 inserts into room reserved for 500, so there is spare room to give back
    // while entries are present that must survive it.
    reserved.squeeze();
    EXPECT_TRUE(reserved == f.table);
    for (const RelativePath& path : f.order)
        expectSameMetadata(reserved.value(path), f.reference.value(path));
    // Checks that a table without its spare room can still grow and find the new entry.
    reserved.insert(metadataPath(QStringLiteral("2026/Alpen/danach.jpg")), sampleMetadata(7));
    expectSameMetadata(reserved.value(metadataPath(QStringLiteral("2026/Alpen/danach.jpg"))), sampleMetadata(7));
    EXPECT_EQ(reserved.size(), f.table.size() + 1);
    MediaMetadataTable empty;
    // Squeezing a table that never held anything must leave it empty.
    empty.squeeze();
    EXPECT_TRUE(empty.isEmpty());
}
