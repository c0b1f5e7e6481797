/*
 * Checks cleanup actions and outcomes as plain values: their JSON form, identity, equality and
 * hash, their byte totals, the junk that may go to the trash and the size count of a folder.
 * Helpers build actions with a fixed place, which the tests write out, read back and compare. Only
 * the stored protocol and the folder count touch the disk. The key names, their order and the
 * layout of the JSON are pinned, so a change to the stored form shows up here.
 */
#include "library/OrganizeCleanup.h"

#include "core/KelvastError.h"
#include "testsupport/TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testsupport/TestPaths.h"
#include <limits>

using namespace kelvast;
using OrganizeCleanup::Action;
using OrganizeCleanup::Done;
using OrganizeCleanup::Outcome;
using OrganizeCleanup::Skipped;

namespace detail_OrganizeCleanupTest {

// The place is text only and is never opened. `bytes` defaults to 0 for tests in which the size
// plays no part.
Action plainAction(Action::Kind kind, const char* path, qint64 bytes = 0)
{
    Action action;
    action.kind = kind;
    action.place = QStringLiteral("/media/jana/Archiv");
    action.path = QString::fromUtf8(path);
    action.bytes = bytes;
    return action;
}

// Joins place and path with a slash for `original`; `now` is a fixed filler. The last five members
// are optionals and stay absent, so they write no keys.
Done doneOf(const Action& action)
{
    return Done{action, action.place + QLatin1Char('/') + action.path, QStringLiteral("/tmp/x"), {}, {}, {}, {}, {}};
}

// Gives the keys in the order in which the object iterates, so the expected lists below must stand
// in that order, sorted by name.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// A file that can't be opened gives an empty array, just like an empty file, so the caller has to
// test for that.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace detail_OrganizeCleanupTest

using namespace detail_OrganizeCleanupTest;

TEST(OrganizeCleanupTest, PlainActionWritesOnlyItsRequiredKeys)
{
    const Action action = plainAction(Action::Kind::move, "2024/Alpen");
    const Json encoded = action.toJson();
    // Absent optionals leave no key at all, not even a null. `bytes` is required and written even
    // when it is 0.
    EXPECT_EQ(keysOf(encoded), (std::vector<std::string>{"bytes", "kind", "path", "place"}));
    EXPECT_EQ(encoded["bytes"], 0);
    EXPECT_EQ(encoded["kind"], "move");
    // The id is kind, place and path joined by bars; the size is not part of it.
    EXPECT_EQ(action.id(), QStringLiteral("move|/media/jana/Archiv|2024/Alpen"));
    EXPECT_EQ(Action::fromJson(encoded), action);

    const Done done{plainAction(Action::Kind::trash, "Cache"),
                    QStringLiteral("/a/Cache"),
                    QStringLiteral("/a/.Trash-1000/files/Cache"),
                    {},
                    {},
                    {},
                    {},
                    {}};
    EXPECT_EQ(keysOf(done.toJson()), (std::vector<std::string>{"action", "now", "original"}));

    // Empty lists are written as [] and not left out, because reading demands both keys. The time
    // is in UTC, in whole seconds with a Z.
    const Json empty = Outcome{QDateTime(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC), {}, {}}.toJson();
    EXPECT_EQ(json::compact(empty), QByteArray(R"({"date":"2026-03-14T09:30:00Z","done":[],"skipped":[]})"));
}

TEST(OrganizeCleanupTest, EveryFieldSurvivesTheStoredForm)
{
    // The fields need not make sense together, as only storage is tested. The size is above
    // 4'294'967'295, so a detour through 32 bits would show.
    Action action = plainAction(Action::Kind::copy, "DCIM/100MSDCF", 5'000'000'000);
    action.target = QStringLiteral("Eingang/Karte");
    action.keep = QStringLiteral("k");
    action.keepPlace = QStringLiteral("/kp");
    action.targetPlace = QStringLiteral("/media/jana/Neu");
    action.junk = OrganizeJunk::Kind::macCopies;
    action.except = QStringList{QStringLiteral("A.ARW"), QStringLiteral("B.ARW")};
    // False and not true, to tell a stored false from an absent value.
    action.merges = false;
    action.sameToTrash = true;
    // The line break has to be escaped in the JSON text and come back as one character.
    action.note = QStringLiteral("Notiz\nzweite Zeile");
    Done done = doneOf(action);
    done.files = 3;
    done.copied = QStringList{QStringLiteral("a")};
    done.sources = QStringList{QStringLiteral("b")};
    done.copy = QStringLiteral("/c");
    done.created = QStringList{};
    const Outcome outcome{QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC),
                          {done},
                          {Skipped{action, QStringLiteral("Der Ort ist nicht da.")}}};

    // Goes through indented text and not just through the Json object, so escaping and number
    // parsing are covered too.
    const Outcome decoded = Outcome::fromJson(json::parse(json::pretty(outcome.toJson())));
    EXPECT_EQ(decoded, outcome);
    // Equal values must have equal hashes, or lookups in QHash and QSet miss them.
    EXPECT_EQ(qHash(decoded), qHash(outcome));
    // A present false and an empty list stay present.
    EXPECT_EQ(decoded.done[0].action.merges, std::optional<bool>(false));
    EXPECT_EQ(decoded.done[0].created, std::optional<QStringList>(QStringList{}));
}

TEST(OrganizeCleanupTest, ReadingIsStrict)
{
    // A valid action; each failing case below changes or removes exactly one of its keys, so the
    // error can come from nothing else.
    const Json base = Json::parse(R"({"kind":"trash","place":"/p","path":"x","bytes":7})");
    // Null and missing optional keys read as absent.
    Json nulls = base;
    for (const char* key :
         {"target", "keep", "keepPlace", "targetPlace", "junk", "except", "merges", "sameToTrash", "note"})
        nulls[key] = nullptr;
    EXPECT_EQ(Action::fromJson(nulls), Action::fromJson(base));
    EXPECT_FALSE(Action::fromJson(nulls).merges.has_value());
    EXPECT_EQ(Action::fromJson(base).bytes, 7);

    struct Case {
        const char* what;
        const char* key;
        // Null can't mark a removed key, since null is itself one of the tested values.
        Json value; // a discarded value removes the key
    };
    // Null passes for the optional keys above but not for a required one such as `path`. Nothing
    // is converted: 7.5 is not cut to 7, "7" is not read as a number and 1 is not taken for true.
    const std::vector<Case> failing{
        {"unknown kind", "kind", "delete"},
        {"missing bytes", "bytes", Json(Json::value_t::discarded)},
        {"missing kind", "kind", Json(Json::value_t::discarded)},
        {"null path", "path", nullptr},
        {"bytes as text", "bytes", "7"},
        {"bytes with fraction", "bytes", 7.5},
        {"unknown junk", "junk", "thumbnails"},
        {"merges as number", "merges", 1},
        {"except as text", "except", "a"},
        {"except of numbers", "except", Json::array({1})},
        {"place as number", "place", 3},
    };
    for (const Case& c : failing) {
        // Starts from a fresh copy, so the change of one case does not reach the next.
        Json value = base;
        if (c.value.is_discarded())
            value.erase(c.key);
        else
            value[c.key] = c.value;
        EXPECT_THROW(Action::fromJson(value), DecodingError) << c.what;
    }

    // A bad nested action fails the whole outcome.
    const Json outcome =
        Json::parse(R"({"date":"2026-03-14T09:30:00Z","done":[{"action":)"
                    R"({"kind":"delete","place":"/p","path":"x","bytes":1},"original":"o","now":"n"}],)"
                    R"("skipped":[]})");
    EXPECT_THROW(Outcome::fromJson(outcome), DecodingError);
    // `skipped` is missing here, which fails although an empty list would be fine. The next line
    // gives the date as a number.
    EXPECT_THROW(Outcome::fromJson(Json::parse(R"({"date":"2026-03-14T09:30:00Z","done":[]})")), DecodingError);
    EXPECT_THROW(Outcome::fromJson(Json::parse(R"({"date":12,"done":[],"skipped":[]})")), DecodingError);
}

TEST(OrganizeCleanupTest, IdentityEqualityAndHashing)
{
    // Same kind, place and path, but 10 and 11 bytes: one identity, two unequal values. Code that
    // compares ids therefore treats them as the same action.
    const Action small = plainAction(Action::Kind::move, "2024/Alpen", 10);
    const Action large = plainAction(Action::Kind::move, "2024/Alpen", 11);
    EXPECT_EQ(small.id(), large.id());
    EXPECT_NE(small, large);
    // Unequal values may share a hash in general; for this fixed pair a difference shows that the
    // size goes into it.
    EXPECT_NE(qHash(small), qHash(large));

    Action absentTarget = small;
    Action emptyTarget = small;
    // An optional that holds a null string is present, and so differs from one without a value.
    emptyTarget.target = QString();
    EXPECT_NE(absentTarget, emptyTarget);
    EXPECT_NE(plainAction(Action::Kind::trash, "a").id(), plainAction(Action::Kind::trashDuplicate, "a").id());

    EXPECT_EQ(OrganizeCleanup::kindFromString(QStringLiteral("trashDuplicate")), Action::Kind::trashDuplicate);
    // Names are matched with their case, and an unknown one gives no value instead of an
    // exception.
    EXPECT_EQ(OrganizeCleanup::kindFromString(QStringLiteral("Move")), std::nullopt);
}

TEST(OrganizeCleanupTest, OutcomeAddsAndCountsBytes)
{
    Outcome outcome{QDateTime(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC),
                    {doneOf(plainAction(Action::Kind::move, "a", 10)),
                     doneOf(plainAction(Action::Kind::transfer, "b", 20)),
                     doneOf(plainAction(Action::Kind::trash, "c", 5))},
                    {Skipped{plainAction(Action::Kind::copy, "d", 1000), QStringLiteral("Nein.")}}};
    // Of 10, 20 and 5 only the trashed 5 count, as a move and a transfer add nothing. The skipped
    // 1000 were never done.
    EXPECT_EQ(outcome.bytes(), 5);

    Outcome joined = outcome;
    // The argument is the object itself, so `add` must not walk a list that grows under it. Three
    // done entries become six and one skipped becomes two.
    joined.add(joined);
    EXPECT_EQ(joined.date, outcome.date);
    ASSERT_EQ(joined.done.size(), 6);
    ASSERT_EQ(joined.skipped.size(), 2);
    // The second half equals the old list, so entries are appended in order and duplicates are
    // kept.
    EXPECT_EQ(joined.done.mid(3), outcome.done);
    EXPECT_EQ(joined.skipped[1], outcome.skipped[0]);
    EXPECT_EQ(joined.bytes(), 10);

    Outcome later{QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC),
                  {doneOf(plainAction(Action::Kind::copy, "e", 100)), doneOf(plainAction(Action::Kind::note, "f", 1)),
                   doneOf(plainAction(Action::Kind::trashDuplicate, "g", 2))},
                  {}};
    outcome.add(later);
    // The date of the receiver stays, even though the added outcome is a year younger.
    EXPECT_EQ(outcome.date, QDateTime(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC));
    EXPECT_EQ(outcome.bytes(), 5 + 100 + 1 + 2);
}

