// The list of the user's own Unsplash photos: rows, orders, filters,
// totals, the two file helpers and the Instagram caption.

#include "unsplash/UnsplashOwnPhotos.h"

#include "unsplash/UnsplashConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

#include <unistd.h>

namespace kelvast::unsplash {

namespace detail_UnsplashOwnPhotosTest {

// The result of make is dereferenced unchecked, so the text has to be a relative path that make
// accepts; the literals in these tests all have that form.
RelativePath ownPath(const char* text)
{
    return *RelativePath::make(QString::fromUtf8(text));
}

// A count or day left out stays missing rather than zero, which the ordering and totals tests
// depend on. The day counts within January 2025, so pass 1 to 31. Two photos with the same day get
// the identical timestamp, noon UTC, and therefore tie under the newest order.
UnsplashPhoto ownPhoto(const char* id, std::optional<qint64> views = std::nullopt,
                       std::optional<qint64> downloads = std::nullopt, std::optional<int> day = std::nullopt)
{
    UnsplashPhoto photo;
    photo.id = QString::fromLatin1(id);
    photo.views = views;
    photo.downloads = downloads;
    if (day)
        photo.uploadedAt = QDateTime(QDate(2025, 1, *day), QTime(12, 0), QTimeZone::utc());
    return photo;
}

// The fields are filled by position: the path first, then the photo id that ties the match to a
// photo. Reordering the members of UnsplashMatch would break this initialiser.
UnsplashMatch ownMatch(const char* id, const char* path)
{
    return UnsplashMatch{ownPath(path), QString::fromLatin1(id),        std::nullopt, std::nullopt,
                         std::nullopt,  UnsplashMatch::Confidence::sure};
}

// Keeps the row order, so one comparison with a list of ids checks both which rows came back and
// how they were sorted.
QStringList ownIDs(const QList<UnsplashOwnPhoto>& rows)
{
    QStringList ids;
    for (const UnsplashOwnPhoto& row : rows)
        ids.append(row.photo.id);
    return ids;
}

// ASSERT_TRUE returns from the enclosing function, which is why this helper returns void. A failed
// open ends the helper but not the test that called it. The file is closed when QFile goes out of
// scope.
void ownTouch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace detail_UnsplashOwnPhotosTest

using namespace detail_UnsplashOwnPhotosTest;

// Walking allCases and joining the results pins the sequence of the cases as well as their texts,
// so adding, removing or moving a case fails here. Each raw value must also lead back to the case
// it came from.
TEST(UnsplashOwnPhotosTest, OrdersAndFiltersHaveTheirRawValuesAndLabels)
{
    QStringList orders, orderLabels, filters, filterLabels;
    for (const UnsplashPhotoOrder order : unsplashPhotoOrder::allCases) {
        orders.append(unsplashPhotoOrder::rawValue(order));
        orderLabels.append(unsplashPhotoOrder::label(order));
        EXPECT_EQ(unsplashPhotoOrder::fromRawValue(unsplashPhotoOrder::rawValue(order)), order);
    }
    for (const UnsplashPhotoFilter filter : unsplashPhotoFilter::allCases) {
        filters.append(unsplashPhotoFilter::rawValue(filter));
        filterLabels.append(unsplashPhotoFilter::label(filter));
        EXPECT_EQ(unsplashPhotoFilter::fromRawValue(unsplashPhotoFilter::rawValue(filter)), filter);
    }
    EXPECT_EQ(orders.join(u','), QStringLiteral("views,downloads,newest"));
    EXPECT_EQ(orderLabels.join(u','), QStringLiteral("Aufrufe,Downloads,Neueste"));
    EXPECT_EQ(filters.join(u','), QStringLiteral("all,withOriginal,withoutOriginal"));
    EXPECT_EQ(filterLabels.join(u','), QStringLiteral("Alle,Mit Original,Nur bei Unsplash"));
    // Raw values are matched exactly: a different case, a trailing space or an empty text gives no
    // value instead of a default.
    for (const char* raw : {"Views", "views ", "", "withoriginal"}) {
        EXPECT_FALSE(unsplashPhotoOrder::fromRawValue(QString::fromLatin1(raw))) << raw;
        EXPECT_FALSE(unsplashPhotoFilter::fromRawValue(QString::fromLatin1(raw))) << raw;
    }
}

TEST(UnsplashOwnPhotosTest, RowsCarryTheFirstMatchAndItsPortfolioStage)
{
    // Two entries share the path a.jpg and only the first is set to online, so the expected stage
    // below shows that the first entry for a path wins. The entry for lonely.jpg belongs to no
    // match and must not produce a row.
    UnsplashPortfolio portfolio;
    portfolio.entries.append(UnsplashPortfolioEntry::fresh(ownPath("a.jpg"), QDateTime::currentDateTimeUtc()));
    // back() is the entry just appended, so the state has to be set before the next append.
    portfolio.entries.back().state = UnsplashPortfolioState::online;
    portfolio.entries.append(UnsplashPortfolioEntry::fresh(ownPath("a.jpg"), QDateTime::currentDateTimeUtc()));
    portfolio.entries.append(UnsplashPortfolioEntry::fresh(ownPath("lonely.jpg"), QDateTime::currentDateTimeUtc()));

    // The views fall from 5 to 3, so sorting by views keeps the input order and rows[i] can be
    // compared with photos[i].
    const QList<UnsplashPhoto> photos{ownPhoto("p1", 5), ownPhoto("p2", 4), ownPhoto("p3", 3)};
    // p1 is matched twice, and a.jpg has to win over c.jpg because it comes first. p3 has no match
    // at all.
    const QList<UnsplashMatch> matches{ownMatch("p1", "a.jpg"), ownMatch("p2", "b.jpg"), ownMatch("p1", "c.jpg")};
    const QList<UnsplashOwnPhoto> rows =
        UnsplashOwnPhotos::rows(photos, matches, portfolio, UnsplashPhotoOrder::views, UnsplashPhotoFilter::all);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (UnsplashOwnPhoto{photos[0], ownPath("a.jpg"), UnsplashPortfolioState::online}));
    // An original without a portfolio entry keeps its path and has no stage.
    EXPECT_EQ(rows[1], (UnsplashOwnPhoto{photos[1], ownPath("b.jpg"), std::nullopt}));
    EXPECT_EQ(rows[2], (UnsplashOwnPhoto{photos[2], std::nullopt, std::nullopt}));
    // The source follows from the path: a row with an original uses that file, a row without one
    // falls back to the download.
    EXPECT_EQ(rows[0].instagramSource(), UnsplashInstagramSource::original(ownPath("a.jpg")));
    EXPECT_EQ(rows[2].instagramSource(), UnsplashInstagramSource::download());

