#include "library/AdventureMerge.h"
#include "library/OrganizeCleanup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kelvast;
namespace AM = kelvast::AdventureMerge;

static Trip mergeTrip(const char* folder, const char* title, std::optional<int> year,
                      std::optional<std::pair<QDateTime, QDateTime>> range = std::nullopt)
{
    Trip trip;
    trip.folder = QString::fromUtf8(folder);
    trip.title = QString::fromUtf8(title);
    trip.year = year;
    if (range) {
        for (const QDateTime& t : {range->first, range->second}) {
            const QString name = QStringLiteral("%1.jpg").arg(t.toSecsSinceEpoch());
            const LibraryFile f{
                *RelativePath::make(trip.folder.isEmpty() ? name : trip.folder + QLatin1Char('/') + name), 1, t};
            trip.photos.push_back(f);
            trip.facts.insert(f.path, MediaFacts{MediaKind::photo, t, std::nullopt, std::nullopt, false, std::nullopt});
        }
    }
    return trip;
}

static QDateTime mergeDay(int month, int day, int hour = 12)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, 0), Qt::UTC);
}

TEST(AdventureMergeTest, SimilarNamesTable)
{
    struct Case {
        const char* a;
        const char* b;
        bool similar;
    };
    const Case cases[] = {
        {"Island", "Irland", true},
        {"Sizilien", "Sardinien", false},
        {"Norwegen", "Norwegen 2024", true},
        {"Lofoten Tour", "Lofoten-Tour", true},
        {"Ab", "Abc", false},
        {"Rom", "Rom", true},
        {"Süd", "sud", true},
        {"Import 2024-05-03", "Import 2024-05-03", false},
        {"Alpen", "Alpen Tour", true},
        {"!!!", "!!!", false},
        {"Kopenhagen", "Koppenhagn", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AM::similarNames(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.similar) << c.a << " / " << c.b;
        EXPECT_EQ(AM::similarNames(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), c.similar) << c.b << " / " << c.a;
    }
    EXPECT_EQ(AM::editDistance(QStringLiteral("kitten"), QStringLiteral("sitting")), 3);
    EXPECT_EQ(AM::editDistance(QString(), QStringLiteral("abc")), 3);
}

TEST(AdventureMergeTest, CandidatesRankedAndFiltered)
{
    const Calendar calendar = Calendar::utc();
    const Trip source = mergeTrip("2024/Norwegen", "Norwegen", 2024, std::pair{mergeDay(5, 1), mergeDay(5, 3)});
    const QList<Trip> trips{
        source,
        mergeTrip("2024", "Lose Dateien 2024", 2024, std::pair{mergeDay(5, 1), mergeDay(5, 1)}),
        mergeTrip("2024/Norwegen/Tag 2", "Tag 2", 2024, std::pair{mergeDay(5, 1), mergeDay(5, 1)}),
        mergeTrip("2024/Norwegen-Süd", "Norwegen-Süd", 2024, std::pair{mergeDay(7, 1), mergeDay(7, 2)}),
        mergeTrip("2024/Tag 10", "Tag 10", 2024, std::pair{mergeDay(5, 5), mergeDay(5, 6)}),
        mergeTrip("2024/Tag 2", "Tag 2", 2024, std::pair{mergeDay(5, 5), mergeDay(5, 6)}),
        mergeTrip("2024/import", "import", 2024, std::pair{mergeDay(5, 3, 23), mergeDay(5, 4)}),
        mergeTrip("2023/Ohne", "Ohne", 2023),
        mergeTrip("", "Lose Dateien", std::nullopt, std::pair{mergeDay(5, 1), mergeDay(5, 1)}),
    };
    const QList<AM::Candidate> list = AM::candidates(source, trips, calendar);
    QStringList order;
    for (const auto& c : list)
        order << c.folder;
    // import: same calendar day, not overlapping (gap 0, 4) + same year;
    // Norwegen-Süd: similar name (4) + same year, but 59 days apart.
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("2024/import"), QStringLiteral("2024/Norwegen-Süd"),
                           QStringLiteral("2024/Tag 2"), QStringLiteral("2024/Tag 10"), QStringLiteral("2023/Ohne")}));
    EXPECT_EQ(list[0].score, 5);
    EXPECT_EQ(list[0].gap, 0);
    EXPECT_FALSE(list[0].similarName);
    EXPECT_EQ(list[1].score, 5);
    EXPECT_EQ(list[1].gap, 59);
    EXPECT_TRUE(list[1].similarName);
    EXPECT_EQ(list[2].score, 4); // a gap of two days and the same year
    EXPECT_EQ(list[2].gap, 2);
    EXPECT_TRUE(list[2].isLikely());
    EXPECT_EQ(list[4].gap, std::nullopt);
    EXPECT_EQ(list[4].score, 0);

    const Trip importSource =
        mergeTrip("2024/Import 2024-05-03", "Import 2024-05-03", 2024, std::pair{mergeDay(5, 3), mergeDay(5, 3)});
    const auto fromImport = AM::candidates(importSource, trips, calendar);
    ASSERT_FALSE(fromImport.isEmpty());
    EXPECT_FALSE(fromImport[0].similarName);
    EXPECT_TRUE(AM::isObvious(fromImport[0], importSource));
    EXPECT_TRUE(AM::canMerge(source));
    EXPECT_FALSE(AM::canMerge(trips[1]));
    EXPECT_FALSE(AM::canMerge(trips.last()));
    EXPECT_TRUE(AM::canMerge(mergeTrip("1899", "1899", std::nullopt)));
    EXPECT_TRUE(AM::candidates(source, {source}, calendar).isEmpty());
    EXPECT_EQ(AM::dayGap(DateRange{mergeDay(5, 3, 23), mergeDay(5, 3, 23)},
                         DateRange{mergeDay(5, 4, 1), mergeDay(5, 4, 1)}, calendar),
              1);
    EXPECT_EQ(AM::dayGap(DateRange{mergeDay(5, 3, 8), mergeDay(5, 3, 9)},
                         DateRange{mergeDay(5, 3, 10), mergeDay(5, 3, 11)}, calendar),
              0);
}

