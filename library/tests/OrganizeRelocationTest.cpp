/*
 * Checks how an OrganizeRelocation carries paths, and how the records that refer to items or trips
 * follow it. A relocation holds an ordered list of item moves and a separate list of folder moves;
 * the item moves carry paths and records, while the folder moves serve to mirror the change in
 * another root. The first tests pin down the path rules on plain strings, and the later ones hand
 * the same kind of relocation to collections, plans, campaigns and the sidebar arrangement through
 * their relocate methods. The moves are also derived from a cleanup outcome, and a random test
 * compares the carried paths with a slow step-by-step reference.
 */
#include "library/OrganizeRelocation.h"
#include "library/AdventurePlanner.h"
#include "library/CampaignProject.h"
#include "library/LogicalFolder.h"
#include "library/SmartCollection.h"
#include "library/TripArrangement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace kelvast {
namespace {

// The result of make is dereferenced unchecked, so pass text that make accepts as a relative path.
RelativePath rp(const char* text)
{
    return *RelativePath::make(QString::fromUtf8(text));
}

// Fills the item moves in the order given, which is the order they are applied in. The folder
// moves stay empty; a test that needs them appends them itself.
OrganizeRelocation relocation(std::initializer_list<std::pair<const char*, const char*>> moves)
{
    OrganizeRelocation r;
    for (const auto& [from, to] : moves)
        r.moves.append({QString::fromUtf8(from), QString::fromUtf8(to)});
    return r;
}

} // namespace