    EXPECT_EQ(ownIDs(UnsplashOwnPhotos::rows(photos, matches, portfolio, UnsplashPhotoOrder::views,
                                             UnsplashPhotoFilter::withOriginal)),
              (QStringList{QStringLiteral("p1"), QStringLiteral("p2")}));
    EXPECT_EQ(ownIDs(UnsplashOwnPhotos::rows(photos, matches, portfolio, UnsplashPhotoOrder::views,
                                             UnsplashPhotoFilter::withoutOriginal)),
              QStringList{QStringLiteral("p3")});
    // Once every photo has a match, withoutOriginal leaves nothing, and the result is an empty
    // list.
    const QList<UnsplashMatch> all{ownMatch("p1", "a.jpg"), ownMatch("p2", "b.jpg"), ownMatch("p3", "c.jpg")};
    EXPECT_TRUE(
        UnsplashOwnPhotos::rows(photos, all, portfolio, UnsplashPhotoOrder::views, UnsplashPhotoFilter::withoutOriginal)
            .isEmpty());
}

TEST(UnsplashOwnPhotosTest, EachOrderPutsTheLargestKeyFirstThenTheLargerIdAndMissingKeysLast)
{
    const UnsplashPortfolio portfolio;
    // In every case the input order differs from the expected one, so returning the photos
    // unsorted would fail. The downloads case gives a 100 views and 1 download, b 1 view and 7
    // downloads: sorting by views by mistake would put a before b. In the last case the views are
    // equal and the ids decide by code point: a is 97, _ is 95, B is 66 and - is 45, the larger
    // first.
    const struct {
        const char* name;
        QList<UnsplashPhoto> photos;
        UnsplashPhotoOrder order;
        QStringList expected;
    } cases[] = {
        {"views with a tie and a missing count",
         {ownPhoto("b", 10), ownPhoto("c"), ownPhoto("a", 10)},
         UnsplashPhotoOrder::views,
         {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}},
        {"views: zero comes before missing",
         {ownPhoto("m"), ownPhoto("z", 0), ownPhoto("k", 3)},
         UnsplashPhotoOrder::views,
         {QStringLiteral("k"), QStringLiteral("z"), QStringLiteral("m")}},
        {"downloads",
         {ownPhoto("a", 100, 1), ownPhoto("b", 1, 7), ownPhoto("c", 50)},
         UnsplashPhotoOrder::downloads,
         {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}},
        {"newest with the undated last",
         {ownPhoto("old", 0, 0, 2), ownPhoto("none"), ownPhoto("new", 0, 0, 20), ownPhoto("also", 0, 0, 20)},
         UnsplashPhotoOrder::newest,
         {QStringLiteral("new"), QStringLiteral("also"), QStringLiteral("old"), QStringLiteral("none")}},
        {"ids in code-point order: lower case after upper case",
         {ownPhoto("B", 1), ownPhoto("a", 1), ownPhoto("_", 1), ownPhoto("-", 1)},
         UnsplashPhotoOrder::views,
         {QStringLiteral("a"), QStringLiteral("_"), QStringLiteral("B"), QStringLiteral("-")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No matches and an empty portfolio are enough here, since the order depends on the photos
        // alone and the filter all drops none of them.
        EXPECT_EQ(ownIDs(UnsplashOwnPhotos::rows(c.photos, {}, portfolio, c.order, UnsplashPhotoFilter::all)),
                  c.expected);
    }
}

TEST(UnsplashOwnPhotosTest, TotalsAddTheKnownNumbersAndHoldAtTheLimit)
{
    // The rows share the id p, yet each one counts: totals adds up rows and does not merge them by
    // id.
    const auto row = [](std::optional<qint64> views, std::optional<qint64> downloads) {
        return UnsplashOwnPhoto{ownPhoto("p", views, downloads), std::nullopt, std::nullopt};
    };
    EXPECT_EQ(UnsplashOwnPhotos::totals({}), (UnsplashOwnPhotos::Totals{0, 0}));
    // A missing number adds nothing, and the two sums are independent: views are 10 + 5 = 15,
    // downloads 4 + 6 = 10.
    EXPECT_EQ(UnsplashOwnPhotos::totals({row(10, std::nullopt), row(std::nullopt, 4), row(5, 6)}),
              (UnsplashOwnPhotos::Totals{15, 10}));
    const qint64 most = std::numeric_limits<qint64>::max();
    // The sum must stay at the maximum even when more rows follow. With wrapping 64-bit arithmetic
    // the first two views would give -3 and the third row would turn that into 2. The downloads
    // still add up normally to 6.
    EXPECT_EQ(UnsplashOwnPhotos::totals({row(most, 1), row(most - 1, 2), row(5, 3)}),
              (UnsplashOwnPhotos::Totals{most, 6}));
}

TEST(UnsplashFilesTest, AFreeNameIsTheNameItselfOrTheNextNumber)
{
    // The directory and its contents are removed when this object is destroyed, so it has to live
    // until the last check.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    EXPECT_EQ(UnsplashFiles::freeURL(folder, QStringLiteral("IMG_1.jpg")), folder + QStringLiteral("/IMG_1.jpg"));
    ownTouch(folder + QStringLiteral("/IMG_1.jpg"));
    // A trailing slash on the folder must not lead to a double slash in the result. Numbering
    // starts at 2, and each name is then created so that the next call has to move on.
    EXPECT_EQ(UnsplashFiles::freeURL(folder + u'/', QStringLiteral("IMG_1.jpg")),
              folder + QStringLiteral("/IMG_1 (2).jpg"));
    ownTouch(folder + QStringLiteral("/IMG_1 (2).jpg"));
    EXPECT_EQ(UnsplashFiles::freeURL(folder, QStringLiteral("IMG_1.jpg")), folder + QStringLiteral("/IMG_1 (3).jpg"));

    // The number goes before the last dot, so archive.tar.gz keeps only gz behind it. A leading
    // dot does not start an extension, so .hidden gets the number at its end, while Bild. keeps
    // its final dot after the number.
    const struct {
        const char* name;
        const char* free;
    } cases[] = {
        {"README", "README (2)"}, {".hidden", ".hidden (2)"}, {"archive.tar.gz", "archive.tar (2).gz"},
        {"Bild.", "Bild (2)."},   {"Ordner", "Ordner (2)"},   {"link.jpg", "link (2).jpg"},
    };
    // A directory occupies a name just as a file does. It and the link are set up before the loop
    // because the loop only creates plain files.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Ordner")));
    // A link that leads nowhere is something at that name.
    ASSERT_EQ(::symlink("/nowhere/at/all", QFile::encodeName(folder + QStringLiteral("/link.jpg")).constData()), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        // Opening a directory for writing fails, and opening the link would follow it to a folder
        // that does not exist, so neither can go through ownTouch.
        if (name != u"Ordner" && name != u"link.jpg")
            ownTouch(folder + u'/' + name);
        EXPECT_EQ(UnsplashFiles::freeURL(folder, name), folder + u'/' + QString::fromUtf8(c.free));
    }
}

TEST(UnsplashFilesTest, APathInsideTheLibraryIsTakenLexically)
{
    // Dots, double dots and repeated slashes are resolved in the text before the comparison.
    // Bibliothek/../geheim.txt starts with the library's path but resolves to a file beside it, so
    // it has no relative path. The match must end at a folder boundary, which rules out
    // Bibliothek2, and it is case-sensitive. The library folder itself is not inside the library.
    const struct {
        const char* file;
        const char* library;
        std::optional<const char*> path;
    } cases[] = {
        {"/Volumes/SSD/Bibliothek/2025/a.jpg", "/Volumes/SSD/Bibliothek", "2025/a.jpg"},
        {"/Volumes/SSD/Bibliothek/2025/a.jpg", "/Volumes/SSD/Bibliothek/", "2025/a.jpg"},
        {"/Volumes/SSD/Bibliothek", "/Volumes/SSD/Bibliothek", std::nullopt},
        {"/Volumes/SSD/Bibliothek/", "/Volumes/SSD/Bibliothek", std::nullopt},
        {"/Volumes/SSD/Bibliothek 2/a.jpg", "/Volumes/SSD/Bibliothek", std::nullopt},
        {"/Volumes/SSD/Bibliothek2/a.jpg", "/Volumes/SSD/Bibliothek", std::nullopt},
        {"/Volumes/SSD/Bibliothek/./2025/../b.jpg", "/Volumes/SSD/Bibliothek", "b.jpg"},
        {"/Volumes/SSD/Bibliothek/../Bibliothek/c.jpg", "/Volumes/SSD/./Bibliothek", "c.jpg"},
        {"/Volumes/SSD/Bibliothek/../geheim.txt", "/Volumes/SSD/Bibliothek", std::nullopt},
        {"/Volumes/SSD/Bibliothek//2025///d.jpg", "/Volumes/SSD/Bibliothek", "2025/d.jpg"},
        {"/x/y.jpg", "/", "x/y.jpg"},
        {"/Volumes/SSD/bibliothek/a.jpg", "/Volumes/SSD/Bibliothek", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<RelativePath> path =
            UnsplashFiles::relativePath(QString::fromUtf8(c.file), QString::fromUtf8(c.library));
        // Comparing the optional with a plain path fails cleanly when it is empty. In the other
        // branch the path is read for the message only if the check fails, that is, when there is
        // one.
        if (c.path)
            EXPECT_EQ(path, ownPath(*c.path));
        else
            EXPECT_FALSE(path) << path->string().toStdString();
    }
}

TEST(UnsplashInstagramTest, TheCaptionHasTheDescriptionForOnePhotoAndTheMention)
{
    EXPECT_FALSE(UnsplashInstagram::isCarousel(0));
    EXPECT_FALSE(UnsplashInstagram::isCarousel(1));
    EXPECT_TRUE(UnsplashInstagram::isCarousel(2));

    const QString web = QStringLiteral("https://unsplash.com");
    // The description is used for exactly one photo, trimmed at both ends, and counts as absent if
    // only white space remains. The mention needs both the flag and a user name. It says Foto for
    // one photo and Fotos otherwise, zero included. An empty line separates the two parts only
    // when both are there, and with neither the caption is empty.
    const struct {
        const char* name;
        int count;
        std::optional<QString> description;
        QString username;
        bool mention;
        QString caption;
    } cases[] = {
        {"three photos: the mention only", 3, QStringLiteral("Morgen am See"), QStringLiteral("anna"), true,
         QStringLiteral("Fotos auch auf Unsplash: unsplash.com/@anna")},
        {"one photo with spaces only and no name", 1, QStringLiteral("  \n\t "), QString(), true, QString()},
        {"one photo: description, empty line, mention", 1, QStringLiteral("  Morgen am See\n"), QStringLiteral("anna"),
         true, QStringLiteral("Morgen am See\n\nFoto auch auf Unsplash: unsplash.com/@anna")},
        {"no mention wanted", 1, QStringLiteral("Morgen am See"), QStringLiteral("anna"), false,
         QStringLiteral("Morgen am See")},
        {"no description", 1, std::nullopt, QStringLiteral("anna"), true,
         QStringLiteral("Foto auch auf Unsplash: unsplash.com/@anna")},
        {"no photos", 0, QStringLiteral("Text"), QStringLiteral("anna"), true,
         QStringLiteral("Fotos auch auf Unsplash: unsplash.com/@anna")},
        {"inner line breaks stay", 1, QStringLiteral("Zeile 1\nZeile 2"), QString(), true,
         QStringLiteral("Zeile 1\nZeile 2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnsplashInstagram::caption(c.count, c.description, c.username, c.mention, web), c.caption);
    }
    // The host follows the web site setting.
    EXPECT_EQ(UnsplashInstagram::caption(2, std::nullopt, QStringLiteral("anna"), true,
                                         QStringLiteral("http://127.0.0.1:8080/")),
              QStringLiteral("Fotos auch auf Unsplash: 127.0.0.1/@anna"));
    // Without the last argument the built-in web base applies. The expected host is read from the
    // configuration, so changing that address does not break this check.
    EXPECT_EQ(UnsplashInstagram::caption(2, std::nullopt, QStringLiteral("anna"), true),
              QStringLiteral("Fotos auch auf Unsplash: ") + QUrl(UnsplashConfig::builtInWebBase()).host()
                  + QStringLiteral("/@anna"));
}

} // namespace kelvast::unsplash
