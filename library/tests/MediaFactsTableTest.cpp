/*
 * Holds MediaFactsTable to the behaviour of a QHash from RelativePath to MediaFacts. The put
 * helper writes every entry to both, and the tests then ask both the same questions: lookup,
 * iteration, equality and size. sampleFacts derives the values from a number, so a test can
 * produce the same facts again at will. The last test puts the table into a Trip and checks that
 * the order of insertion does not show in what the trip reports.
 */
#include "library/MediaFactsTable.h"
#include "library/TripCatalog.h"

#include <gtest/gtest.h>

#include <functional>

#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <vector>

using namespace kelvast;

namespace {

// Dereferences make's result unchecked, so the text must be a valid relative path.
RelativePath factsPath(const QString& text)
{
    return *RelativePath::make(text);
}

// A spread of facts: every field absent and present, equal and differing
// texts, more texts than an adventure usually has.
MediaFacts sampleFacts(int i)
{
    MediaFacts facts;
    // Multiples of 3 are videos, multiples of 7 that are left are sidecars and the rest photos: 21
    // is a video, 14 a sidecar.
    facts.kind = i % 3 == 0 ? MediaKind::video : (i % 7 == 0 ? MediaKind::sidecar : MediaKind::photo);
    // Month stays within 1 to 12 and day within 1 to 28, so the date exists in every month. The
    // next branch uses fixed offsets of 0 to 4 hours. The invalid time is reached only by numbers
    // the first two leave over, such as 3 and 20.
    if (i % 4 == 1)
        facts.captured = QDateTime(QDate(2026, 1 + i % 12, 1 + i % 28), QTime(i % 24, i % 60), QTimeZone::utc());
    else if (i % 4 == 2)
        facts.captured = QDateTime(QDate(2025, 6, 1 + i % 28), QTime(8, 0), QTimeZone(3600 * (i % 5)));
    else if (i % 17 == 3)
        facts.captured = QDateTime(); // present, but no valid time
    if (i % 5 != 0)
        facts.device = allDevices[size_t(i) % allDevices.size()];
    // Three states are needed: a present but empty text, an absent one for multiples of 6, and a
    // name. Names repeat after 23, so many entries share a text.
    if (i % 6 == 1)
        facts.camera = QString();
    else if (i % 6 != 0)
        facts.camera = QStringLiteral("Kamera %1").arg(i % 23);
    facts.isEdited = i % 9 == 4;
    if (i % 3 == 1)
        facts.stage = QStringLiteral("Etappe %1").arg(i % 29);
    return facts;
}

// The reference and the table stay comparable only while both get the same inserts in the same
// order, so add entries through put. Where a test writes to them directly, it writes to both.
struct Filled {
    QHash<RelativePath, MediaFacts> reference;
    MediaFactsTable table;
    std::vector<RelativePath> order;
};

void put(Filled& filled, const RelativePath& path, const MediaFacts& facts)
{
    filled.reference.insert(path, facts);
    filled.table.insert(path, facts);
    // Records each insert, repeated paths included, so order can be longer than the table.
    filled.order.push_back(path);
}

Filled filled(int count)
{
    Filled result;
    // The running number is part of the file name, so count inserts make count different paths,
    // spread over four folders.
    for (int i = 0; i < count; ++i)
        put(result, factsPath(QStringLiteral("2026/Alpen/Tag %1/IMG_%2.JPG").arg(i % 4).arg(i)), sampleFacts(i));
    return result;
}

} // namespace