TEST(OrganizeRelocationTest, CarriesPathsThroughTheMovesInOrder)
{
    // The second move is written for the state after the first: "a/x" becomes "b/x", which then
    // matches "b/x" and ends at "c". With the two swapped it would stop at "b/x".
    const OrganizeRelocation r = relocation({{"a", "b"}, {"b/x", "c"}, {"2026/Alp", "2026/Alpe"}});
    const struct {
        const char* path;
        const char* carried;
    } cases[] = {
        {"a/x", "c"}, // moved twice
        {"a/y", "b/y"}, // moved once
        {"ab/x", "ab/x"}, // a prefix that is no folder
        {"a", "b"}, // the source itself
        {"2026/Alpen/1.jpg", "2026/Alpen/1.jpg"},
        {"2026/Alp/1.jpg", "2026/Alpe/1.jpg"},
        {"A/x", "A/x"}, // case counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.path(QString::fromUtf8(c.path)), QString::fromUtf8(c.carried)) << c.path;

    // Canonically equivalent spellings are the same path.
    const OrganizeRelocation accents = relocation({{"M\xC3\xBCnchen", "Bayern/M\xC3\xBCnchen"}});
    // The move is written with a composed ü and the path with u plus a combining mark. They still
    // match, and the result takes its spelling from the move's target.
    EXPECT_EQ(accents.path(QStringLiteral("Mu\u0308nchen/a.jpg")), QString::fromUtf8("Bayern/M\xC3\xBCnchen/a.jpg"));
    // A carried text that does not normalise leaves the path value as it was.
    EXPECT_EQ(relocation({{"x", "/abs"}}).path(rp("x")), rp("x"));
    // Two items landing on one path are kept once, at the first position.
    EXPECT_EQ(relocation({{"a.jpg", "c.jpg"}, {"b.jpg", "c.jpg"}}).paths({rp("z.jpg"), rp("a.jpg"), rp("b.jpg")}),
              (QList<RelativePath>{rp("z.jpg"), rp("c.jpg")}));
}

TEST(OrganizeRelocationTest, TripFolderOfAPath)
{
    // A leading year folder takes the next folder with it, so "2026/Alpen/Tag 1/a.jpg" gives
    // "2026/Alpen". Without a year the first folder alone is the trip.
    EXPECT_EQ(OrganizeRelocation::trip(QStringLiteral("2026/Alpen/Tag 1/a.jpg")), QStringLiteral("2026/Alpen"));
    EXPECT_EQ(OrganizeRelocation::trip(QStringLiteral("Reisen/Alpen")), QStringLiteral("Reisen"));
    // A year with nothing below it is its own trip.
    EXPECT_EQ(OrganizeRelocation::trip(QStringLiteral("2026")), QStringLiteral("2026"));
    // Four digits are not enough to count as a year: "0999" is treated like an ordinary first
    // folder, so "Alpen" is not added.
    EXPECT_EQ(OrganizeRelocation::trip(QStringLiteral("0999/Alpen")), QStringLiteral("0999"));
    // QString equality does not tell null from empty, so this accepts either for a path without
    // text.
    EXPECT_EQ(OrganizeRelocation::trip(QString()), QString());
}

// Items are carried path by path, whereas the adventure of a collection changes only when its
// items agree on one new trip. The three collections share a.jpg but differ in their adventure and
// their other items.
TEST(OrganizeRelocationTest, ManualCollectionsFollowTheirItems)
{
    LogicalFolderList list;
    LogicalFolder follows = list.create(QStringLiteral("Folgt"), QStringLiteral("2026/Alpen"));
    // c.jpg lies outside the adventure and is not moved, so it must neither hold the adventure
    // back nor get lost.
    list.add({rp("2026/Alpen/a.jpg"), rp("2026/Alpen/b.jpg"), rp("2025/Rom/c.jpg")}, follows.id);
    LogicalFolder split = list.create(QStringLiteral("Geteilt"), QStringLiteral("2026/Alpen"));
    list.add({rp("2026/Alpen/a.jpg"), rp("2026/Alpen/d.jpg")}, split.id);
    LogicalFolder loose = list.create(QStringLiteral("Ohne"), std::nullopt);
    list.add({rp("2026/Alpen/a.jpg")}, loose.id);
    // An arbitrary id that no move can touch; it shows that relocate leaves this set alone.
    const QSet<QUuid> imported{QUuid::createUuid()};
    list.importedFolders = imported;

    // The first two moves share a target on purpose, to force a duplicate within one collection.
    // The third sends d.jpg to a different trip than a.jpg.
    const OrganizeRelocation r = relocation({{"2026/Alpen/a.jpg", "2026/Berge/a.jpg"},
                                             {"2026/Alpen/b.jpg", "2026/Berge/a.jpg"},
                                             {"2026/Alpen/d.jpg", "2026/See/d.jpg"}});
    list.relocate(r);

    // Both items went to one other trip; the unmoved item outside the
    // adventure does not count. Two items landing on one path stay once.
    EXPECT_EQ(list.folders[0].adventureID, QStringLiteral("2026/Berge"));
    // a.jpg and b.jpg both become "2026/Berge/a.jpg"; the second one is dropped and c.jpg keeps
    // its place behind the first.
    EXPECT_EQ(list.folders[0].items, (QList<RelativePath>{rp("2026/Berge/a.jpg"), rp("2025/Rom/c.jpg")}));
    // Items split over two trips: the adventure stays.
    EXPECT_EQ(list.folders[1].adventureID, QStringLiteral("2026/Alpen"));
    // A collection without an adventure does not gain one, although its single item moved to
    // "2026/Berge" and is carried there.
    EXPECT_EQ(list.folders[2].adventureID, std::nullopt);
    EXPECT_EQ(list.folders[2].items, QList<RelativePath>{rp("2026/Berge/a.jpg")});
    EXPECT_EQ(list.importedFolders, imported);

    // An empty relocation, or one with folder moves only, changes nothing.
    const LogicalFolderList before = list;
    OrganizeRelocation foldersOnly;
    // "2026/Berge" is at this point the adventure of the first collection and the folder of its
    // first item, so reading the folder moves here would show up as a difference.
    foldersOnly.folders.append({QStringLiteral("2026/Berge"), QStringLiteral("2027/Berge")});
    list.relocate(foldersOnly);
    list.relocate(OrganizeRelocation{});
    EXPECT_EQ(list, before);
}

// A planned adventure is keyed by its trip folder, so two entries must not end up on the same one.
// When the new trip is taken, the entry that would move stays where it was.
TEST(OrganizeRelocationTest, PlannedAdventuresMoveToTheirNewTripUnlessItIsPlanned)
{
    const QDateTime created = QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC);
    PlannedAdventureList list(
        {PlannedAdventure{QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), created, created, std::nullopt, true},
         PlannedAdventure{QStringLiteral("2026/Rom"), QStringLiteral("Rom"), created, {}, {}, false},
         PlannedAdventure{QStringLiteral("2026/See"), QStringLiteral("See"), created, {}, {}, false},
         PlannedAdventure{QStringLiteral("Reisen"), QStringLiteral("Reisen"), created, {}, {}, false}});
    // "2026/Alpen" is carried to "Reisen/2026/Alpen", whose trip is "Reisen" because the path no
    // longer starts with a year. "2026/Rom" is carried to "2027/Rom/Tag" and cut back to the trip
    // "2027/Rom".
    list.relocate(relocation({{"2026/Alpen", "Reisen/2026/Alpen"}, {"2026/Rom", "2027/Rom/Tag"}}));
    // Collected in list order, since the position of the re-created entry is part of what is
    // checked.
    QStringList folders;
    for (const PlannedAdventure& a : list.adventures)
        folders << a.folder;
    // "Reisen" is planned already, so the Alpen entry keeps its folder; Rom
    // is re-created at the end under its trip folder with all its fields.
    EXPECT_EQ(folders,
              (QStringList{QStringLiteral("2026/Alpen"), QStringLiteral("2026/See"), QStringLiteral("Reisen"),
                           QStringLiteral("2027/Rom")}));
    EXPECT_EQ(list.adventures.last().title, QStringLiteral("Rom"));
    EXPECT_EQ(list.adventures.last().created, created);
}

