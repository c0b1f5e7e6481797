#include "library/TripArrangement.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kelvast;

static Trip arrangementTrip(const char* folder, const char* title, QStringList photos = {})
{
    Trip trip;
    trip.folder = QString::fromUtf8(folder);
    trip.title = QString::fromUtf8(title);
    for (const QString& p : photos) {
        const LibraryFile f{*RelativePath::make(p), 1, std::nullopt};
        trip.photos.push_back(f);
        trip.facts.insert(f.path,
                          MediaFacts{MediaKind::photo, std::nullopt, std::nullopt, std::nullopt, false, std::nullopt});
    }
    return trip;
}

static QStringList arrangementFolders(const QList<Trip>& trips)
{
    QStringList folders;
    for (const Trip& t : trips)
        folders << t.folder;
    return folders;
}

TEST(TripArrangementTest, GroupsAndMembership)
{
    TripArrangement a;
    EXPECT_FALSE(a.addGroup(QStringLiteral("  \n")));
    const TripGroup family = *a.addGroup(QStringLiteral(" Familie "));
    const TripGroup family2 = *a.addGroup(QStringLiteral("Familie"));
    EXPECT_EQ(family.name, QStringLiteral("Familie"));
    EXPECT_NE(family.id, family2.id);
    EXPECT_EQ(family.id.size(), 36);
    EXPECT_EQ(family.id, family.id.toUpper());

    // A group taken back returns under its own id; an id a group holds, a
    // built-in one or an empty text gives a new one.
    const TripGroup back =
        *a.addGroup(QStringLiteral("Zurück"), QStringLiteral("A1B2C3D4-0000-4000-8000-000000000001"));
    EXPECT_EQ(back.id, QStringLiteral("A1B2C3D4-0000-4000-8000-000000000001"));
    for (const QString& taken : {back.id, QStringLiteral("abenteuer"), QStringLiteral("menschen"), QString()}) {
        const TripGroup other = *a.addGroup(QStringLiteral("Noch eine"), taken);
        EXPECT_NE(other.id, taken);
        EXPECT_EQ(other.id.size(), 36);
        a.customGroups.removeLast();
    }
    a.customGroups.removeIf([&back](const TripGroup& g) { return g.id == back.id; });

    a.move(QStringLiteral("2026/Alpen"), QStringLiteral("erfunden"));
    EXPECT_TRUE(a.membership.isEmpty());
    a.move(QStringLiteral("2026/Alpen"), QStringLiteral("menschen"));
    EXPECT_EQ(a.groupOf(QStringLiteral("2026/Alpen")), QStringLiteral("menschen"));
    a.move(QStringLiteral("2026/Alpen"), QStringLiteral("abenteuer"));
    EXPECT_FALSE(a.membership.contains(QStringLiteral("2026/Alpen")));
    a.move(QStringLiteral("2026/Rom"), family.id);
    a.setCollapsed(true, family.id);
    a.setSort(TripSort::name, family.id);
    a.setSort(TripSort::date, QStringLiteral("abenteuer"));
    EXPECT_FALSE(a.sorts.contains(QStringLiteral("abenteuer")));

    const TripArrangement before = a;
    a.removeGroup(QStringLiteral("abenteuer"));
    a.removeGroup(QStringLiteral("menschen"));
    a.renameGroup(QStringLiteral("menschen"), QStringLiteral("Leute"));
    EXPECT_EQ(a, before);

    a.renameGroup(family.id, QStringLiteral("Familie & Freunde"));
    EXPECT_EQ(a.group(family.id)->name, QStringLiteral("Familie & Freunde"));
    a.removeGroup(family.id);
    EXPECT_EQ(a.groupOf(QStringLiteral("2026/Rom")), QStringLiteral("abenteuer"));
    EXPECT_FALSE(a.isCollapsed(family.id));
    EXPECT_FALSE(a.sorts.contains(family.id));
    // A membership naming a vanished group counts as "abenteuer".
    a.membership.insert(QStringLiteral("2026/Rom"), QStringLiteral("weg"));
    EXPECT_EQ(a.groupOf(QStringLiteral("2026/Rom")), QStringLiteral("abenteuer"));
}

