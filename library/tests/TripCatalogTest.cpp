#include "library/TripCatalog.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace kelvast;

static QDateTime catalogTime(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC);
}

static LibraryFile catalogFile(const QString& path, std::optional<QDateTime> modified = std::nullopt, qint64 size = 100)
{
    return LibraryFile{*RelativePath::make(path), size, modified};
}

static const Trip* catalogFind(const QList<Trip>& trips, const QString& folder)
{
    for (const Trip& trip : trips)
        if (trip.folder == folder)
            return &trip;
    return nullptr;
}

TEST(TripCatalogTest, PlacementTable)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* title;
        std::optional<int> year;
    };
    const Case cases[] = {
        {"a.jpg", "", "Lose Dateien", std::nullopt},
        {"Alpen/a.jpg", "Alpen", "Alpen", std::nullopt},
        {"Alpen/Tag 1/a.jpg", "Alpen", "Alpen", std::nullopt},
        {"2026/a.jpg", "2026", "Lose Dateien 2026", 2026},
        {"2026/Alpen/a.jpg", "2026/Alpen", "Alpen", 2026},
        {"2026/Alpen/Tag 1/a.jpg", "2026/Alpen", "Alpen", 2026},
        {"2026/_archiv ideen/a.jpg", "2026/_archiv ideen", "Archiv ideen", 2026},
        {"2026/___/a.jpg", "2026/___", "___", 2026},
        {"1899/Alpen/a.jpg", "1899", "1899", std::nullopt},
        {"20260/Alpen/a.jpg", "20260", "20260", std::nullopt},
        {"2101/Alpen/a.jpg", "2101", "2101", std::nullopt},
        {"1900/x/a.jpg", "1900/x", "X", 1900},
        {"2100/öl/a.jpg", "2100/öl", "Öl", 2100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto placement = TripCatalog::place(*RelativePath::make(QString::fromUtf8(c.path)));
        EXPECT_EQ(placement.folder, QString::fromUtf8(c.folder));
        EXPECT_EQ(placement.title, QString::fromUtf8(c.title));
        EXPECT_EQ(placement.year, c.year);
    }
}