TEST(OrganizeRelocationTest, SmartCollectionsCarryAdventureRulesToTheTripFolder)
{
    SmartCollection first;
    // The camera rule carries the same text as the moved folder, so a replacement that looked at
    // the text and not at the kind of rule would be caught. The second group names a trip that
    // does not move.
    first.id = QUuid::createUuid();
    first.name = QStringLiteral("Alpen");
    first.groups = {RuleGroup({CollectionRule::adventure(QStringLiteral("2026/Alpen/Tag 1")),
                               CollectionRule::camera(QStringLiteral("2026/Alpen"))}),
                    RuleGroup({CollectionRule::adventure(QStringLiteral("2025/Rom"))})};
    SmartCollection second;
    second.id = QUuid::createUuid();
    second.name = QStringLiteral("Rom");
    second.groups = {RuleGroup({CollectionRule::adventure(QStringLiteral("2025/Rom"))})};
    SmartCollectionList list;
    list.collections = {first, second};

    // The adventure rule goes from "2026/Alpen/Tag 1" to "2026/Alpen-Tirol/Tag 1" and is then
    // shortened to its trip, "2026/Alpen-Tirol".
    list.relocate(relocation({{"2026/Alpen", "2026/Alpen-Tirol"}}));
    // Must stop the test on failure, because the lines below index into the list.
    ASSERT_EQ(list.collections.size(), 2);
    EXPECT_EQ(list.collections[0].id, first.id);
    EXPECT_EQ(list.collections[0].groups[0].anyOf[0], CollectionRule::adventure(QStringLiteral("2026/Alpen-Tirol")));
    EXPECT_EQ(list.collections[0].groups[0].anyOf[1], CollectionRule::camera(QStringLiteral("2026/Alpen")));
    EXPECT_EQ(list.collections[0].groups[1], first.groups[1]);
    // A collection whose rules name no moved folder compares equal as a whole, id and name
    // included.
    EXPECT_EQ(list.collections[1], second);
}

namespace detail_relocation_test {

using OrganizeCleanup::Action;
using OrganizeCleanup::Done;

// Path and target are relative to place, unlike the absolute paths that done records for the
// items.
Action moveAction(const QString& place, const char* path, const char* target)
{
    Action a;
    a.kind = Action::Kind::move;
    a.place = place;
    a.path = QString::fromUtf8(path);
    a.target = QString::fromUtf8(target);
    return a;
}

// One finished step: the action as planned, with the absolute path an item had before and the one
// it has now. Several of these may share one action, as when a folder move is merged item by item.
Done done(const Action& action, const QString& original, const QString& now)
{
    Done d;
    d.action = action;
    d.original = original;
    d.now = now;
    return d;
}

// The rule a relocation follows, written out the slow way: every move in
// turn against the composed path.
QString sequential(const QList<OrganizeRelocation::Move>& moves, const QString& path)
{
    // Matching is done on composed text throughout, so both the path and the two ends of a move
    // are normalised before they are compared.
    QString p = unicode::nfc(path);
    bool moved = false;
    for (const auto& move : moves) {
        const QString from = unicode::nfc(move.from);
        // An exact match replaces the whole path. The other branch needs the slash after the
        // source, so that a move of "Alp" leaves "Alpen/1.jpg" alone.
        if (p == from) {
            p = unicode::nfc(move.to);
            moved = true;
        } else if (p.startsWith(from + QLatin1Char('/'))) {
            // The remainder keeps its leading slash: with "a" moved to "b", "a/x" leaves "/x" and
            // gives "b/x".
            p = unicode::nfc(move.to) + p.mid(from.size());
            moved = true;
        }
    }
    // A path that no move changed comes back in the caller's own spelling, not in the composed
    // one. The same holds for a path that was moved and ends where it began.
    return moved && unicode::nfc(path) != p ? p : path;
}

} // namespace detail_relocation_test

