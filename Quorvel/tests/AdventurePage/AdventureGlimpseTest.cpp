// The adventure's cover mosaic, its days and the device picker offscreen:
// the width table, the rank rule, the highlights around the chosen cover,
// the days section's rows and link, the day click in profiles with and
// without the select stage, "Als Titelbild" through a real library store,
// the lazily made strips and the placeholder adventure page that hosts it all.

#include "Quorvel/AdventurePage/AdventureGlimpse.h"
#include "Quorvel/AdventurePage/AdventureDevices.h"
#include "Quorvel/AdventurePage/AdventurePage.h"
#include "Quorvel/AdventurePage/SelectStageView.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "library/TripArrangement.h"
#include "testsupport/WaitAsserts.h"

#include <QDir>
#include <QEnterEvent>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

namespace quorvel::testing {

using kelvast::TripDays::Day;
using kelvast::TripDays::Shot;

namespace detail_AdventureGlimpseTest {

QDateTime glimpseDay(int day, int hour = 12)
{
    return QDateTime(QDate(2026, 7, 1).addDays(day), QTime(hour, 0), QTimeZone::utc());
}

/// An adventure with `days` days of photos (`perDay` each, the first day also
/// one video) and `undated` photos without a capture date.
kelvast::Trip glimpseTrip(int days, int perDay = 2, int undated = 0)
{
    kelvast::Trip trip;
    trip.folder = QStringLiteral("2026/Alpen");
    trip.title = QStringLiteral("Alpen");
    const auto add = [&trip](const QString& name, bool video, std::optional<QDateTime> captured) {
        const kelvast::RelativePath path = *kelvast::RelativePath::make(trip.folder + QLatin1Char('/') + name);
        (video ? trip.videos : trip.photos).append(kelvast::LibraryFile{path, 10, std::nullopt});
        kelvast::MediaFacts facts;
        facts.kind = video ? kelvast::MediaKind::video : kelvast::MediaKind::photo;
        facts.captured = captured;
        // Videos come from the phone, photos from the camera.
        facts.camera = video ? QStringLiteral("iPhone 15") : QStringLiteral("Sony A7 IV");
        trip.facts.insert(path, facts);
    };
    for (int d = 0; d < days; ++d) {
        for (int i = 0; i < perDay; ++i)
            add(QStringLiteral("T%1_%2.jpg").arg(d, 2, 10, QLatin1Char('0')).arg(i), false, glimpseDay(d, 10 + i));
        if (d == 0)
            add(QStringLiteral("T00_clip.mp4"), true, glimpseDay(0, 15));
    }
    for (int i = 0; i < undated; ++i)
        add(QStringLiteral("ohne_%1.jpg").arg(i), false, std::nullopt);
    return trip;
}

} // namespace detail_AdventureGlimpseTest

using namespace detail_AdventureGlimpseTest;

TEST(AdventureGlimpseRulesTest, TheWidthTableAndTheDeviceEntries)
{
    struct Case {
        double width;
        qsizetype highlights;
        double height;
        std::optional<double> firstTile;
        int perRow;
        QSize thumb;
    };
    const Case cases[] = {
        {0, 5, 190, std::nullopt, 1, {72, 48}},
        {500, 3, 190, std::nullopt, 4, {72, 48}},
        {800, 5, 235.29, 398, 8, {72, 48}},
        {1200, 7, 352.94, 478.4, 9, {96, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const qsizetype n = AdventureMosaic::wantedCount(c.width);
        EXPECT_EQ(n, c.highlights);
        EXPECT_NEAR(AdventureMosaic::rowHeight(c.width), c.height, 0.01);
        const std::optional<double> first = AdventureMosaic::firstTileWidth(c.width, n);
        ASSERT_EQ(first.has_value(), c.firstTile.has_value());
        if (first) {
            EXPECT_NEAR(*first, *c.firstTile, 0.001);
        }
        EXPECT_EQ(AdventureDaysSection::thumbnailsPerRow(c.width), c.perRow);
        EXPECT_EQ(AdventureDaysSection::thumbSize(c.width), c.thumb);
    }
    EXPECT_EQ(AdventureDaysSection::thumbnailsPerRow(5000), 14);
    EXPECT_EQ(AdventureMosaic::shownTiles(4), 3);
    EXPECT_EQ(AdventureMosaic::shownTiles(6), 5);
    EXPECT_EQ(AdventureMosaic::shownTiles(7), 7);
    EXPECT_EQ(AdventureMosaic::thumbnailSide(0, 7, 1200), 1000);
    EXPECT_EQ(AdventureMosaic::thumbnailSide(0, 5, 800), 700);
    EXPECT_EQ(AdventureMosaic::thumbnailSide(1, 2, 800), 700);
    EXPECT_EQ(AdventureMosaic::thumbnailSide(1, 5, 800), 360);

    Day day;
    const auto shot = [](bool video) {
        Shot made;
        made.path = QUuid::createUuid().toString();
        made.isVideo = video;
        return made;
    };
    day.shots = {shot(false), shot(false), shot(false), shot(true)};
    EXPECT_EQ(DayRow::countsText(day), "3 Fotos · 1 Video");
    day.shots = {shot(false)};
    EXPECT_EQ(DayRow::countsText(day), "1 Foto");
    day.shots = {shot(true), shot(true)};
    EXPECT_EQ(DayRow::countsText(day), "2 Videos");
    day.shots = {};
    EXPECT_EQ(DayRow::countsText(day), "");

    registerTestFonts();
    using kelvast::TripDevices::Option;
    using kelvast::TripDevices::Pick;
    QList<DevicePicker::Pick> written;
    const auto record = [&written](const DevicePicker::Pick& pick) { written.append(pick); };
    DevicePicker empty({}, std::nullopt, record);
    ASSERT_EQ(empty.count(), 2);
    EXPECT_EQ(empty.itemText(0), "Alle Geräte");
    EXPECT_EQ(empty.accessibleName(), "Gerät");
    EXPECT_EQ(empty.toolTip(), "Nur die Aufnahmen eines Geräts zeigen");
    DevicePicker picker({Option{Pick::named(QStringLiteral("Sony")), 1234}, Option{Pick::unnamed(), 3}},
                        Pick::unnamed(), record);
    EXPECT_EQ(picker.itemText(2), "Sony · 1.234");
    EXPECT_EQ(picker.itemText(3), "Ohne Gerät · 3");
    EXPECT_EQ(picker.currentIndex(), 3);
    picker.setCurrentIndex(2);
    emit picker.activated(2);
    picker.setCurrentIndex(0);
    emit picker.activated(0);
    EXPECT_EQ(written, (QList<DevicePicker::Pick>{Pick::named(QStringLiteral("Sony")), std::nullopt}));
}

class AdventureGlimpseTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        registerTestFonts();
        ReduceMotion::setOn(true);
        library = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library);
    }
    void TearDown() override
    {
        ReduceMotion::setOn(false);
        SidebarModelTest::TearDown();
    }
    void show(const kelvast::Trip& trip)
    {
        services->library->setFolder(library);
        services->library->setTrips({trip});
        QCoreApplication::processEvents();
    }
    QString path(const kelvast::Trip& trip, const QString& name) const { return trip.folder + QLatin1Char('/') + name; }
    QString library;
};