TEST(OrganizeCleanupTest, ByteSumsNeverWrap)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    EXPECT_EQ(OrganizeCleanup::addSizes(40, 2), 42);
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    // Counts read from a protocol or a journal may be anything: a sum past
    // either end stops there, in a debug build too.
    const struct {
        // Signed overflow is undefined in C++, so the limit has to be tested before adding. Twice
        // max / 2 + 1 is exactly one past max and stops there. max + min has opposite signs, can't
        // overflow and must give the exact -1.
        qint64 a, b, sum;
    } cases[] = {
        {max - 1, 1, max},  {max, 1, max},  {max, max, max}, {max / 2 + 1, max / 2 + 1, max},
        {min + 1, -1, min}, {min, -1, min}, {min, min, min}, {max, min, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrganizeCleanup::addSizes(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

TEST(OrganizeCleanupTest, TrashableJunk)
{
    using OrganizeJunk::Kind;
    // Compared as a whole set, so a kind added to or dropped from the trashable ones fails until
    // this list follows.
    const QSet<Kind> expected{Kind::resolveCache,     Kind::editorCache, Kind::lightroomPreviews, Kind::cameraProxies,
                              Kind::lightroomBackups, Kind::installers,  Kind::partialDownloads,  Kind::emptyFolders};
    EXPECT_EQ(OrganizeCleanup::trashableJunk(), expected);
    EXPECT_FALSE(OrganizeCleanup::trashableJunk().contains(Kind::duplicates));
    EXPECT_FALSE(OrganizeCleanup::trashableJunk().contains(Kind::macCopies));
}

TEST(OrganizeCleanupTest, StoredProtocolReadsAndWritesByteForByte)
{
    const QByteArray stored = readAll(kelvast::testing::sourcePath(KELVAST_TEST_DATA "/ordnen-protokoll.json"));
    // Catches a data file that is missing or can't be read before the parser sees empty input.
    ASSERT_FALSE(stored.isEmpty());
    const Outcome outcome = Outcome::fromJson(json::parse(stored));
    EXPECT_EQ(outcome.date, QDateTime(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC));
    ASSERT_EQ(outcome.done.size(), 6);
    ASSERT_EQ(outcome.skipped.size(), 1);
    // 12 GiB, more than 32 bits can hold.
    EXPECT_EQ(outcome.done[0].action.bytes, 12'884'901'888);
    EXPECT_EQ(outcome.done[0].action.merges, std::optional<bool>(true));
    EXPECT_EQ(outcome.done[2].action.junk, OrganizeJunk::Kind::resolveCache);
    EXPECT_EQ(outcome.done[3].files, std::optional<qint64>(2));
    EXPECT_EQ(outcome.done[5].action.path, QStringLiteral("2023/Hochzeit Müller"));
    EXPECT_EQ(outcome.skipped[0].reason, QStringLiteral("Am Ziel liegt schon etwas."));
    // Trash, duplicate and copy count; the move, the transfer and the note of 0 bytes do not add.
    EXPECT_EQ(outcome.bytes(), 4'718'592 + 2'147'483'648 + 52'428'800);
    // Key order, indentation and the end of the text must all match the stored file, not just the
    // values.
    EXPECT_EQ(json::pretty(outcome.toJson()), stored);
}

TEST(OrganizeCleanupTest, FolderBytesCountsEverythingBelowWithoutFollowingLinks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The counted root is a subfolder, so that `gross.bin` lies outside it and is reachable only
    // through links.
    const QString root = dir.filePath(QStringLiteral("Katalog"));
    ASSERT_TRUE(kelvast::testing::writeFile(root + QStringLiteral("/a.bin"), QByteArray(100, 'a')));
    ASSERT_TRUE(kelvast::testing::writeFile(root + QStringLiteral("/.versteckt"), QByteArray(20, 'h')));
    ASSERT_TRUE(kelvast::testing::writeFile(root + QStringLiteral("/Reise Previews.lrdata/0/1/p.lrprev"),
                                            QByteArray(300, 'p')));
    ASSERT_TRUE(kelvast::testing::writeFile(root + QStringLiteral("/Tiefer/Noch/tiefer.bin"), QByteArray(7, 't')));
    ASSERT_TRUE(kelvast::testing::writeFile(dir.filePath(QStringLiteral("gross.bin")), QByteArray(100'000, 'g')));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gross.bin")), root + QStringLiteral("/verweis.bin")));
    // Points to the parent of the root: following it would lead back into `Katalog` again and
    // again, and count `gross.bin` as well.
    ASSERT_TRUE(QFile::link(dir.path(), root + QStringLiteral("/oben")));

    // 427 bytes: the hidden file and the deep folders count, the two links add nothing.
    EXPECT_EQ(folderBytes(root), 100 + 20 + 300 + 7);
    EXPECT_EQ(folderBytes(root + QStringLiteral("/Reise Previews.lrdata")), 300);
    // A missing folder, a plain file and an empty path all give 0 rather than an error.
    EXPECT_EQ(folderBytes(dir.filePath(QStringLiteral("fehlt"))), 0);
    EXPECT_EQ(folderBytes(dir.filePath(QStringLiteral("gross.bin"))), 0);
    EXPECT_EQ(folderBytes(QString()), 0);

    // The limit counts entries of every kind; the ones beyond it add nothing.
    const QString flat = dir.filePath(QStringLiteral("flach"));
    // All files have the same size, so a limit of 3 gives 30 whichever three the directory lists
    // first.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(kelvast::testing::writeFile(flat + QStringLiteral("/f%1").arg(i), QByteArray(10, 'f')));
    EXPECT_EQ(folderBytes(flat, 3), 30);
    EXPECT_EQ(folderBytes(flat, 5), 50);
    // A limit of 0 means no entries at all, not an unlimited count.
    EXPECT_EQ(folderBytes(flat, 0), 0);
    EXPECT_EQ(folderBytes(flat), 50);
}