// Finished steps name absolute paths, while a relocation is relative to the library. The test
// covers how the one is turned into the other, including a library reached through a link and
// steps that must add nothing.
TEST(OrganizeRelocationTest, DerivesItsMovesFromACleanupOutcome)
{
    using namespace detail_relocation_test;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString real = dir.filePath(QStringLiteral("Platte/Bibliothek"));
    // Just the library folder and the link to it exist on disk. The items named below are not
    // created, so their moves have to come from the recorded paths.
    ASSERT_TRUE(QDir().mkpath(real));
    const QString link = dir.filePath(QStringLiteral("Verweis"));
    ASSERT_TRUE(QFile::link(real, link));
    // A sibling of the real library folder, hence outside it.
    const QString outside = dir.filePath(QStringLiteral("Platte/Eingang"));

    OrganizeCleanup::Outcome outcome;
    // One move action that moved three items inside the library: three item
    // moves, one folder move. Written through the link and resolved alike.
    const Action sorting = moveAction(link, "Import/Alpen", "2026/Alpen");
    outcome.done.append(done(sorting, link + "/Import/Alpen/a.jpg", link + "/2026/Alpen/a.jpg"));
    outcome.done.append(done(sorting, real + "/Import/Alpen/b.jpg", real + "/2026/Alpen/b.jpg"));
    // Here the old path is written through the link and the new one resolved, and both need
    // tidying: "./c.jpg" becomes "c.jpg", and "x/../c.jpg" becomes "c.jpg" although no folder x
    // exists.
    outcome.done.append(done(sorting, link + "/Import/Alpen/./c.jpg", real + "/2026/Alpen/x/../c.jpg"));
    // A move out of the library adds nothing, not even its folder move.
    const Action leaving = moveAction(link, "Rom", "../Eingang/Rom");
    outcome.done.append(done(leaving, link + "/Rom/r.jpg", outside + "/Rom/r.jpg"));
    // A duplicate whose twin stays in the same place lives on as that twin;
    // one whose twin lies on another place, or has no twin named, adds nothing.
    Action duplicate;
    duplicate.kind = Action::Kind::trashDuplicate;
    duplicate.place = real;
    duplicate.path = QStringLiteral("2025/Rom/IMG 2.jpg");
    duplicate.keep = QStringLiteral("2025/Rom/IMG.jpg");
    // The item itself went to the bin, but references to "IMG 2.jpg" should lead to the kept
    // "IMG.jpg". The expected move therefore ends at keep and not at the path in the bin.
    outcome.done.append(done(duplicate, real + "/2025/Rom/IMG 2.jpg", dir.filePath("Papierkorb/IMG 2.jpg")));
    Action elsewhere = duplicate;
    // Naming another place for the twin is enough to rule it out: a path relative to this library
    // could not refer to it.
    elsewhere.keepPlace = outside;
    outcome.done.append(done(elsewhere, real + "/2025/Rom/IMG 3.jpg", dir.filePath("Papierkorb/IMG 3.jpg")));
    Action untwinned = duplicate;
    untwinned.keep.reset();
    outcome.done.append(done(untwinned, real + "/2025/Rom/IMG 4.jpg", dir.filePath("Papierkorb/IMG 4.jpg")));
    // Trash steps move nothing that is referenced; skipped steps are not read.
    Action junk;
    junk.kind = Action::Kind::trash;
    junk.place = real;
    junk.path = QStringLiteral(".DS_Store");
    outcome.done.append(done(junk, real + "/.DS_Store", dir.filePath("Papierkorb/.DS_Store")));
    outcome.skipped.append({moveAction(real, "Skip", "2026/Skip"), QStringLiteral("Ziel belegt")});

    using Moves = QList<OrganizeRelocation::Move>;
    // In the order of the finished steps, which has to be kept because moves are applied in turn.
    const Moves items{{"Import/Alpen/a.jpg", "2026/Alpen/a.jpg"},
                      {"Import/Alpen/b.jpg", "2026/Alpen/b.jpg"},
                      {"Import/Alpen/c.jpg", "2026/Alpen/c.jpg"},
                      {"2025/Rom/IMG 2.jpg", "2025/Rom/IMG.jpg"}};
    const OrganizeRelocation throughLink(outcome, link);
    EXPECT_EQ(throughLink.moves, items);
    // The three sorting steps share one action, so its folder move appears once.
    EXPECT_EQ(throughLink.folders, (Moves{{"Import/Alpen", "2026/Alpen"}}));

    // Given with its links resolved, the library does not know paths written
    // through the link.
    const OrganizeRelocation resolved(outcome, real);
    // b.jpg and the duplicate are the entries recorded with resolved paths. a.jpg and c.jpg start
    // from a path written through the link and drop out.
    EXPECT_EQ(resolved.moves, (Moves{items[1], items[3]}));
    EXPECT_TRUE(resolved.folders.isEmpty()); // the action names its place through the link

    EXPECT_EQ(OrganizeRelocation(OrganizeCleanup::Outcome{}, real), OrganizeRelocation{});
}