TEST_F(AdventureGlimpseTest, RanksFollowTheEffectiveRatingAndTheCameraProtection)
{
    const kelvast::Trip trip = glimpseTrip(1, 5);
    show(trip);
    Ratings& ratings = model->ratings();
    ratings.setOwn({{path(trip, "T00_0.jpg"), 2}, {path(trip, "T00_1.jpg"), -1}, {path(trip, "T00_2.jpg"), 5}});
    ratings.setCameraProtected(
        {path(trip, "T00_0.jpg"), path(trip, "T00_1.jpg"), path(trip, "T00_2.jpg"), path(trip, "T00_3.jpg")});
    model->workflow().setAesthetics({{path(trip, "T00_4.jpg"), 0.75f}});
    QHash<QString, Shot> byPath;
    for (const Shot& shot : tripShots(trip, model->adventureFaces()))
        byPath.insert(shot.path, shot);
    EXPECT_EQ(byPath.value(path(trip, "T00_0.jpg")).rank, 4);
    EXPECT_EQ(byPath.value(path(trip, "T00_1.jpg")).rank, -1);
    EXPECT_EQ(byPath.value(path(trip, "T00_2.jpg")).rank, 5);
    EXPECT_EQ(byPath.value(path(trip, "T00_3.jpg")).rank, 4);
    EXPECT_EQ(byPath.value(path(trip, "T00_4.jpg")).rank, 0);
    EXPECT_EQ(byPath.value(path(trip, "T00_4.jpg")).score, 0.75f);
    EXPECT_TRUE(byPath.value(path(trip, "T00_clip.mp4")).isVideo);
    EXPECT_EQ(byPath.value(path(trip, "T00_0.jpg")).captured, glimpseDay(0, 10));
    // Photos first, then videos.
    EXPECT_TRUE(tripShots(trip, model->adventureFaces()).last().isVideo);
}