// A generated library of a few hundred files: every combination of year
// folder, trip, inner folder and file name, plus the special folders.
TEST(TripCatalogTest, GeneratedLibrary)
{
    const QStringList years{QStringLiteral("2024"), QStringLiteral("2025"), QStringLiteral("2026")};
    const QStringList tripNames{QStringLiteral("Alpen"), QStringLiteral("Rom"), QStringLiteral("import"),
                                QStringLiteral("_ideen"), QStringLiteral("Lightroom")};
    const QStringList inner{QString(), QStringLiteral("Auswahl/"), QStringLiteral("100MSDCF/"),
                            QStringLiteral("Export/"), QStringLiteral("Drohne/")};
    const QStringList names{QStringLiteral("DSC_0001.JPG"),  QStringLiteral("C0001.MP4"), QStringLiteral("x.xmp"),
                            QStringLiteral("IMG_0002.HEIC"), QStringLiteral("a.CR3"),     QStringLiteral("b.psd")};
    QList<LibraryFile> files;
    int day = 1;
    for (const QString& year : years)
        for (const QString& trip : tripNames)
            for (const QString& folder : inner) {
                for (const QString& name : names)
                    files.push_back(catalogFile(year + QLatin1Char('/') + trip + QLatin1Char('/') + folder + name,
                                                catalogTime(3, 1 + (day % 20), 10)));
                ++day;
            }
    files.push_back(catalogFile(QStringLiteral("Loose.jpg")));
    files.push_back(catalogFile(QStringLiteral("2026/loose.jpg")));
    files.push_back(catalogFile(QStringLiteral("Sonstiges/a.jpg")));
    files.push_back(catalogFile(QStringLiteral("OnlySidecars/a.xmp")));
    ASSERT_GT(files.size(), 400);

    const QList<Trip> trips = TripCatalog::trips(files, {}, Calendar::utc());
    // 3 years × 4 trips (Lightroom excluded), 2026 loose, Sonstiges, root.
    ASSERT_EQ(trips.size(), 3 * 4 + 3);
    EXPECT_FALSE(catalogFind(trips, QStringLiteral("2026/Lightroom")));
    EXPECT_FALSE(catalogFind(trips, QStringLiteral("OnlySidecars")));

    // Years descending, then trips without a year.
    for (qsizetype i = 1; i < trips.size(); ++i) {
        const Trip& a = trips[i - 1];
        const Trip& b = trips[i];
        if (a.year && b.year)
            EXPECT_GE(*a.year, *b.year);
        else
            EXPECT_FALSE(!a.year && b.year) << a.folder.toStdString();
    }
    EXPECT_EQ(trips.last().year, std::nullopt);

    const Trip* alpen = catalogFind(trips, QStringLiteral("2025/Alpen"));
    ASSERT_TRUE(alpen);
    EXPECT_EQ(alpen->title, QStringLiteral("Alpen"));
    EXPECT_EQ(alpen->year, 2025);
    EXPECT_EQ(alpen->kind, TripKind::adventure);
    // Per inner folder: DSC (photo), HEIC (photo), CR3 (photo), psd (photo), C0001 (video).
    EXPECT_EQ(alpen->photos.size(), 5 * 4);
    EXPECT_EQ(alpen->videos.size(), 5);
    EXPECT_EQ(alpen->facts.size(), 25);
    EXPECT_EQ(alpen->mediaCount(), 25);
    EXPECT_EQ(alpen->totalBytes(), 2500);
    // psd everywhere (5) plus the whole Export folder (4 more).
    EXPECT_EQ(alpen->editedCount(), 9);
    const auto stages = alpen->stages();
    ASSERT_EQ(stages.size(), 1);
    EXPECT_EQ(stages[0], (Trip::Count{QStringLiteral("Auswahl"), 5}));
    const auto devices = alpen->devices();
    ASSERT_FALSE(devices.isEmpty());
    // Drohne gives dji to the files without a device of their own (a.psd).
    bool sawDji = false;
    for (const auto& d : devices)
        sawDji = sawDji || d.device == Device::dji;
    EXPECT_TRUE(sawDji);

    for (const QString& folder : {QStringLiteral("2024/Import"), QStringLiteral("2024/_ideen"), QStringLiteral("2026"),
                                  QStringLiteral(""), QStringLiteral("Sonstiges")}) {
        const Trip* trip =
            catalogFind(trips, folder == QStringLiteral("2024/Import") ? QStringLiteral("2024/import") : folder);
        ASSERT_TRUE(trip) << folder.toStdString();
        EXPECT_EQ(trip->kind, TripKind::collection) << folder.toStdString();
        EXPECT_TRUE(trip->isCollection());
    }
    EXPECT_EQ(catalogFind(trips, QStringLiteral(""))->title, QStringLiteral("Lose Dateien"));
    EXPECT_EQ(catalogFind(trips, QStringLiteral("2024/_ideen"))->title, QStringLiteral("Ideen"));
}