// Covers three uses of one relocation: asking for the trip a moved path now belongs to, undoing
// it, and repeating its folder moves below another root.
TEST(OrganizeRelocationTest, TripOfTheNewPlaceInverseAndMirror)
{
    using namespace detail_relocation_test;
    OrganizeRelocation r = relocation({{"2026/Alpen", "Reisen/2026/Alpen"}, {"x.jpg", "2025/Rom/x.jpg"}});
    r.folders.append({QStringLiteral("Import"), QStringLiteral("2026/Import")});
    r.folders.append({QStringLiteral("Fehlt"), QStringLiteral("2026/Fehlt")});
    // Carried to "Reisen/2026/Alpen/Tag 1/a.jpg" first and cut to its trip afterwards.
    EXPECT_EQ(r.tripFor(QStringLiteral("2026/Alpen/Tag 1/a.jpg")), QStringLiteral("Reisen"));
    EXPECT_EQ(r.tripFor(QStringLiteral("x.jpg")), QStringLiteral("2025/Rom"));
    // Only item moves carry: a folder move names "Import", yet it did not move.
    EXPECT_EQ(r.tripFor(QStringLiteral("Import/b.jpg")), std::nullopt);
    // No move touches this path. The answer is nothing rather than its present trip, so a caller
    // can tell "not moved" from "moved".
    EXPECT_EQ(r.tripFor(QStringLiteral("2026/Rom/c.jpg")), std::nullopt);

    // Undoing swaps the ends of a move and reverses both lists, since the last move must be taken
    // back first. That is why the second move and the second folder move now lead.
    const OrganizeRelocation back = r.inverse();
    EXPECT_EQ(back.moves.first().from, QStringLiteral("2025/Rom/x.jpg"));
    EXPECT_EQ(back.folders.first().to, QStringLiteral("Fehlt"));
    EXPECT_EQ(back.path(r.path(QStringLiteral("2026/Alpen/Tag 1/a.jpg"))), QStringLiteral("2026/Alpen/Tag 1/a.jpg"));
    EXPECT_EQ(back.inverse(), r);
    EXPECT_EQ(OrganizeRelocation{}.inverse(), OrganizeRelocation{});

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Nothing there: no action; the item moves are never looked at.
    EXPECT_TRUE(r.mirrorActions(root.path()).isEmpty());
    // "Import" is the source of a folder move. "2026/Alpen" is the source of an item move and must
    // yield no action even though it exists.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Import/Tag 1")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("2026/Alpen")));
    // The link's target is not created, so a check that follows links would report "Fehlt" as
    // absent and lose its action.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("nirgends")), root.filePath(QStringLiteral("Fehlt"))));
    const QList<Action> actions = r.mirrorActions(root.path());
    ASSERT_EQ(actions.size(), 2); // a dangling link is something too
    Action expected;
    expected.kind = Action::Kind::move;
    expected.place = root.path();
    expected.path = QStringLiteral("Import");
    expected.target = QStringLiteral("2026/Import");
    // Compared as a whole below, so the mirrored move must also carry this flag, which moveAction
    // does not set.
    expected.merges = true;
    EXPECT_EQ(actions[0], expected);
    EXPECT_EQ(actions[1].path, QStringLiteral("Fehlt"));
}

// Rekeying can bring two entries onto one key, and a QHash has no dependable iteration order. The
// rules for who wins therefore have to decide the result by themselves.
TEST(OrganizeRelocationTest, RekeysDictionaries)
{
    const OrganizeRelocation r =
        relocation({{"b", "a"}, {"2026/Alpen", "Reisen/2026/Alpen"}, {"d", "e"}, {"c", "e"}, {"2026/Rom", "2027/Rom"}});
    // An unmoved key keeps its value against a moved one; of two moved keys
    // landing on one, the smaller old key wins.
    const QHash<QString, int> byPath{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"f", 5}};
    // "b" moves onto the held "a" and loses its 2. "c" and "d" both reach "e", where "c" wins with
    // 3 as the smaller key, although the move of "d" comes first in the list.
    EXPECT_EQ(r.rekeyed(byPath), (QHash<QString, int>{{"a", 1}, {"e", 3}, {"f", 5}}));
    const QMap<QString, int> sorted{{"a", 1}, {"b", 2}};
    EXPECT_EQ(r.rekeyed(sorted), (QMap<QString, int>{{"a", 1}}));

    // "Reisen" holds an empty text on purpose: a key counts as held whatever its value, so "Alpen"
    // must not replace it.
    const QHash<QString, QString> byTrip{{"2026/Alpen", "Alpen"},
                                         {"2026/Rom", "Rom"},
                                         {"2027/Rom", "schon da"},
                                         {"Reisen", QString()},
                                         {"2025/See", "See"}};
    // The moved trip goes to the trip folder of its new place, unless held.
    EXPECT_EQ(r.rekeyedTrips(byTrip),
              (QHash<QString, QString>{{"2027/Rom", "schon da"}, {"Reisen", QString()}, {"2025/See", "See"}}));
    // With "Reisen" free, the moved entry arrives there: "2026/Alpen" is carried to
    // "Reisen/2026/Alpen", whose trip is "Reisen".
    const QHash<QString, QString> alone{{"2026/Alpen", "Alpen"}};
    EXPECT_EQ(r.rekeyedTrips(alone), (QHash<QString, QString>{{"Reisen", "Alpen"}}));
    EXPECT_EQ(OrganizeRelocation{}.rekeyed(byPath), byPath);

    // A key held in decomposed form holds its composed spelling too.
    const OrganizeRelocation accents = relocation({{"2026/Rom", "2026/M\u00FCnchen/Rom"}, {"x.jpg", "M\u00FC.jpg"}});
    const QHash<QString, int> decomposed{{QStringLiteral("2026/Mu\u0308nchen"), 1},
                                         {QStringLiteral("2026/Rom"), 2},
                                         {QStringLiteral("Mu\u0308.jpg"), 3},
                                         {QStringLiteral("x.jpg"), 4}};
    // "2026/Rom" leads to the trip "2026/München" and "x.jpg" to "Mü.jpg". Both are held in
    // decomposed form, so the moved values 2 and 4 are dropped and the held keys keep their
    // spelling.
    EXPECT_EQ(accents.rekeyedTrips(decomposed),
              (QHash<QString, int>{{QStringLiteral("2026/Mu\u0308nchen"), 1}, {QStringLiteral("Mu\u0308.jpg"), 3}}));
    // Without the cut to the trip, "2026/München/Rom" is a key of its own and keeps its 2; "x.jpg"
    // still loses to the held name.
    EXPECT_EQ(accents.rekeyed(decomposed),
              (QHash<QString, int>{{QStringLiteral("2026/Mu\u0308nchen"), 1},
                                   {QStringLiteral("2026/M\u00FCnchen/Rom"), 2},
                                   {QStringLiteral("Mu\u0308.jpg"), 3}}));
}