static AM::File mergeFile(const char* path, qint64 size, std::optional<AM::File::Kind> kind = std::nullopt,
                          const char* camera = nullptr, const char* brand = nullptr, bool edited = false)
{
    return AM::File{QString::fromUtf8(path),
                    size,
                    kind,
                    camera ? std::optional<QString>(QString::fromUtf8(camera)) : std::nullopt,
                    brand ? std::optional<QString>(QString::fromUtf8(brand)) : std::nullopt,
                    edited};
}

TEST(AdventureMergeTest, PlanNeverOverwritesAndFollowsTheTarget)
{
    using K = AM::File::Kind;
    QList<AM::File> target;
    for (int i = 0; i < 10; ++i)
        target << mergeFile(QStringLiteral("fotos/t%1.ARW").arg(i).toUtf8().constData(), 10, K::photo, "ILCE-7M4",
                            "Sony");
    target << mergeFile("t10.ARW", 10, K::photo, "ILCE-7M4", "Sony")
           << mergeFile("t11.ARW", 10, K::photo, "ILCE-7M4", "Sony");
    target << mergeFile("same.jpg", 5) << mergeFile("other.jpg", 5) << mergeFile("a", 1) << mergeFile("Tag 1/x.jpg", 1);

    const QList<AM::File> source{
        mergeFile("DSC01.ARW", 20, K::photo, "ILCE-7M4", "Sony"),
        mergeFile("DSC01.xmp", 1),
        mergeFile("C0001.MP4", 30, K::video, "ILCE-7M4", "Sony"),
        mergeFile("C0001M01.XML", 1),
        mergeFile("SAME.jpg", 5),
        mergeFile("other.jpg", 6),
        mergeFile("a/b/deep.jpg", 7, K::photo),
        mergeFile("export/e.jpg", 8, K::photo, "ILCE-7M4", "Sony", true),
        mergeFile("tag 1", 9),
        mergeFile("loose.jpg", 3, K::photo),
        mergeFile("Loose.jpg", 3, K::photo),
    };
    const AM::Plan plan = AM::plan(source, target);
    auto find = [](const QList<AM::Move>& list, const char* from) -> std::optional<QString> {
        for (const AM::Move& m : list)
            if (m.from == QString::fromUtf8(from))
                return m.to;
        return std::nullopt;
    };
    EXPECT_EQ(find(plan.moves, "DSC01.ARW"), QStringLiteral("fotos/DSC01.ARW"));
    EXPECT_EQ(find(plan.moves, "DSC01.xmp"), QStringLiteral("fotos/DSC01.xmp"));
    EXPECT_EQ(find(plan.moves, "C0001.MP4"), QStringLiteral("fotos/C0001.MP4")); // camera key without kind
    EXPECT_EQ(find(plan.moves, "C0001M01.XML"), QStringLiteral("fotos/C0001M01.XML"));
    EXPECT_EQ(find(plan.doubles, "SAME.jpg"), QStringLiteral("SAME.jpg"));
    EXPECT_EQ(find(plan.clashes, "other.jpg"), QStringLiteral("other.jpg"));
    EXPECT_EQ(find(plan.moves, "a/b/deep.jpg"), QStringLiteral("deep.jpg")); // a file "a" is in the way
    EXPECT_EQ(find(plan.moves, "export/e.jpg"), QStringLiteral("export/e.jpg"));
    EXPECT_EQ(find(plan.clashes, "tag 1"), QStringLiteral("tag 1")); // a target folder of that name
    EXPECT_EQ(find(plan.moves, "Loose.jpg"), QStringLiteral("Loose.jpg"));
    EXPECT_EQ(find(plan.clashes, "loose.jpg"), QStringLiteral("loose.jpg")); // second claim of one place
    EXPECT_EQ(plan.moves.size() + plan.doubles.size() + plan.clashes.size(), source.size());
    // No move ever lands on a target file or on another move.
    QSet<QString> places;
    for (const AM::File& t : target)
        places.insert(RelativePath::identity(t.path));
    for (const AM::Move& m : plan.moves) {
        EXPECT_FALSE(places.contains(RelativePath::identity(m.to))) << m.to.toStdString();
        places.insert(RelativePath::identity(m.to));
    }
    const auto destinations = plan.destinations();
    ASSERT_FALSE(destinations.isEmpty());
    EXPECT_EQ(destinations[0], (std::pair<QString, int>{QStringLiteral("fotos"), 4}));
    EXPECT_FALSE(plan.isEmpty());
    EXPECT_TRUE((AM::Plan{{}, {}, {AM::Move{}}, {QStringLiteral("x")}}).isEmpty());
}