TEST(TripCatalogTest, KindsOrderAndIdentity)
{
    EXPECT_TRUE(TripCatalog::trips({}, {}).isEmpty());
    const QList<LibraryFile> files{
        catalogFile(QStringLiteral("2026/Alpen/a.jpg"), catalogTime(8, 1, 23, 50)),
        catalogFile(QStringLiteral("2026/alpen/b.jpg"), catalogTime(8, 2, 0, 10)),
        catalogFile(QStringLiteral("2026/Strand/a.jpg"), catalogTime(3, 5, 9)),
        catalogFile(QStringLiteral("2026/Strand/b.jpg"), catalogTime(3, 5, 18)),
        catalogFile(QStringLiteral("2026/Berg/a.jpg"), catalogTime(3, 5, 18)),
        catalogFile(QStringLiteral("2026/Leer/a.jpg")),
        catalogFile(QStringLiteral("Alpen/a.jpg"), catalogTime(12, 1, 9)),
    };
    const QList<Trip> trips = TripCatalog::trips(files, {}, Calendar::utc());
    QStringList order;
    for (const Trip& trip : trips)
        order << trip.folder;
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("2026/Alpen"), QStringLiteral("2026/Berg"), QStringLiteral("2026/Strand"),
                           QStringLiteral("2026/Leer"), QStringLiteral("Alpen")}));
    EXPECT_EQ(trips[0].mediaCount(), 2); // one trip for both spellings
    EXPECT_EQ(trips[0].kind, TripKind::adventure); // across midnight: two days
    EXPECT_EQ(trips[0].dayCount(Calendar::utc()), 2);
    EXPECT_EQ(trips[1].kind, TripKind::shoot);
    EXPECT_EQ(trips[2].kind, TripKind::shoot);
    EXPECT_EQ(trips[3].kind, TripKind::adventure); // no capture time at all
    EXPECT_EQ(trips[3].dateRange(), std::nullopt);
}

TEST(TripCatalogTest, TripOrderCoverAndCounts)
{
    // Same time: by path; a file without time first.
    QHash<RelativePath, MediaMetadata> metadata;
    auto meta = [&metadata](const char* path, bool edited, const char* model) {
        metadata.insert(
            *RelativePath::make(QString::fromUtf8(path)),
            MediaMetadata{catalogTime(5, 1, 10), QStringLiteral("SONY"), QString::fromUtf8(model),
                          edited ? std::optional<QString>(QStringLiteral("Adobe Photoshop")) : std::nullopt});
    };
    meta("T/p3.jpg", false, "ILCE-7M4");
    meta("T/p1.jpg", false, "ILCE-7M4");
    meta("T/p2.jpg", false, "ILCE-7M3");
    meta("T/e1.jpg", true, "ILCE-7M3");
    meta("T/e2.jpg", true, "ILCE-7M3");
    const QList<LibraryFile> files{catalogFile(QStringLiteral("T/p3.jpg")), catalogFile(QStringLiteral("T/p1.jpg")),
                                   catalogFile(QStringLiteral("T/p2.jpg")), catalogFile(QStringLiteral("T/e1.jpg")),
                                   catalogFile(QStringLiteral("T/e2.jpg")), catalogFile(QStringLiteral("T/z.jpg"))};
    const QList<Trip> trips = TripCatalog::trips(files, metadata, Calendar::utc());
    ASSERT_EQ(trips.size(), 1);
    QStringList order;
    for (const LibraryFile& f : trips[0].photos)
        order << f.path.string();
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("T/z.jpg"), QStringLiteral("T/e1.jpg"), QStringLiteral("T/e2.jpg"),
                           QStringLiteral("T/p1.jpg"), QStringLiteral("T/p2.jpg"), QStringLiteral("T/p3.jpg")}));
    // Unedited: z, p1, p2, p3 → index 2 is p2.
    EXPECT_EQ(trips[0].cover()->path.string(), QStringLiteral("T/p2.jpg"));
    const auto cameras = trips[0].cameras();
    ASSERT_EQ(cameras.size(), 2);
    EXPECT_EQ(cameras[0].count, 3); // the 7M3 (e1, e2, p2) before the 7M4 (p1, p3)
    EXPECT_EQ(cameras[1].count, 2);

    Trip onlyVideos;
    onlyVideos.videos = {catalogFile(QStringLiteral("v1.mp4")), catalogFile(QStringLiteral("v2.mp4")),
                         catalogFile(QStringLiteral("v3.mp4"))};
    EXPECT_EQ(onlyVideos.cover()->path.string(), QStringLiteral("v2.mp4"));
    EXPECT_EQ(Trip{}.cover(), std::nullopt);
}