TEST(TripArrangementTest, ApplySortsAndCovers)
{
    const QList<Trip> trips{arrangementTrip("2026/Tag 10", "Tag 10"), arrangementTrip("2026/Tag 2", "Tag 2"),
                            arrangementTrip("2025/Tag 2", "Tag 2"),
                            arrangementTrip("2025/Rom", "Rom", {"2025/Rom/a.jpg", "2025/Rom/b.jpg", "2025/Rom/c.jpg"})};
    TripArrangement a;
    const TripGroup own = *a.addGroup(QStringLiteral("Eigen"));
    ArrangedLibrary arranged = a.apply(trips);
    ASSERT_EQ(arranged.sections.size(), 3);
    EXPECT_EQ(arrangementFolders(arranged.sections[0].trips), arrangementFolders(trips));
    ASSERT_EQ(arranged.sidebarSections().size(), 2); // empty "Menschen" hidden, empty own group shown
    EXPECT_EQ(arranged.sidebarSections()[1].group, own);

    a.setSort(TripSort::name, QStringLiteral("abenteuer"));
    EXPECT_EQ(arrangementFolders(a.apply(trips).sections[0].trips),
              (QStringList{QStringLiteral("2025/Rom"), QStringLiteral("2026/Tag 2"), QStringLiteral("2025/Tag 2"),
                           QStringLiteral("2026/Tag 10")}));

    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC);
    a.setSort(TripSort::recent, QStringLiteral("abenteuer"));
    a.markUsed(QStringLiteral("2025/Tag 2"), now.addDays(-7));
    a.markUsed(QStringLiteral("2025/Rom"), now.addDays(-1));
    EXPECT_EQ(arrangementFolders(a.apply(trips).sections[0].trips),
              (QStringList{QStringLiteral("2025/Rom"), QStringLiteral("2025/Tag 2"), QStringLiteral("2026/Tag 10"),
                           QStringLiteral("2026/Tag 2")}));

    a.move(QStringLiteral("2026/Tag 2"), QStringLiteral("menschen"));
    a.kinds.insert(QStringLiteral("2025/Rom"), TripKind::shoot);
    a.covers.insert(QStringLiteral("2025/Rom"), QStringLiteral("2025/Rom/c.jpg"));
    arranged = a.apply(trips);
    EXPECT_EQ(arranged.sidebarSections().size(), 3);
    EXPECT_EQ(arrangementFolders(arranged.sections[1].trips), QStringList{QStringLiteral("2026/Tag 2")});
    EXPECT_EQ(arranged.kind(trips[3]), TripKind::shoot);
    EXPECT_EQ(arranged.kind(trips[0]), trips[0].kind);
    EXPECT_EQ(arranged.kinds.size(), 4);
    EXPECT_EQ(arranged.cover(trips[3])->path.string(), QStringLiteral("2025/Rom/c.jpg"));
    a.covers.insert(QStringLiteral("2025/Rom"), QStringLiteral("2025/Rom/weg.jpg"));
    EXPECT_EQ(a.apply(trips).cover(trips[3])->path.string(), QStringLiteral("2025/Rom/b.jpg"));

    // A trip whose group vanished is listed under "abenteuer", exactly once.
    a.membership.insert(QStringLiteral("2025/Tag 2"), QStringLiteral("weg"));
    arranged = a.apply(trips);
    EXPECT_EQ(arrangementFolders(arranged.sections[0].trips),
              (QStringList{QStringLiteral("2025/Rom"), QStringLiteral("2025/Tag 2"), QStringLiteral("2026/Tag 10")}));
    qsizetype listed = 0;
    for (const ArrangedLibrary::GroupSection& section : arranged.sections)
        listed += section.trips.size();
    EXPECT_EQ(listed, trips.size());
}

TEST(TripArrangementTest, StoredDocumentRoundTripAndStrictReading)
{
    TripArrangement a;
    const TripGroup g = *a.addGroup(QStringLiteral("Eigen"));
    a.move(QStringLiteral("2026/Alpen"), g.id);
    a.kinds.insert(QStringLiteral("2026/Alpen"), TripKind::collection);
    a.parents.insert(QStringLiteral("2026/Alpen"), QStringLiteral("2026"));
    a.covers.insert(QStringLiteral("2026/Alpen"), QStringLiteral("2026/Alpen/a.jpg"));
    a.setCollapsed(true, g.id);
    a.setSort(TripSort::recent, g.id);
    a.markUsed(QStringLiteral("2026/Alpen"), QDateTime::fromMSecsSinceEpoch(1'772'357'400'500, Qt::UTC));
    const QByteArray bytes = a.encode();
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_EQ(TripArrangement::decode(bytes), a);
    const Json stored = Json::parse(bytes.toStdString());
    EXPECT_DOUBLE_EQ(stored["lastUsed"]["2026/Alpen"].get<double>(), 1'772'357'400.5 - 978'307'200.0);

    EXPECT_EQ(TripArrangement::decode("{}"), TripArrangement{});
    EXPECT_EQ(
        TripArrangement::decode(R"({"kinds":null,"sorts":{"abenteuer":"date"}})").sort(QStringLiteral("abenteuer")),
        TripSort::date);
    const TripArrangement dropped =
        TripArrangement::decode(R"({"groups":[{"id":"menschen","name":"Leute"},{"id":"X","name":"Eigen"}]})");
    EXPECT_EQ(dropped.groups().size(), 3);
    EXPECT_EQ(dropped.group(QStringLiteral("menschen"))->name, QStringLiteral("Menschen"));
    for (const char* bad : {R"({"kinds":{"a":"trip"}})", R"({"sorts":{"a":"size"}})", R"({"groups":[{"id":"X"}]})",
                            R"({"collapsed":"a"})", R"({"lastUsed":{"a":"gestern"}})", R"([])"})
        EXPECT_THROW(TripArrangement::decode(bad), DecodingError) << bad;
}

TEST(TripArrangementTest, DamagedFileIsSetAsideBeforeTheNextSave)
{
    QTemporaryDir dir;
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC);
    EXPECT_EQ(TripArrangement::load(dir.path(), now), TripArrangement{});
    TripArrangement a;
    a.addGroup(QStringLiteral("Eigen"));
    a.save(dir.path());
    EXPECT_EQ(TripArrangement::load(dir.path(), now), a);

    QFile file(dir.filePath(TripArrangement::fileName()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"kinds":{"2026/Alpen":"trip"}})");
    file.close();
    EXPECT_EQ(TripArrangement::load(dir.path(), now), TripArrangement{});
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("arrangement.defekt-*")}).size(), 1);
    TripArrangement{}.save(dir.path());
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("arrangement.defekt-*")}).size(), 1);
}