TEST(AdventureMergeTest, TiesAndPartners)
{
    using K = AM::File::Kind;
    const QList<AM::File> twoDays{mergeFile("Tag 2/a.jpg", 1, K::photo, "X100V"),
                                  mergeFile("Tag 1/b.jpg", 1, K::photo, "X100V")};
    const QList<AM::File> source{mergeFile("new.jpg", 1, K::photo, "X100V"),
                                 mergeFile("tag 2/own.jpg", 1, K::photo, "X100V")};
    AM::Plan plan = AM::plan(source, twoDays);
    ASSERT_EQ(plan.moves.size(), 2);
    EXPECT_EQ(plan.moves[0].to, QStringLiteral("Tag 1/new.jpg")); // equal length: code-point order
    EXPECT_EQ(plan.moves[1].to, QStringLiteral("Tag 2/own.jpg")); // the folder of the same identity wins
    plan = AM::plan(source, twoDays + QList<AM::File>{mergeFile("Tage/c.jpg", 1, K::photo, "X100V")});
    EXPECT_EQ(plan.moves[0].to, QStringLiteral("Tage/new.jpg")); // the shorter path wins

    const QList<AM::File> clips{mergeFile("GX010001.MP4", 1, K::video),
                                mergeFile("GL010001.LRV", 1),
                                mergeFile("VID_20240501_101010_00_001.mp4", 1, K::video),
                                mergeFile("LRV_20240501_101010_01_001.lrv", 1),
                                mergeFile("IMG_0042.CR3", 1, K::photo),
                                mergeFile("IMG_0042.JPG", 1, K::photo),
                                mergeFile("IMG_0042.xmp", 1),
                                mergeFile("sub/IMG_9.xmp", 1),
                                mergeFile("IMG_9.JPG", 1, K::photo)};
    EXPECT_EQ(AM::partner(clips[1], clips)->path, QStringLiteral("GX010001.MP4"));
    EXPECT_EQ(AM::partner(clips[3], clips)->path, QStringLiteral("VID_20240501_101010_00_001.mp4"));
    EXPECT_EQ(AM::partner(clips[6], clips)->path, QStringLiteral("IMG_0042.CR3"));
    EXPECT_FALSE(AM::partner(clips[7], clips));
    EXPECT_EQ(OrganizeCleanup::stemVariants(QStringLiteral("GL010001")),
              (QSet<QString>{QStringLiteral("gl010001"), QStringLiteral("gx010001"), QStringLiteral("gh010001")}));
}