TEST(MediaFactsTableTest, LookupsAnswerAsAHashOfThePaths)
{
    Filled f = filled(300);
    // Canonically equal spellings name one path: the second insert gives the
    // path new facts and keeps its first spelling.
    const RelativePath composed = factsPath(QString::fromUtf8("2026/Alpen/Caf\u00e9.jpg"));
    const RelativePath decomposed = factsPath(QString::fromUtf8("2026/Alpen/Cafe\u0301.jpg"));
    // These two check the test's own input: the spellings must be equal as paths and different as
    // strings, or the inserts below would prove nothing.
    ASSERT_EQ(composed, decomposed);
    ASSERT_NE(composed.string(), decomposed.string());
    put(f, composed, sampleFacts(1));
    put(f, decomposed, sampleFacts(2));
    // Inserting a known path again replaces its facts.
    put(f, factsPath(QStringLiteral("2026/Alpen/Tag 1/IMG_5.JPG")), sampleFacts(44));
    // 303 inserts leave 301 entries, since the second spelling and IMG_5.JPG were already there.
    ASSERT_EQ(f.table.size(), f.reference.size());
    EXPECT_FALSE(f.table.isEmpty());

    std::vector<RelativePath> queries = f.order;
    queries.push_back(decomposed);
    queries.push_back(factsPath(QStringLiteral("2026/Alpen/Tag 1/img_5.jpg"))); // case counts
    queries.push_back(factsPath(QStringLiteral("2026/Alpen/fehlt.jpg")));
    queries.push_back(factsPath(QStringLiteral("2026/Alpen")));
    // Differs from default facts in several fields, among them a capture time, the edited flag and
    // the stage "Etappe 13", so a lookup that ignored the fallback for a missing path would be
    // noticed.
    const MediaFacts fallback = sampleFacts(13);
    for (const RelativePath& path : queries) {
        SCOPED_TRACE(path.string().toStdString());
        const auto expected = f.reference.constFind(path);
        const bool present = expected != f.reference.constEnd();
        EXPECT_EQ(f.table.contains(path), present);
        EXPECT_EQ(f.table.value(path), f.reference.value(path));
        EXPECT_EQ(f.table.value(path, fallback), f.reference.value(path, fallback));
        EXPECT_EQ(f.table.captured(path), f.reference.value(path).captured);
        const auto found = f.table.constFind(path);
        // Has to be fatal: the lines below dereference both iterators, which is not allowed at the
        // end.
        ASSERT_EQ(found != f.table.cend(), present);
        if (!present)
            continue;
        // Compares the spelling and not just the path, because equal paths may be written
        // differently and QHash keeps the key it was first given.
        EXPECT_EQ(found.key().string(), expected.key().string());
        EXPECT_EQ(*found, *expected);
        EXPECT_EQ(found.value(), expected.value());
        EXPECT_EQ(found->captured, expected->captured);
        EXPECT_EQ(found->camera, expected->camera);
        EXPECT_EQ(found->stage, expected->stage);
        EXPECT_EQ(found->device, expected->device);
        EXPECT_EQ(found->kind, expected->kind);
        EXPECT_EQ(found->isEdited, expected->isEdited);
    }
}

TEST(MediaFactsTableTest, IterationVisitsEveryPathOnceWithItsFacts)
{
    // Takes in the empty table, a single entry and the counts on either side of 16, as well as
    // larger ones.
    for (const int count : {0, 1, 15, 16, 17, 100, 1000}) {
        SCOPED_TRACE(count);
        const Filled f = filled(count);
        QSet<QString> seen;
        qsizetype steps = 0;
        for (auto it = f.table.cbegin(); it != f.table.cend(); ++it) {
            ++steps;
            seen.insert(it.key().string());
            const auto expected = f.reference.constFind(it.key());
            ASSERT_NE(expected, f.reference.constEnd());
            EXPECT_EQ(expected.key().string(), it.key().string());
            EXPECT_EQ(*it, *expected);
        }
        // The steps show that nothing is visited too often and the set of strings that nothing is
        // left out; only together do they mean once each.
        EXPECT_EQ(steps, f.reference.size());
        EXPECT_EQ(seen.size(), f.reference.size());
        qsizetype values = 0;
        for (const MediaFacts& facts : f.table) {
            (void)facts;
            ++values;
        }
        EXPECT_EQ(values, f.table.size());
    }
}