TEST_F(AdventureGlimpseTest, TheChosenCoverLeadsTheMosaicAndAsTitelbildChangesIt)
{
    const kelvast::Trip trip = glimpseTrip(3, 3);
    show(trip);
    const kelvast::Trip stored = *services->library->trip(trip.folder);
    const QString own = stored.cover() ? stored.cover()->path.string() : QString();

    // No chosen cover, or one equal to the own cover: the own one is only
    // the fallback, so the best rated photo leads.
    model->ratings().setOwn({{path(trip, "T02_1.jpg"), 5}});
    EXPECT_EQ(mosaicHighlights(stored, 5, model->adventureFaces()).first().path, path(trip, "T02_1.jpg"));
    if (!own.isEmpty()) {
        services->library->setCover(kelvast::RelativePath::make(own), stored);
        EXPECT_EQ(mosaicHighlights(stored, 5, model->adventureFaces()).first().path, path(trip, "T02_1.jpg"));
    }
    // A chosen cover among the shots leads.
    services->library->setCover(kelvast::RelativePath::make(path(trip, "T01_2.jpg")), stored);
    EXPECT_EQ(mosaicHighlights(stored, 5, model->adventureFaces()).first().path, path(trip, "T01_2.jpg"));
    // One that is not among them does not.
    services->library->setCover(kelvast::RelativePath::make(path(trip, "fremd.jpg")), stored);
    EXPECT_EQ(mosaicHighlights(stored, 5, model->adventureFaces()).first().path, path(trip, "T02_1.jpg"));

    AdventureMosaic mosaic(model->adventureFaces(), stored);
    mosaic.resize(800, 300);
    mosaic.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(mosaic.tiles().size(), 5);
    EXPECT_EQ(mosaic.accessibleName(), "Titelbilder");
    EXPECT_EQ(mosaic.height(), 235);
    EXPECT_EQ(mosaic.tiles().first()->width(), 398);
    EXPECT_EQ(mosaic.tiles().first()->thumbnailSide(), 700);
    // A tile that is not the adventure's own cover (that one only leads
    // when nothing is rated better).
    MosaicTile* pick = nullptr;
    for (MosaicTile* tile : mosaic.tiles().mid(1))
        if (!pick && tile->shot().path != own)
            pick = tile;
    ASSERT_NE(pick, nullptr);
    const QString picked = pick->shot().path;
    EXPECT_EQ(pick->toolTip(), QFileInfo(picked).fileName());
    EXPECT_EQ(pick->accessibleDescription(), "Öffnet die Großansicht");
    pick->makeCover();
    EXPECT_EQ(mosaicHighlights(stored, 5, model->adventureFaces()).first().path, picked);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(mosaic.tiles().first()->shot().path, picked);
    const kelvast::TripArrangement written = this->stored();
    const auto chosen = written.apply(services->library->trips()).cover(stored);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->path.string(), picked);

    // Hovering scales the picture, except under reduce motion (on in this
    // fixture).
    // (A tile of its own: the mosaic may replace its tiles meanwhile.)
    MosaicTile large(model->adventureFaces(), stored, mosaic.tiles().first()->shot(),
                     library + QStringLiteral("/x.jpg"), 360);
    large.resize(200, 150);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), large.mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(&large, &enter);
    QTest::qWait(Motion::reducedMs + 60);
    EXPECT_EQ(large.pictureScale(), 1.0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&large, &leave);
    ReduceMotion::setOn(false);
    QCoreApplication::sendEvent(&large, &enter);
    EXPECT_TRUE(waitFor([&] { return std::abs(large.pictureScale() - 1.03) < 1e-9; }));
    QCoreApplication::sendEvent(&large, &leave);
    ReduceMotion::setOn(true);

    // A click opens the viewer at the tile's picture.
    mosaic.tiles().first()->click();
    ASSERT_TRUE(model->windowState().viewer());
    EXPECT_EQ(model->windowState().viewer()->items[model->windowState().viewer()->index].id(), picked);

    // Without a library folder the mosaic takes no room.
    services->library->setFolder(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_TRUE(mosaic.tiles().isEmpty());
    EXPECT_TRUE(mosaic.isHidden());

    services->library->setFolder(library);
    for (const int width : {500, 800, 1200}) {
        AdventureMosaic sized(model->adventureFaces(), stored);
        sized.resize(width, 400);
        sized.show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        saveGrab(&sized, QStringLiteral("adventure-mosaic-%1").arg(width), sized.size());
        EXPECT_EQ(sized.tiles().size(), AdventureMosaic::wantedCount(width));
    }
}