TEST(TripCatalogTest, StagesKeepFirstSeenOrderOnTies)
{
    Trip trip;
    auto add = [&trip](const char* path, const char* stage) {
        const LibraryFile f = catalogFile(QString::fromUtf8(path));
        trip.photos.push_back(f);
        trip.facts.insert(
            f.path,
            MediaFacts{MediaKind::photo, std::nullopt, std::nullopt, std::nullopt, false, QString::fromUtf8(stage)});
    };
    add("a", "Favoriten");
    add("b", "Auswahl");
    add("c", "Rest");
    add("d", "Auswahl");
    add("e", "Favoriten");
    add("f", "Auswahl");
    add("g", "Favoriten");
    const auto stages = trip.stages();
    ASSERT_EQ(stages.size(), 3);
    EXPECT_EQ(stages[0].name, QStringLiteral("Favoriten"));
    EXPECT_EQ(stages[1].name, QStringLiteral("Auswahl"));
    EXPECT_EQ(stages[2].name, QStringLiteral("Rest"));
}

TEST(TripCatalogTest, SuggestionWidensByTwoDays)
{
    auto tripWith = [](const char* folder, QDateTime a, QDateTime b, TripKind kind) {
        Trip trip;
        trip.folder = QString::fromUtf8(folder);
        trip.kind = kind;
        for (const QDateTime& t : {a, b}) {
            const LibraryFile f = catalogFile(trip.folder + QStringLiteral("/%1.jpg").arg(t.toSecsSinceEpoch()));
            trip.photos.push_back(f);
            trip.facts.insert(f.path, MediaFacts{MediaKind::photo, t, std::nullopt, std::nullopt, false, std::nullopt});
        }
        return trip;
    };
    const DateRange card{catalogTime(3, 10, 9), catalogTime(3, 12, 18)};
    const Trip before = tripWith("A", catalogTime(3, 1, 9), catalogTime(3, 7, 20), TripKind::adventure);
    const Trip collection = tripWith("B", catalogTime(3, 11, 9), catalogTime(3, 11, 10), TripKind::collection);
    const Trip after = tripWith("C", catalogTime(3, 13, 8), catalogTime(3, 20, 8), TripKind::adventure);
    EXPECT_EQ(TripCatalog::suggestion(card, {before, collection, after})->folder, QStringLiteral("C"));
    EXPECT_EQ(TripCatalog::suggestion(card, {before, collection}), std::nullopt);
}

TEST(TripCatalogTest, KindsRoundTrip)
{
    for (TripKind kind : allTripKinds) {
        Json j = kind;
        EXPECT_EQ(j.get<TripKind>(), kind);
    }
    EXPECT_EQ(label(TripKind::collection), QStringLiteral("Sonstiges"));
    EXPECT_THROW(Json("Shoot").get<TripKind>(), DecodingError);
}

namespace detail_tripcatalogtest {

Trip tripWithDates(const QList<QDateTime>& dates, int photos, int videos)
{
    Trip trip;
    trip.folder = QStringLiteral("2025/Norwegen");
    trip.title = QStringLiteral("Norwegen");
    for (int i = 0; i < photos; ++i)
        trip.photos.append(catalogFile(QStringLiteral("2025/Norwegen/p%1.jpg").arg(i)));
    for (int i = 0; i < videos; ++i)
        trip.videos.append(catalogFile(QStringLiteral("2025/Norwegen/v%1.mp4").arg(i)));
    for (int i = 0; i < dates.size(); ++i) {
        MediaFacts facts;
        facts.captured = dates[i];
        trip.facts.insert(*RelativePath::make(QStringLiteral("2025/Norwegen/p%1.jpg").arg(i)), facts);
    }
    return trip;
}

} // namespace detail_tripcatalogtest