TEST(MediaFactsTableTest, EqualityIsThatOfTheHashWhateverTheOrder)
{
    const Filled f = filled(120);
    Filled reversed;
    // No path occurs twice in this order, so going backwards gives the same content.
    for (auto it = f.order.rbegin(); it != f.order.rend(); ++it)
        put(reversed, *it, f.reference.value(*it));
    EXPECT_TRUE(f.table == reversed.table);
    EXPECT_TRUE(f.reference == reversed.reference);

    // Each field changed in turn, a path more, a path less, and an empty
    // table: the table's answer is the hash's.
    const RelativePath some = f.order[37];
    std::vector<std::function<void(MediaFacts&)>> changes{
        [](MediaFacts& m) { m.kind = m.kind == MediaKind::photo ? MediaKind::video : MediaKind::photo; },
        [](MediaFacts& m) { m.captured = m.captured ? std::nullopt : std::optional<QDateTime>(QDateTime()); },
        [](MediaFacts& m) { m.captured = QDateTime(QDate(2020, 2, 2), QTime(2, 2), QTimeZone::utc()); },
        [](MediaFacts& m) { m.device = m.device ? std::nullopt : std::optional<Device>(Device::canon); },
        [](MediaFacts& m) { m.camera = m.camera ? std::nullopt : std::optional<QString>(QStringLiteral("X")); },
        [](MediaFacts& m) { m.camera = QStringLiteral("Kamera 999"); },
        [](MediaFacts& m) { m.isEdited = !m.isEdited; },
        [](MediaFacts& m) { m.stage = m.stage ? std::nullopt : std::optional<QString>(QStringLiteral("Etappe")); },
        [](MediaFacts& m) { m.stage = QStringLiteral("Etappe 999"); },
        [](MediaFacts&) {},
    };
    for (size_t c = 0; c < changes.size(); ++c) {
        SCOPED_TRACE(c);
        // Starts from a new copy each time, so the changes do not add up. The last change does
        // nothing and covers the equal case.
        Filled other = reversed;
        MediaFacts facts = other.reference.value(some);
        changes[c](facts);
        other.reference.insert(some, facts);
        other.table.insert(some, facts);
        // Asked from both sides, as equality has to be symmetric.
        EXPECT_EQ(f.table == other.table, f.reference == other.reference);
        EXPECT_EQ(other.table == f.table, other.reference == f.reference);
    }
    Filled more = reversed;
    put(more, factsPath(QStringLiteral("2026/Alpen/neu.jpg")), MediaFacts{});
    EXPECT_EQ(f.table == more.table, f.reference == more.reference);
    EXPECT_FALSE(f.table == more.table);
    EXPECT_TRUE(MediaFactsTable() == filled(0).table);
    EXPECT_FALSE(MediaFactsTable() == f.table);
    // Clearing the copy must leave its source alone, which the size of 120 at the end confirms.
    MediaFactsTable cleared = f.table;
    cleared.clear();
    EXPECT_TRUE(cleared.isEmpty());
    EXPECT_TRUE(cleared == MediaFactsTable());
    EXPECT_FALSE(cleared.contains(some));
    EXPECT_EQ(f.table.size(), 120);
}

TEST(MediaFactsTableTest, ACopyKeepsItsFactsWhenTheOtherChanges)
{
    const Filled f = filled(40);
    MediaFactsTable copy = f.table;
    copy.insert(f.order[3], sampleFacts(99));
    copy.insert(factsPath(QStringLiteral("2026/Alpen/neu.jpg")), sampleFacts(98));
    EXPECT_EQ(f.table.value(f.order[3]), f.reference.value(f.order[3]));
    EXPECT_FALSE(f.table.contains(factsPath(QStringLiteral("2026/Alpen/neu.jpg"))));
    EXPECT_EQ(copy.value(f.order[3]), sampleFacts(99));
    // Replacing the facts of a known path adds no entry; just the new path counts.
    EXPECT_EQ(f.table.size() + 1, copy.size());
    MediaFactsTable reserved;
    // Reserved room must not show: the table still counts as empty and equals one that never
    // reserved.
    reserved.reserve(500);
    EXPECT_TRUE(reserved.isEmpty());
    EXPECT_TRUE(reserved == MediaFactsTable());
    reserved.insert(f.order[0], f.reference.value(f.order[0]));
    EXPECT_EQ(reserved.value(f.order[0]), f.reference.value(f.order[0]));
}

TEST(MediaFactsTableTest, TripsCompareAndHashByTheirFactsAsBefore)
{
    const Filled f = filled(60);
    Trip a;
    a.folder = QStringLiteral("2026/Alpen");
    a.title = QStringLiteral("Alpen");
    a.year = 2026;
    // Only videos are sorted out, so sidecars land among the photos.
    for (const RelativePath& path : f.order)
        (f.reference.value(path).kind == MediaKind::video ? a.videos : a.photos)
            .push_back(LibraryFile{path, 10, std::nullopt});
    a.facts = f.table;
    Trip b = a;
    // Replaces the table that came with the copy by one filled in reverse, so that the trips hold
    // equal facts built in a different order.
    b.facts = MediaFactsTable();
    for (auto it = f.order.rbegin(); it != f.order.rend(); ++it)
        b.facts.insert(*it, f.reference.value(*it));
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(a.editedCount(), b.editedCount());
    EXPECT_EQ(a.dateRange(), b.dateRange());
    EXPECT_EQ(a.cameras(), b.cameras());
    EXPECT_EQ(a.stages(), b.stages());
    EXPECT_EQ(a.devices(), b.devices());
    EXPECT_EQ(a.cover(), b.cover());

    // Entry 5 is not edited, so flipping the flag raises the count by one while the lists of files
    // stay the same.
    Trip c = a;
    MediaFacts edited = c.facts.value(f.order[5]);
    edited.isEdited = !edited.isEdited;
    c.facts.insert(f.order[5], edited);
    EXPECT_NE(a, c);
    EXPECT_NE(a.editedCount(), c.editedCount());
    // The hash leaves the facts out, as it did: equal trips hash alike, and
    // trips differing only in their facts too.
    EXPECT_EQ(qHash(a), qHash(c));
}