TEST_F(AdventureGlimpseTest, TheDaysSectionShowsSevenRowsThenAllAndTheUndatedDayLast)
{
    struct Case {
        int days;
        int undated;
        int rows;
        QString link;
    };
    const Case cases[] = {
        {0, 0, 0, {}},
        {1, 0, 0, {}},
        {7, 0, 7, {}},
        {7, 2, 7, "Alle 8 Tage zeigen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        const kelvast::Trip trip = glimpseTrip(c.days, 2, c.undated);
        show(trip);
        AdventureDaysSection section(model->adventureFaces(), trip, {});
        EXPECT_EQ(section.rows().size(), c.rows);
        EXPECT_EQ(section.isHidden(), c.rows == 0);
        EXPECT_EQ(!section.toggle()->parentWidget()->isHidden(), !c.link.isEmpty());
        if (c.link.isEmpty())
            continue;
        EXPECT_EQ(section.toggle()->text(), c.link);
        EXPECT_EQ(section.header()->countText(), "8");
        section.toggle()->click();
        ASSERT_EQ(section.rows().size(), 8);
        EXPECT_EQ(section.toggle()->text(), "Weniger zeigen");
        DayRow* last = section.rows().last();
        EXPECT_FALSE(last->day().date);
        EXPECT_TRUE(last->accessibleName().startsWith("Ohne Datum, 2 Fotos"));
        EXPECT_EQ(last->findChild<DateBadge*>()->lines(), (QStringList{"OHNE", "–", "Datum"}));
        DayRow* first = section.rows().first();
        EXPECT_EQ(first->accessibleName(), GermanDate::weekdayDayMonth(*first->day().date) + ", 2 Fotos · 1 Video");
        const QStringList badge = first->findChild<DateBadge*>()->lines();
        EXPECT_FALSE(badge[1].contains(QLatin1Char('.')));
        EXPECT_EQ(badge[0], badge[0].toUpper());
        section.resize(800, 900);
        section.show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        saveGrab(&section, QStringLiteral("adventure-days-800"), section.size());
        section.toggle()->click();
        EXPECT_EQ(section.rows().size(), 7);
    }
}

TEST_F(AdventureGlimpseTest, ADayOpensTheSelectStageOrTheViewerWithoutOne)
{
    const kelvast::Trip trip = glimpseTrip(3);
    show(trip);
    QList<int> switched;
    AdventureDaysSection section(model->adventureFaces(), trip,
                                 [&switched](int index, const kelvast::Trip&) { switched.append(index); });
    ASSERT_EQ(section.rows().size(), 3);
    DayRow* second = section.rows()[1];
    EXPECT_EQ(second->toolTip(), "Diesen Tag in Auswählen zeigen");
    EXPECT_EQ(second->accessibleDescription(), "Zeigt diesen Tag in Auswählen");
    second->click();
    EXPECT_EQ(switched, QList<int>{1});
    EXPECT_EQ(model->workflow().shownDay().value(trip.folder), second->day().id());
    EXPECT_FALSE(model->windowState().viewer());

    model->setUsageMode(kelvast::UsageMode::backupOnly);
    QCoreApplication::processEvents();
    ASSERT_EQ(section.rows().size(), 3);
    second = section.rows()[1];
    EXPECT_EQ(second->toolTip(), "Diesen Tag in der Großansicht zeigen");
    EXPECT_EQ(second->accessibleDescription(), "Öffnet die Großansicht");
    second->click();
    ASSERT_TRUE(model->windowState().viewer());
    EXPECT_EQ(model->windowState().viewer()->items[model->windowState().viewer()->index].id(),
              second->day().shots.first().path);
    EXPECT_EQ(switched.size(), 1);
}

TEST_F(AdventureGlimpseTest, OnlyRowsThatWereSeenMakeTheirStripsAndThePlusTileCounts)
{
    const kelvast::Trip trip = glimpseTrip(30, 12);
    show(trip);
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* section = new AdventureDaysSection(model->adventureFaces(), trip, {});
    area.setWidget(section);
    area.resize(820, 300);
    section->setShowsAll(true);
    area.show();
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(section->rows().size(), 30);
    qsizetype made = 0;
    for (const DayRow* row : section->rows())
        made += row->hasStrip() ? 1 : 0;
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 6);
    const DayRow* first = section->rows().first();
    ASSERT_TRUE(first->hasStrip());
    const int perRow = AdventureDaysSection::thumbnailsPerRow(section->measuredWidth());
    EXPECT_EQ(first->stripThumbnails().size(), std::min(perRow, 13));
    EXPECT_EQ(first->moreText(), QStringLiteral("+%1").arg(13 - first->stripThumbnails().size()));
    EXPECT_FALSE(section->rows().last()->hasStrip());

    // Without a library folder no thumbnails, but the rest is still counted.
    services->library->setFolder(std::nullopt);
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    const DayRow* bare = section->rows().first();
    ASSERT_TRUE(bare->hasStrip());
    EXPECT_TRUE(bare->stripThumbnails().isEmpty());
    EXPECT_EQ(bare->moreText(), QStringLiteral("+%1").arg(13 - std::min(perRow, 13)));
}