TEST(TripCatalogTest, PeriodTextInTheCalendarsZone)
{
    using detail_tripcatalogtest::tripWithDates;
    const Calendar berlin = *Calendar::create(QStringLiteral("Europe/Berlin"));
    const auto utc = [](int month, int day, int hour) {
        return QDateTime(QDate(2025, month, day), QTime(hour, 0), QTimeZone::utc());
    };
    EXPECT_EQ(tripWithDates({}, 2, 0).periodText(berlin), std::nullopt);
    // One day in Berlin, although the UTC dates differ (23:30 UTC is the next day there).
    EXPECT_EQ(tripWithDates({utc(10, 3, 8), utc(10, 3, 21)}, 2, 0).periodText(berlin), QStringLiteral("3. Okt. 2025"));
    const std::optional<QString> span = tripWithDates({utc(10, 3, 8), utc(10, 5, 12)}, 2, 0).periodText(berlin);
    ASSERT_TRUE(span);
    EXPECT_TRUE(span->startsWith(QStringLiteral("3.")));
    EXPECT_TRUE(span->endsWith(QStringLiteral("5. Okt. 2025"))) << span->toStdString();
    EXPECT_EQ(span->count(QStringLiteral("Okt")), 1) << "the shared month is written once";
    const std::optional<QString> months = tripWithDates({utc(9, 28, 8), utc(10, 2, 12)}, 2, 0).periodText(berlin);
    ASSERT_TRUE(months);
    EXPECT_TRUE(months->contains(QStringLiteral("Sept")) && months->contains(QStringLiteral("Okt")))
        << months->toStdString();
    EXPECT_EQ(months->count(QStringLiteral("2025")), 1) << months->toStdString();
    // Late evening in UTC is already the next day in Berlin.
    EXPECT_EQ(tripWithDates({utc(10, 3, 23)}, 1, 0).periodText(berlin), QStringLiteral("4. Okt. 2025"));

    // The exact German forms, as ICU writes them for de_DE.
    const auto at = [](int month, int day, int hour, int minute) {
        return QDateTime(QDate(2025, month, day), QTime(hour, minute), QTimeZone::utc());
    };
    const struct {
        const char* what;
        QList<QDateTime> dates;
        std::optional<QString> expected;
    } cases[] = {
        {"no dates", {}, std::nullopt},
        {"one day", {at(10, 3, 8, 0), at(10, 3, 18, 0)}, QStringLiteral("3. Okt. 2025")},
        {"two days in a month", {at(10, 3, 8, 0), at(10, 4, 12, 0)}, QStringLiteral("3.–4. Okt. 2025")},
        // 23:30 and 00:30 in Berlin (summer time, UTC+2): an hour apart, two days.
        {"an hour across local midnight", {at(10, 3, 21, 30), at(10, 3, 22, 30)}, QStringLiteral("3.–4. Okt. 2025")},
        {"two months", {at(9, 28, 8, 0), at(10, 2, 12, 0)}, QStringLiteral("28. Sept. – 2. Okt. 2025")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tripWithDates(c.dates, 2, 0).periodText(berlin), c.expected) << c.what;

    // The same range written in turn for two zones: each in its own.
    const Calendar tokyo = *Calendar::create(QStringLiteral("Asia/Tokyo"));
    const kelvast::Trip late = tripWithDates({at(10, 3, 8, 0), at(10, 4, 20, 0)}, 2, 0);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(late.periodText(berlin), QStringLiteral("3.–4. Okt. 2025")) << round;
        EXPECT_EQ(late.periodText(tokyo), QStringLiteral("3.–5. Okt. 2025")) << round;
    }
}

TEST(TripCatalogTest, CountsTextNamesPhotosAndVideos)
{
    using detail_tripcatalogtest::tripWithDates;
    const struct {
        int photos;
        int videos;
        const char* expected;
    } cases[] = {
        {0, 0, ""},
        {1, 0, "1 Foto"},
        {0, 1, "1 Video"},
        {2, 3, "2 Fotos · 3 Videos"},
        {1234, 1, "1.234 Fotos · 1 Video"},
        {1, 2, "1 Foto · 2 Videos"},
        {0, 3, "3 Videos"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tripWithDates({}, c.photos, c.videos).countsText(), QString::fromUtf8(c.expected)) << c.expected;
}