TEST(AdventureMergeTest, ListingSkipsHiddenAndKeepsLinksAndPackages)
{
    QTemporaryDir dir;
    QDir d(dir.path());
    ASSERT_TRUE(d.mkpath(QStringLiteral("fotos/Projekt.fcpbundle/inner")));
    ASSERT_TRUE(d.mkpath(QStringLiteral(".versteckt")));
    auto touch = [&d](const QString& path, const QByteArray& bytes) {
        QFile f(d.filePath(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    touch(QStringLiteral("fotos/b.jpg"), "12345");
    touch(QStringLiteral("a.jpg"), "1");
    touch(QStringLiteral("._a.jpg"), "x");
    touch(QStringLiteral(".DS_Store"), "x");
    touch(QStringLiteral("Icon\r"), "x");
    touch(QStringLiteral(".versteckt/x.jpg"), "x");
    touch(QStringLiteral("fotos/Projekt.fcpbundle/inner/x.jpg"), "x");
    ASSERT_TRUE(QFile::link(d.filePath(QStringLiteral("fotos")), d.filePath(QStringLiteral("verweis"))));
    const AM::Listing listing = AM::list(dir.path());
    ASSERT_EQ(listing.files.size(), 2);
    EXPECT_EQ(listing.files[0], (std::pair<QString, qint64>{QStringLiteral("a.jpg"), 1}));
    EXPECT_EQ(listing.files[1], (std::pair<QString, qint64>{QStringLiteral("fotos/b.jpg"), 5}));
    EXPECT_EQ(listing.stays, (QStringList{QStringLiteral("fotos/Projekt.fcpbundle"), QStringLiteral("verweis")}));
    const AM::Listing none = AM::list(d.filePath(QStringLiteral("fehlt")));
    EXPECT_TRUE(none.files.isEmpty());
    EXPECT_TRUE(none.stays.isEmpty());
}

// The listing walks by the rule of every walk: "lost+found" is left out
// only at the root of a file system. At the top of an adventure folder,
// which is none, it is an ordinary folder whose files are listed (the
// listing used to skip it there).
TEST(AdventureMergeTest, LostAndFoundIsLeftOutOnlyAtAFileSystemsRoot)
{
    QTemporaryDir dir;
    QDir d(dir.path());
    ASSERT_TRUE(d.mkpath(QStringLiteral("lost+found")));
    QFile f(d.filePath(QStringLiteral("lost+found/c.jpg")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12");
    f.close();
    const AM::Listing listing = AM::list(dir.path());
    EXPECT_EQ(listing.files, (QList<std::pair<QString, qint64>>{{QStringLiteral("lost+found/c.jpg"), 2}}));
    EXPECT_TRUE(listing.stays.isEmpty());
}