// A record follows its adventure folder if that folder moved. Otherwise its items decide, and they
// must agree on one trip.
TEST(OrganizeRelocationTest, AdventureOfARecord)
{
    const OrganizeRelocation r =
        relocation({{"2026/Alpen/a.jpg", "2026/Alpen-Tirol/a.jpg"}, {"2025/Rom", "2025/Roma"}});
    // The first two rows are the limits: no adventure stays none even when an item moved, and
    // without items there is nothing to follow.
    const struct {
        std::optional<QString> adventure;
        QList<RelativePath> items;
        std::optional<QString> expected;
    } cases[] = {
        {std::nullopt, {rp("2026/Alpen/a.jpg")}, std::nullopt},
        {QStringLiteral("2026/Alpen"), {}, QStringLiteral("2026/Alpen")},
        {QStringLiteral("2026/Alpen"), {rp("2026/Alpen/a.jpg")}, QStringLiteral("2026/Alpen-Tirol")},
        // An item inside that stayed keeps the record in two trips.
        {QStringLiteral("2026/Alpen"), {rp("2026/Alpen/a.jpg"), rp("2026/Alpen/b.jpg")}, QStringLiteral("2026/Alpen")},
        // Items neither inside nor moved do not count.
        {QStringLiteral("2026/Alpen"), {rp("2026/Alpen/a.jpg"), rp("2024/x.jpg")}, QStringLiteral("2026/Alpen-Tirol")},
        {QStringLiteral("2026/Alpen"), {rp("2024/x.jpg")}, QStringLiteral("2026/Alpen")},
        // A moved adventure folder decides by itself.
        {QStringLiteral("2025/Rom"), {rp("2026/Alpen/a.jpg")}, QStringLiteral("2025/Roma")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.adventure(c.adventure, c.items), c.expected)
            << c.adventure.value_or(QStringLiteral("-")).toStdString();
}

// The written form must read back to an equal value. Unknown keys are tolerated, while a missing
// list, a missing end of a move or a wrong type is an error.
TEST(OrganizeRelocationTest, JsonFormNeedsBothListsAndIgnoresTheRest)
{
    OrganizeRelocation r = relocation({{"a", "b"}, {"M\xC3\xBCnchen/1.jpg", "2026/M\xC3\xBCnchen/1.jpg"}});
    r.folders.append({QStringLiteral("Import"), QStringLiteral("2026/Import")});
    const Json written = r.toJson();
    // Compares parsed values, so the line break and spacing in the literal do not matter.
    EXPECT_EQ(written, Json::parse(R"({"folders":[{"from":"Import","to":"2026/Import"}],
        "moves":[{"from":"a","to":"b"},{"from":"München/1.jpg","to":"2026/München/1.jpg"}]})"));
    EXPECT_EQ(OrganizeRelocation::fromJson(written), r);
    EXPECT_EQ(
        OrganizeRelocation::fromJson(Json::parse(R"({"moves":[{"from":"a","to":"b","why":1}],"folders":[],"x":2})")),
        relocation({{"a", "b"}}));
    // In order: no folders, no moves, a move without its target, an object where a list belongs, a
    // number as a path, and a list at the top level.
    for (const char* bad : {R"({"moves":[]})", R"({"folders":[]})", R"({"moves":[{"from":"a"}],"folders":[]})",
                            R"({"moves":{},"folders":[]})", R"({"moves":[{"from":1,"to":"b"}],"folders":[]})", "[]"})
        EXPECT_THROW(OrganizeRelocation::fromJson(Json::parse(bad)), DecodingError) << bad;
    // Equal relocations must hash alike, or they could not be found again as keys in a QHash or
    // QSet.
    EXPECT_EQ(qHash(r), qHash(OrganizeRelocation::fromJson(written)));
}

// Random trees of folders and files, and random moves of files and folders
// to places nothing ever stood at, applied to the tree as the cleanup would.
TEST(OrganizeRelocationTest, CarriesEveryFileOfRandomTreesToItsFinalPlace)
{
    using namespace detail_relocation_test;
    // Chosen to collide nearly: one name is a prefix of another, two differ in case, and two are
    // the composed and decomposed spelling of the same name.
    const QStringList names{"Alp", "Alpen", "A", "a", "M\xC3\xBC", "Mu\xCC\x88", "2026", "x"};
    for (unsigned seed = 1; seed <= 60; ++seed) {
        // Seeded by the loop counter, so a failing tree can be rebuilt from the seed in the
        // message.
        std::mt19937 random(seed);
        // Yields 0 to n - 1; n must not be 0.
        const auto pick = [&random](qsizetype n) { return qsizetype(random() % quint32(n)); };
        // original → current
        std::map<QString, QString> files;
        for (int i = 0; i < 40; ++i) {
            QString path;
            const int depth = 1 + int(pick(3));
            for (int d = 0; d < depth; ++d)
                path += names[pick(names.size())] + QLatin1Char('/');
            // The running number keeps file names distinct, so the 40 files stay 40 entries even
            // where their folders coincide.
            path += QStringLiteral("f%1.jpg").arg(i);
            files.emplace(unicode::nfc(path), unicode::nfc(path));
        }
        OrganizeRelocation r;
        // Appended to each new target name, which keeps targets from meeting anything that stood
        // there before. Two files thus never merge, and the inverse can bring each one back.
        int fresh = 0;
        for (int step = 0; step < 25; ++step) {
            // The source: a file or one of its folders, as it is now.
            auto it = files.begin();
            std::advance(it, pick(qsizetype(files.size())));
            const QStringList parts = it->second.split(QLatin1Char('/'));
            // Takes at least one leading part. For "a/x/f3.jpg" the source is "a", "a/x" or the
            // file itself.
            const QString from = QStringList(parts.mid(0, 1 + pick(parts.size()))).join(QLatin1Char('/'));
            // The target: a new name in the library or below a folder that exists.
            QString to = names[pick(names.size())] + QString::number(++fresh);
            if (pick(2) == 0) {
                auto other = files.begin();
                std::advance(other, pick(qsizetype(files.size())));
                const QString parent = other->second.section(QLatin1Char('/'), 0, -2);
                // A folder cannot move into itself or below itself, and a file at the top has no
                // parent. In these cases the target stays a new name at the top level.
                if (!parent.isEmpty() && parent != from && !parent.startsWith(from + QLatin1Char('/')))
                    to = parent + QLatin1Char('/') + to;
            }
            // The target is stored as spelled, possibly decomposed, while the tree below keeps
            // composed text. The relocation has to normalise it to reach the same place.
            r.moves.append({from, to});
            for (auto& [original, now] : files)
                if (now == from || now.startsWith(from + QLatin1Char('/')))
                    now = unicode::nfc(to) + now.mid(from.size());
        }
        const OrganizeRelocation back = r.inverse();
        QList<RelativePath> originals;
        for (const auto& [original, now] : files) {
            ASSERT_EQ(r.path(original), now) << "seed " << seed << ": " << original.toStdString();
            ASSERT_EQ(back.path(now), original) << "seed " << seed << ": " << now.toStdString();
            // Appended in the map's order, which the final loop relies on.
            originals.append(rp(original.toUtf8().constData()));
            // Decomposed spellings, prefixes and near misses carry as the rule says.
            for (const QString& probe : {unicode::nfd(original), original.section(QLatin1Char('/'), 0, 0),
                                         original + QStringLiteral("x"), original.section(QLatin1Char('/'), 0, -2)})
                ASSERT_EQ(r.path(probe), sequential(r.moves, probe)) << "seed " << seed << ": " << probe.toStdString();
        }
        const QList<RelativePath> carried = r.paths(originals);
        // No two files share a final place, so nothing may be dropped as a duplicate. The check
        // also keeps the iterator below from running past the end of the map.
        ASSERT_EQ(carried.size(), originals.size());
        // Walks the map in step with the carried list, comparing the results by position.
        auto now = files.cbegin();
        for (const RelativePath& path : carried)
            ASSERT_EQ(path.string(), (now++)->second);
    }
}

// Kinds, membership, last use and parents are keyed by trip and follow it. Covers follow the item
// they show instead, and the entries keyed by group must not change.
TEST(OrganizeRelocationTest, SidebarArrangementFollowsTheTrips)
{
    const QDateTime used = QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC);
    TripArrangement a;
    a.kinds = {{"2026/Alpen", TripKind::shoot}, {"2026/See", TripKind::collection}};
    a.membership = {{"2026/Alpen", "eigene"}};
    a.lastUsed = {{"2026/Alpen", used}};
    // A trip stands here both as key and as value, and the first two entries name each other so
    // that both sides are checked.
    a.parents = {{"2026/Alpen", "2025/Rom"}, {"2025/Rom", "2026/Alpen"}, {"2024/Oslo", "2024/Bergen"}};
    a.customGroups = {TripGroup{QStringLiteral("eigene"), QStringLiteral("Eigene")}};
    a.collapsed = {QStringLiteral("eigene")};
    a.sorts = {{"eigene", TripSort::name}};
    a.covers = {{"2026/Alpen", "2026/Alpen/a.jpg"}, // the cover moves to another trip
                {"2026/Berge", "2026/Berge/b.jpg"}, // unmoved: keeps its trip
                {"2026/Alm", "2026/Alm/c.jpg"}, // moves onto Berge: dropped
                {"2026/See", "2026/See/s.jpg"}, // its trip moves
                {"2026/Tal", "2026/Tal/t.jpg"}, // both land on Wald; the smaller key wins
                {"2026/Tau", "2026/Tau/u.jpg"}};
    const TripArrangement before = a;
    // The second move starts from the place the first one leads to: the Alpen cover goes to
    // "2026/Alpen-Tirol/a.jpg" and on to "2026/Berge/a.jpg".
    const OrganizeRelocation r = relocation({{"2026/Alpen", "2026/Alpen-Tirol"},
                                             {"2026/Alpen-Tirol/a.jpg", "2026/Berge/a.jpg"},
                                             {"2026/Alm/c.jpg", "2026/Berge/c.jpg"},
                                             {"2026/See", "Reisen/See"},
                                             {"2026/Tau/u.jpg", "2026/Wald/u.jpg"},
                                             {"2026/Tal/t.jpg", "2026/Wald/t.jpg"}});
    a.relocate(r);
    // "2026/See" is carried to "Reisen/See", and since that path has no year its trip is "Reisen".
    EXPECT_EQ(a.kinds,
              (QHash<QString, TripKind>{{"2026/Alpen-Tirol", TripKind::shoot}, {"Reisen", TripKind::collection}}));
    EXPECT_EQ(a.membership, (QHash<QString, QString>{{"2026/Alpen-Tirol", "eigene"}}));
    EXPECT_EQ(a.lastUsed, (QHash<QString, QDateTime>{{"2026/Alpen-Tirol", used}}));
    EXPECT_EQ(a.parents,
              (QHash<QString, QString>{
                  {"2026/Alpen-Tirol", "2025/Rom"}, {"2025/Rom", "2026/Alpen-Tirol"}, {"2024/Oslo", "2024/Bergen"}}));
    // Alpen and Alm both arrive at Berge, which holds an unmoved cover, so both are dropped and
    // Alpen-Tirol gets none. Tal wins Wald over Tau by its key, although the move for Tau is
    // listed first.
    EXPECT_EQ(a.covers,
              (QHash<QString, QString>{{"2026/Berge", "2026/Berge/b.jpg"},
                                       {"Reisen", "Reisen/See/s.jpg"},
                                       {"2026/Wald", "2026/Wald/t.jpg"}}));
    EXPECT_EQ(a.customGroups, before.customGroups);
    EXPECT_EQ(a.collapsed, before.collapsed);
    EXPECT_EQ(a.sorts, before.sorts);

    // A moved kind does not replace one the target trip had already.
    TripArrangement held;
    held.kinds = {{"2026/Alpen", TripKind::shoot}, {"2026/Alpen-Tirol", TripKind::collection}};
    held.relocate(relocation({{"2026/Alpen", "2026/Alpen-Tirol"}}));
    // The old key disappears either way; its kind "shoot" is given up in favour of the one already
    // held.
    EXPECT_EQ(held.kinds, (QHash<QString, TripKind>{{"2026/Alpen-Tirol", TripKind::collection}}));

    OrganizeRelocation foldersOnly;
    foldersOnly.folders.append({QStringLiteral("2026/Berge"), QStringLiteral("2027/Berge")});
    // The arrangement holds a cover for "2026/Berge" at this point, so following the folder move
    // would change it.
    const TripArrangement now = a;
    a.relocate(foldersOnly);
    a.relocate(OrganizeRelocation{});
    EXPECT_EQ(a, now);
}

