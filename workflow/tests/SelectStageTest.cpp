#include "workflow/SelectStage.h"

#include "core/DistantDates.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace kelvast {

namespace select_stage_test {

using SelectStage::Filter;
using SelectStage::Kind;
using SelectStage::Recording;
using SelectStage::Snapshot;

// Seconds after 10:00:00 UTC on 3 October 2025.
QDateTime at(double seconds)
{
    return QDateTime(QDate(2025, 10, 3), QTime(10, 0), QTimeZone::utc()).addMSecs(qint64(seconds * 1000));
}

Recording photo(const QString& path, std::optional<double> seconds, const QString& device = QStringLiteral("sony"))
{
    Recording r;
    r.path = path;
    if (seconds)
        r.captured = at(*seconds);
    r.device = device;
    r.deviceName = device;
    return r;
}

Recording video(const QString& path, std::optional<double> seconds = std::nullopt)
{
    Recording r = photo(path, seconds);
    return r;
}

struct Fixture {
    Snapshot snapshot;
    QHash<QString, qint64> ratings;
    QSet<QString> edited;

    Fixture() { snapshot.calendar = Calendar::utc(); }
    SelectStage::Derived derive()
    {
        snapshot.rating = [this](const QString& path) -> std::optional<qint64> {
            const auto found = ratings.constFind(path);
            return found == ratings.constEnd() ? std::nullopt : std::optional<qint64>(*found);
        };
        snapshot.isEdited = [this](const QString& path) { return edited.contains(path); };
        return SelectStage::derive(snapshot);
    }
};

std::optional<qsizetype> chipCount(const SelectStage::Derived& d, Filter filter)
{
    for (const SelectStage::Chip& chip : d.chips)
        if (chip.filter == filter)
            return chip.count;
    return std::nullopt;
}

TEST(SelectStageTest, WithoutPhotosThereAreNoBurstsAndTheReviewTakesTheUnratedVideos)
{
    Fixture f;
    f.snapshot.videos = {video(QStringLiteral("t/v1.mp4"), 10), video(QStringLiteral("t/v2.mp4"), 20),
                         video(QStringLiteral("t/v3.mp4"))};
    f.ratings.insert(QStringLiteral("t/v2.mp4"), 3);
    const SelectStage::Derived d = f.derive();
    EXPECT_TRUE(d.multiBursts.isEmpty());
    EXPECT_TRUE(d.bursts.isEmpty());
    EXPECT_TRUE(d.hidden.isEmpty());
    EXPECT_EQ(d.reviewOrder, (QStringList{QStringLiteral("t/v1.mp4"), QStringLiteral("t/v3.mp4")}));
    EXPECT_EQ(d.reviewPaths, d.reviewOrder);
    EXPECT_EQ(d.title, QStringLiteral("Noch 2 Dateien ohne Bewertung."));
    EXPECT_EQ(d.reviewTitle, QStringLiteral("Durchsehen"));
}

TEST(SelectStageTest, ABurstOfThreeShowsTheEarliestUntilScoredThenTheBest)
{
    Fixture f;
    f.snapshot.photos = {photo(QStringLiteral("t/a.jpg"), 0), photo(QStringLiteral("t/b.jpg"), 1),
                         photo(QStringLiteral("t/c.jpg"), 2.5), photo(QStringLiteral("t/d.jpg"), 60)};
    SelectStage::Derived d = f.derive();
    ASSERT_EQ(d.multiBursts.size(), 1);
    EXPECT_EQ(d.multiBursts[0],
              (QStringList{QStringLiteral("t/a.jpg"), QStringLiteral("t/b.jpg"), QStringLiteral("t/c.jpg")}));
    EXPECT_EQ(d.visible, (QStringList{QStringLiteral("t/a.jpg"), QStringLiteral("t/d.jpg")}));
    EXPECT_EQ(d.hiddenCount, 2);
    EXPECT_EQ(d.hiddenText, QStringLiteral("2 ausgeblendet"));
    EXPECT_EQ(d.hiddenToolTip, QStringLiteral("2 weitere Aufnahmen aus Serien ausgeblendet"));
    // The header counts the hidden ones, the review leaves them out.
    EXPECT_EQ(d.title, QStringLiteral("Noch 4 Dateien ohne Bewertung."));
    EXPECT_EQ(d.reviewOrder, (QStringList{QStringLiteral("t/a.jpg"), QStringLiteral("t/d.jpg")}));
    EXPECT_EQ(chipCount(d, Filter::all), 2);

    f.snapshot.aesthetics = {{QStringLiteral("t/a.jpg"), 0.1f}, {QStringLiteral("t/c.jpg"), 0.7f}};
    d = f.derive();
    EXPECT_EQ(d.multiBursts[0],
              (QStringList{QStringLiteral("t/c.jpg"), QStringLiteral("t/a.jpg"), QStringLiteral("t/b.jpg")}));
    EXPECT_EQ(d.visible, (QStringList{QStringLiteral("t/c.jpg"), QStringLiteral("t/d.jpg")}));

    // Best-of-burst off: nothing hidden, the review takes the whole burst.
    f.snapshot.bestOfBurstOnly = false;
    d = f.derive();
    EXPECT_TRUE(d.hidden.isEmpty());
    EXPECT_EQ(d.hiddenCount, 0);
    EXPECT_EQ(d.visible.size(), 4);
    EXPECT_EQ(d.reviewOrder.size(), 4);
}

TEST(SelectStageTest, OneHiddenPhotoHasItsSingularTooltip)
{
    Fixture f;
    f.snapshot.photos = {photo(QStringLiteral("t/a.jpg"), 0), photo(QStringLiteral("t/b.jpg"), 1)};
    const SelectStage::Derived d = f.derive();
    EXPECT_EQ(d.hiddenCount, 1);
    EXPECT_EQ(d.hiddenText, QStringLiteral("1 ausgeblendet"));
    EXPECT_EQ(d.hiddenToolTip, QStringLiteral("1 weitere Aufnahme einer Serie ausgeblendet"));
}

TEST(SelectStageTest, BurstsNeedTheSameDeviceAndADate)
{
    Fixture f;
    f.snapshot.photos = {
        photo(QStringLiteral("t/a.jpg"), 0), photo(QStringLiteral("t/b.jpg"), 1, QStringLiteral("iphone")),
        photo(QStringLiteral("t/c.jpg"), std::nullopt), photo(QStringLiteral("t/d.jpg"), std::nullopt)};
    const SelectStage::Derived d = f.derive();
    EXPECT_EQ(d.bursts.size(), 4);
    EXPECT_TRUE(d.multiBursts.isEmpty());
}

TEST(SelectStageTest, TheBurstLineUsesPlainDigits)
{
    const auto group = [](int n) {
        QStringList paths;
        for (int i = 0; i < n; ++i)
            paths << QString::number(i);
        return paths;
    };
    const struct {
        QList<QStringList> bursts;
        QString line;
    } cases[]{
        {{group(5)}, QStringLiteral("Eine Serie mit 5 Aufnahmen ist gebündelt.")},
        {{group(3), group(4)}, QStringLiteral("2 Serien mit 7 Aufnahmen sind gebündelt.")},
        {{group(600), group(600)}, QStringLiteral("2 Serien mit 1200 Aufnahmen sind gebündelt.")},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(SelectStage::burstLine(entry.bursts), entry.line);
}

TEST(SelectStageTest, TheTitleCountsTheUnratedInGermanDigits)
{
    EXPECT_EQ(SelectStage::title(1), QStringLiteral("Noch eine Datei ohne Bewertung."));
    EXPECT_EQ(SelectStage::title(1234), QStringLiteral("Noch 1.234 Dateien ohne Bewertung."));
    EXPECT_EQ(SelectStage::title(0), QStringLiteral("Alles bewertet."));

    // Nothing unrated: the review goes over every shown file in shown order.
    Fixture f;
    f.snapshot.photos = {photo(QStringLiteral("t/a.jpg"), 0), photo(QStringLiteral("t/b.jpg"), 100)};
    f.ratings = {{QStringLiteral("t/a.jpg"), 2}, {QStringLiteral("t/b.jpg"), 5}};
    const SelectStage::Derived d = f.derive();
    EXPECT_EQ(d.title, QStringLiteral("Alles bewertet."));
    EXPECT_EQ(d.reviewTitle, QStringLiteral("Noch mal durchsehen"));
    EXPECT_EQ(d.reviewPaths, (QStringList{QStringLiteral("t/a.jpg"), QStringLiteral("t/b.jpg")}));
}

TEST(SelectStageTest, BestUnratedAndRejectedFollowRatingsAndProtection)
{
    const struct {
        const char* name;
        std::optional<qint64> rating;
        bool isProtected;
        bool unrated, best, rejected;
    } cases[]{
        {"three stars", 3, false, false, false, false},
        {"four stars", 4, false, false, true, false},
        {"three stars protected", 3, true, false, true, false},
        {"unrated protected", std::nullopt, true, true, true, false},
        {"rejected protected", -1, true, false, false, true},
        {"rejected", -1, false, false, false, true},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        Fixture f;
        const QString path = QStringLiteral("t/a.jpg");
        f.snapshot.photos = {photo(path, 0)};
        if (entry.rating)
            f.ratings.insert(path, *entry.rating);
        if (entry.isProtected)
            f.snapshot.cameraProtected.insert(path);
        for (const Filter filter : {Filter::unrated, Filter::best, Filter::rejected}) {
            f.snapshot.filter = filter;
            const bool expected = filter == Filter::unrated ? entry.unrated
                : filter == Filter::best                    ? entry.best
                                                            : entry.rejected;
            EXPECT_EQ(f.derive().filterPaths.contains(path), expected) << SelectStage::toString(filter).toStdString();
        }
    }
}

TEST(SelectStageTest, TheUndatedDayIsTheDistantFutureAndItsChipSaysOhneDatum)
{
    Fixture f;
    f.snapshot.photos = {photo(QStringLiteral("t/a.jpg"), 0), photo(QStringLiteral("t/b.jpg"), std::nullopt),
                         photo(QStringLiteral("t/c.jpg"), 86400)};
    f.snapshot.videos = {video(QStringLiteral("t/v.mp4"))};
    f.snapshot.shownDay = distantFuture();
    SelectStage::Derived d = f.derive();
    EXPECT_EQ(d.shown, (QStringList{QStringLiteral("t/b.jpg"), QStringLiteral("t/v.mp4")}));
    const QString text = SelectStage::dayText(*f.snapshot.shownDay, QTimeZone::utc());
    EXPECT_EQ(text, QStringLiteral("Ohne Datum"));
    EXPECT_EQ(SelectStage::dayChipAccessibleName(text), QStringLiteral("Nur Ohne Datum, alle Tage zeigen"));

    // A real day selects that day only; the kind applies first.
    f.snapshot.shownDay = SelectStage::dayOf(at(86400 + 3600), Calendar::utc());
    f.snapshot.kind = Kind::photos;
    d = f.derive();
    EXPECT_EQ(d.shown, QStringList{QStringLiteral("t/c.jpg")});
    EXPECT_EQ(SelectStage::dayText(*f.snapshot.shownDay, QTimeZone::utc()), QStringLiteral("Sa., 4. Okt."));
}

TEST(SelectStageTest, TheDevicePickNarrowsTheShownPathsAndAnUnnamedPickTakesTheNamelessOnes)
{
    Fixture f;
    Recording nameless = photo(QStringLiteral("t/c.jpg"), 300);
    nameless.deviceName.reset();
    f.snapshot.photos = {photo(QStringLiteral("t/a.jpg"), 0),
                         photo(QStringLiteral("t/b.jpg"), 100, QStringLiteral("DJI")), nameless};
    f.snapshot.shownDevice = std::optional<QString>(QStringLiteral("DJI"));
    SelectStage::Derived d = f.derive();
    EXPECT_EQ(d.files.size(), 3);
    EXPECT_EQ(d.shown, QStringList{QStringLiteral("t/b.jpg")});
    f.snapshot.shownDevice = std::optional<QString>();
    d = f.derive();
    EXPECT_EQ(d.shown, QStringList{QStringLiteral("t/c.jpg")});
}

TEST(SelectStageTest, TheRejectedAndEditedChipsShowOnlyWithPathsOrWhenCurrent)
{
    Fixture f;
    f.snapshot.photos = {photo(QStringLiteral("t/a.jpg"), 0), photo(QStringLiteral("t/b.jpg"), 100)};
    f.ratings.insert(QStringLiteral("t/a.jpg"), -1);
    f.edited.insert(QStringLiteral("t/b.jpg"));
    SelectStage::Derived d = f.derive();
    EXPECT_EQ(chipCount(d, Filter::rejected), 1);
    EXPECT_EQ(chipCount(d, Filter::edited), 1);
    EXPECT_EQ(chipCount(d, Filter::suggestions), std::nullopt);

    // The last reject re-rated: the chip goes, unless it is the current one.
    f.ratings.insert(QStringLiteral("t/a.jpg"), 2);
    EXPECT_EQ(chipCount(f.derive(), Filter::rejected), std::nullopt);
    f.snapshot.filter = Filter::rejected;
    d = f.derive();
    EXPECT_EQ(chipCount(d, Filter::rejected), 0);
    EXPECT_TRUE(d.visible.isEmpty());
    EXPECT_EQ(d.emptyTitle, QStringLiteral("Nichts als Ausschuss markiert."));

    // Suggestions: with a count or a running analysis.
    f.snapshot.filter = Filter::all;
    f.snapshot.analysing = true;
    EXPECT_EQ(chipCount(f.derive(), Filter::suggestions), 0);
    f.snapshot.analysing = false;
    f.snapshot.suggestions = 3;
    EXPECT_EQ(chipCount(f.derive(), Filter::suggestions), 3);
    // Chips keep the declared order.
    QList<Filter> order;
    for (const SelectStage::Chip& chip : f.derive().chips)
        order << chip.filter;
    EXPECT_EQ(order, (QList<Filter>{Filter::all, Filter::unrated, Filter::best, Filter::suggestions, Filter::edited}));
}

TEST(SelectStageTest, TheReviewPutsTheProtectedFirstAndLeavesOutTheNonBestBurstPhotos)
{
    Fixture f;
    f.snapshot.photos = {photo(QStringLiteral("t/a.jpg"), 0), photo(QStringLiteral("t/b.jpg"), 1),
                         photo(QStringLiteral("t/c.jpg"), 100), photo(QStringLiteral("t/d.jpg"), 200)};
    f.snapshot.videos = {video(QStringLiteral("t/v.mp4"), 50)};
    f.snapshot.aesthetics = {{QStringLiteral("t/b.jpg"), 0.5f}};
    f.snapshot.cameraProtected = {QStringLiteral("t/d.jpg"), QStringLiteral("t/v.mp4")};
    f.ratings.insert(QStringLiteral("t/c.jpg"), 4);
    const SelectStage::Derived d = f.derive();
    EXPECT_EQ(d.reviewOrder,
              (QStringList{QStringLiteral("t/d.jpg"), QStringLiteral("t/v.mp4"), QStringLiteral("t/b.jpg")}));
}

TEST(SelectStageTest, EmptyTitlesFollowTheFilterAndTheKind)
{
    EXPECT_EQ(SelectStage::emptyTitle(Filter::unrated, Kind::all), QStringLiteral("Alles ist bewertet."));
    EXPECT_EQ(SelectStage::emptyTitle(Filter::best, Kind::videos), QStringLiteral("Noch nichts mit 4 oder 5 Sternen."));
    EXPECT_EQ(SelectStage::emptyTitle(Filter::all, Kind::videos), QStringLiteral("Keine Videos in diesem Abenteuer."));
    EXPECT_EQ(SelectStage::emptyTitle(Filter::all, Kind::photos), QStringLiteral("Hier ist nichts."));
}

TEST(SelectStageTest, TheEnumerationsGoByTheirTexts)
{
    for (const Filter filter : SelectStage::filters())
        EXPECT_EQ(SelectStage::filterFromString(SelectStage::toString(filter)), filter);
    for (const Kind kind : SelectStage::kinds())
        EXPECT_EQ(SelectStage::kindFromString(SelectStage::toString(kind)), kind);
    EXPECT_EQ(SelectStage::filterFromString(QStringLiteral("alle")), std::nullopt);
    EXPECT_EQ(SelectStage::kindFromString(QString()), std::nullopt);
}

} // namespace select_stage_test

} // namespace kelvast