TEST_F(AdventureGlimpseTest, TheAdventurePageShowsMosaicAndDaysAndTheSelectStageWithItsPicker)
{
    const kelvast::Trip trip = glimpseTrip(3);
    show(trip);
    AdventurePage page(model->adventurePageFaces(), trip);
    page.resize(1000, 1400);
    page.show();
    QCoreApplication::processEvents();
    ASSERT_NE(page.mosaic(), nullptr);
    EXPECT_FALSE(page.mosaic()->tiles().isEmpty());
    ASSERT_NE(page.days(), nullptr);
    EXPECT_TRUE(page.days()->isVisible());
    EXPECT_EQ(page.selectStage(), nullptr);

    page.days()->rows().first()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.stageIndex(trip, model->adventurePageFaces()), 1);
    // The days fade out.
    KELVAST_WAIT_TRUE(!page.days()->isVisible());
    ASSERT_NE(page.selectStage(), nullptr);
    EXPECT_TRUE(page.selectStage()->isVisible());
    DevicePicker* picker = page.selectStage()->devicePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->currentText(), "Alle Geräte");
    ASSERT_EQ(picker->count(), 4);
    picker->setCurrentIndex(2);
    emit picker->activated(2);
    EXPECT_EQ(model->workflow().shownDevice().value(trip.folder), picker->options()[0].pick);
    KELVAST_WAIT_EQ(page.selectStage()->derived().shown.size() < page.selectStage()->derived().files.size(), true);
    ASSERT_EQ(page.selectStage()->devicePicker(), picker);
    EXPECT_EQ(picker->currentIndex(), 2);
}