TEST(OrganizeRelocationTest, CampaignProjectsCarryTheirItemsDeletedOnesToo)
{
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC);
    CampaignProjectList list;
    const CampaignProject live = list.create(QStringLiteral("Kampagne"), at);
    list.add({rp("2026/Alpen/a.jpg"), rp("2026/Alpen/b.jpg"), rp("2025/Rom/c.jpg")}, live.id);
    const CampaignProject gone = list.create(QStringLiteral("Alt"), at);
    list.add({rp("2026/Alpen/a.jpg")}, gone.id);
    // The project stays in the list marked as deleted, which is why it can still be read at index
    // 1 below.
    list.delete_(gone.id, at);
    const OrganizeRelocation r =
        relocation({{"2026/Alpen/a.jpg", "2026/Berge/a.jpg"}, {"2026/Alpen/b.jpg", "2026/Berge/a.jpg"}});
    list.relocate(r);
    // Both Alpen items land on "2026/Berge/a.jpg" and are kept once, ahead of the unmoved c.jpg.
    EXPECT_EQ(list.projects()[0].items(), (QList<RelativePath>{rp("2026/Berge/a.jpg"), rp("2025/Rom/c.jpg")}));
    EXPECT_EQ(list.projects()[1].items(), QList<RelativePath>{rp("2026/Berge/a.jpg")});
    // Carrying the items must not bring a deleted project back.
    EXPECT_TRUE(list.projects()[1].isDeleted());
    EXPECT_EQ(list.projects()[0].name, QStringLiteral("Kampagne"));
    const CampaignProjectList now = list;
    list.relocate(OrganizeRelocation{});
    EXPECT_EQ(list, now);
}

} // namespace kelvast