TEST_F(AdventureGlimpseTest, TheSharedOverviewAnswersAsTheSectionsDerivedItInPlace)
{
    // Small adventures are derived in place, large ones on the pool; the
    // answers are the same.
    struct Case {
        const char* name;
        int days;
        int perDay;
        int undated;
        bool large;
    };
    const Case cases[] = {
        {"empty", 0, 0, 0, false},
        {"one day", 1, 4, 0, false},
        {"three days and undated photos", 3, 3, 2, false},
        {"130 days of 20 photos and undated ones", 130, 20, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kelvast::Trip trip = glimpseTrip(c.days, c.perDay, c.undated);
        ASSERT_EQ(trip.photos.size() + trip.videos.size() > TripOverviewSource::inlineFiles, c.large);
        show(trip);
        const kelvast::Trip stored = *services->library->trip(trip.folder);
        Ratings::Map own;
        QSet<QString> protectedFiles;
        WorkflowStore::Aesthetics scores;
        for (qsizetype i = 0; i < stored.photos.size(); ++i) {
            const QString key = stored.photos[i].path.string();
            if (i % 4 == 0)
                own.insert(key, i % 12 == 0 ? -1 : 1 + i % 5);
            if (i % 7 == 3)
                protectedFiles.insert(key);
            if (i % 3 == 1)
                scores.insert(key, float(i % 11) / 11.0f);
        }
        model->ratings().setOwn(own);
        model->ratings().setCameraProtected(protectedFiles);
        model->workflow().setAesthetics(scores);
        if (stored.photos.size() > 2)
            services->library->setCover(stored.photos[2].path, stored);

        TripOverviewSource source(model->adventureFaces(), stored);
        // A large adventure's first overview is not there before the pool's
        // answer is back.
        EXPECT_EQ(source.overview() == nullptr, c.large);
        KELVAST_WAIT_TRUE(source.overview() != nullptr && source.isCurrent());
        const TripOverview& overview = *source.overview();
        const QList<Shot> shots = tripShots(stored, model->adventureFaces());
        EXPECT_EQ(overview.shots, shots);
        EXPECT_EQ(overview.days, kelvast::TripDays::days(shots, kelvast::Calendar::system()));
        for (const qsizetype count : TripOverview::counts)
            EXPECT_EQ(overview.highlights(count), mosaicHighlights(stored, count, model->adventureFaces())) << count;
        EXPECT_EQ(source.derivations(), 1);
        model->ratings().setOwn({});
        model->ratings().setCameraProtected({});
        model->workflow().setAesthetics({});
    }
}

TEST_F(AdventureGlimpseTest, AnAnswerForAnOlderStateOfTheAdventureIsDropped)
{
    const kelvast::Trip first = glimpseTrip(130, 20);
    show(first);
    TripOverviewSource source(model->adventureFaces(), first);
    ASSERT_EQ(source.overview(), nullptr);
    // The adventure changes while its overview is being derived.
    const kelvast::Trip second = glimpseTrip(110, 20, 3);
    ASSERT_GT(second.photos.size(), TripOverviewSource::inlineFiles);
    source.setTrip(second);
    QSignalSpy changes(&source, &TripOverviewSource::changed);
    KELVAST_WAIT_TRUE(source.overview() != nullptr && source.isCurrent());
    // Only the second state's answer was taken.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(source.derivations(), 2);
    const QList<Shot> shots = tripShots(second, model->adventureFaces());
    EXPECT_EQ(source.overview()->shots, shots);
    EXPECT_EQ(source.overview()->days, kelvast::TripDays::days(shots, kelvast::Calendar::system()));

    // A rating change: until the new answer is back, the last one stays.
    const QList<Shot> before = source.overview()->highlights(7);
    model->ratings().setOwn({{second.photos[40].path.string(), 5}});
    EXPECT_FALSE(source.isCurrent());
    ASSERT_NE(source.overview(), nullptr);
    EXPECT_EQ(source.overview()->highlights(7), before);
    KELVAST_WAIT_TRUE(source.isCurrent());
    EXPECT_EQ(source.overview()->highlights(7), mosaicHighlights(second, 7, model->adventureFaces()));
    EXPECT_EQ(source.overview()->highlights(7).first().path, second.photos[40].path.string());
}

TEST_F(AdventureGlimpseTest, BothSectionsShowOneOverviewAndANewWidthDerivesNothing)
{
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "large" : "small");
        const kelvast::Trip trip = large ? glimpseTrip(130, 20) : glimpseTrip(10, 3);
        show(trip);
        const kelvast::Trip stored = *services->library->trip(trip.folder);
        QWidget window;
        window.resize(800, 1200);
        TripOverviewSource source(model->adventureFaces(), stored);
        AdventureMosaic mosaic(&source, &window);
        mosaic.setGeometry(0, 0, 800, 300);
        AdventureDaysSection days(&source, {}, &window);
        days.setGeometry(0, 300, 800, 900);
        // Nothing of a large adventure shows before its overview is back.
        EXPECT_EQ(mosaic.tiles().isEmpty(), large);
        EXPECT_EQ(days.rows().isEmpty(), large);
        window.show();
        KELVAST_WAIT_EQ(mosaic.tiles().size(), 5);
        KELVAST_WAIT_EQ(days.rows().size(), 7);
        EXPECT_EQ(source.derivations(), 1);
        // What shows is what the sections derive in place.
        QStringList tiles;
        for (const MosaicTile* tile : mosaic.tiles())
            tiles.append(tile->shot().path);
        QStringList highlights;
        for (const Shot& shot : mosaicHighlights(stored, 5, model->adventureFaces()))
            highlights.append(shot.path);
        EXPECT_EQ(tiles, highlights);
        const QList<Day> inPlace =
            kelvast::TripDays::days(tripShots(stored, model->adventureFaces()), kelvast::Calendar::system());
        for (qsizetype i = 0; i < days.rows().size(); ++i)
            EXPECT_EQ(days.rows()[i]->day(), inPlace[i]);

        // Wider: seven tiles and longer strips, from the same overview.
        window.resize(1300, 1200);
        mosaic.setGeometry(0, 0, 1300, 400);
        days.setGeometry(0, 400, 1300, 800);
        KELVAST_WAIT_EQ(mosaic.tiles().size(), 7);
        KELVAST_WAIT_EQ(days.measuredWidth(), 1300.0);
        EXPECT_EQ(source.derivations(), 1);
    }
}

} // namespace quorvel::testing
