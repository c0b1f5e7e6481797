// The select stage page: what its rows show for a generated adventure, what
// its controls change, and the background scoring of burst photos.

#include "Quorvel/AdventurePage/SelectStageView.h"
#include "Quorvel/AdventurePage/AdventureDevices.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/MediaGrid/GridZoomViews.h"
#include "Quorvel/MediaGrid/MediaGrid.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/DistantDates.h"
#include "library/MediaClassifier.h"
#include "testsupport/TestHelpers.h"
#include "testsupport/WaitAsserts.h"
#include "workflow/AestheticScore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace quorvel::testing {

namespace {

// Fixed base time in UTC, so capture times don't depend on the time zone of the machine: at(0) is
// 10:00:00 and at(100) is 10:01:40 on the same day.
QDateTime at(int seconds)
{
    return QDateTime(QDate(2025, 10, 3), QTime(10, 0), QTimeZone::utc()).addSecs(seconds);
}

/// A picture of `sharpness` 0 (flat) … 1 (fine checker) around mid grey.
QImage picture(double detail)
{
    QImage image(120, 80, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Integer halving makes squares of 2×2 pixels that alternate around 128. With detail
            // 0.9 the swing is 54, so the greys are 182 and 74; with detail 0 both come out as 128
            // and the picture is flat. At most 60 is added or taken away, so v stays within 0 to
            // 255 for a detail from 0 to 1.
            const int v = 128 + int(((x / 2 + y / 2) % 2 ? 60 : -60) * detail);
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

} // namespace

// Fixture for the page tests. A test builds a trip with makeTrip, hands it to setTrips so that the
// model knows it, and then builds the view on the same trip. Ratings, scores and page state are
// looked up by the folder or by key(), so both sides must use the same folder.
class SelectStageViewTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        folder = QStringLiteral("2025 Alpen");
    }

    /// Photos at the given seconds (none: undated), from the Sony "A7" unless
    /// the camera is given; videos undated from an iPhone.
    kelvast::Trip makeTrip(const QList<std::pair<QString, std::optional<int>>>& photos, const QStringList& videos = {},
                           const QString& camera = QStringLiteral("A7"))
    {
        // The trip is built from bare file names first. The loops below then add the facts for
        // each file under its folder path, because adventure() is given no capture times or
        // cameras.
        QStringList photoNames, videoNames;
        for (const auto& photo : photos)
            photoNames << photo.first;
        kelvast::Trip trip = adventure(folder, QStringLiteral("Alpen"), photoNames, videos);
        for (const auto& photo : photos) {
            kelvast::MediaFacts facts;
            facts.kind = kelvast::MediaKind::photo;
            // Without a second, captured stays unset, and that is what makes the photo undated.
            if (photo.second)
                facts.captured = at(*photo.second);
            facts.device = kelvast::Device::sony;
            facts.camera = camera;
            // make() gives a value that may be absent and is dereferenced unchecked, so names
            // passed to makeTrip must form a valid relative path together with the folder.
            trip.facts.insert(*kelvast::RelativePath::make(folder + QLatin1Char('/') + photo.first), facts);
        }
        for (const QString& video : videos) {
            kelvast::MediaFacts facts;
            facts.kind = kelvast::MediaKind::video;
            facts.device = kelvast::Device::apple;
            trip.facts.insert(*kelvast::RelativePath::make(folder + QLatin1Char('/') + video), facts);
        }
        return trip;
    }
    // The path relative to the library folder, such as "2025 Alpen/a.jpg". The same string serves
    // as rating key, score key and facts path, so the tests compare all of these through this
    // method.
    QString key(const QString& name) const { return folder + QLatin1Char('/') + name; }
    /// Photos one second apart: one burst.
    QList<std::pair<QString, std::optional<int>>> burst(int count, int from = 0)
    {
        QList<std::pair<QString, std::optional<int>>> photos;
        // The number is padded to four digits and also sets the second: burst(3) gives
        // IMG_0000.jpg to IMG_0002.jpg at seconds 0, 1 and 2. A different `from` shifts names and
        // times together. BurstScoringTest::answer() reads the number back from this fixed
        // position in the name.
        for (int i = 0; i < count; ++i)
            photos.append({QStringLiteral("IMG_%1.jpg").arg(from + i, 4, 10, QLatin1Char('0')), from + i});
        return photos;
    }

    // Set in SetUp() after the base class has run; makeTrip() and key() both build their paths
    // from it.
    QString folder;
};

TEST_F(SelectStageViewTest, TheSuggestionsFilterWithNothingShowsItsEmptyStateWithoutZoomAndWithDisabledControls)
{
    // The photos lie 100 seconds apart so that they don't form a burst, which would hide one of
    // them behind the other.
    kelvast::Trip trip =
        makeTrip({{QStringLiteral("a.jpg"), 0}, {QStringLiteral("b.jpg"), 100}}, {QStringLiteral("v.mp4")});
    setTrips({trip});
    SelectStageView view(model->mediaGridFaces(), model->adventureFaces(), &model->edited(),
                         &model->rejectSuggestions(), trip);
    view.resize(1000, 800);
    view.show();
    ASSERT_NE(view.grid(), nullptr);
    EXPECT_FALSE(view.zoomControl()->isHidden());
    ASSERT_NE(view.devicePicker(), nullptr);
    EXPECT_TRUE(view.kindBox()->isEnabled());
    EXPECT_TRUE(view.devicePicker()->isEnabled());
    // A filter with nothing to show has no chip as long as it isn't the current one.
    EXPECT_EQ(view.chip(SelectStageView::Filter::suggestions), nullptr);

    // Set directly, since there is no chip to click at this point.
    view.setFilter(SelectStageView::Filter::suggestions);
    ASSERT_NE(view.emptyState(), nullptr);
    EXPECT_EQ(view.emptyState()->titleLabel()->text(), QStringLiteral("Keine Ausschuss-Vorschläge."));
    EXPECT_EQ(view.grid(), nullptr);
    EXPECT_TRUE(view.zoomControl()->isHidden());
    EXPECT_FALSE(view.kindBox()->isEnabled());
    EXPECT_FALSE(view.devicePicker()->isEnabled());
    // The current filter keeps its chip, selected, with the count 0.
    ASSERT_NE(view.chip(SelectStageView::Filter::suggestions), nullptr);
    EXPECT_TRUE(view.chip(SelectStageView::Filter::suggestions)->isSelected());
    EXPECT_EQ(view.chip(SelectStageView::Filter::suggestions)->countText(), QStringLiteral("0"));

    ASSERT_NE(view.emptyButton(), nullptr);
    EXPECT_EQ(view.emptyButton()->text(), QStringLiteral("Alle zeigen"));
    // Going back to all files must bring back the grid and the zoom control, and drop the chip
    // again, because its filter is now empty and no longer current.
    view.emptyButton()->click();
    EXPECT_EQ(view.filter(), SelectStageView::Filter::all);
    ASSERT_NE(view.grid(), nullptr);
    EXPECT_FALSE(view.zoomControl()->isHidden());
    EXPECT_EQ(view.chip(SelectStageView::Filter::suggestions), nullptr);
    saveGrab(&view, QStringLiteral("select-stage-suggestions"), QSize(1000, 800));
}

TEST_F(SelectStageViewTest, OnlyVideosWithoutVideosShowsItsTitleAndAlleZeigenResetsEverything)
{
    kelvast::Trip trip = makeTrip({{QStringLiteral("a.jpg"), 0}, {QStringLiteral("b.jpg"), std::nullopt}});
    setTrips({trip});
    // Day and device are stored per trip folder and set before the view exists, so the page has to
    // open already narrowed. The distant future is the day that stands for undated files, which
    // here leaves only b.jpg.
    model->workflow().setShownDay({{trip.folder, kelvast::distantFuture()}});
    model->workflow().setShownDevice({{trip.folder, kelvast::TripDevices::Pick::named(QStringLiteral("A7"))}});
    SelectStageView view(model->mediaGridFaces(), model->adventureFaces(), &model->edited(),
                         &model->rejectSuggestions(), trip);
    view.resize(1000, 800);
    view.show();
    // The undated day: only b.jpg, and the day chip says so.
    EXPECT_EQ(view.derived().shown, QStringList{key(QStringLiteral("b.jpg"))});
    EXPECT_FALSE(view.dayChip()->isHidden());
    EXPECT_EQ(view.dayChip()->text(), QStringLiteral("Ohne Datum"));
    EXPECT_EQ(view.dayChip()->accessibleName(), QStringLiteral("Nur Ohne Datum, alle Tage zeigen"));

    view.kindBox()->setCurrentIndex(2);
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex(), so the
    // test sends the signal itself after moving the index.
    emit view.kindBox()->activated(2);
    EXPECT_EQ(view.kind(), SelectStageView::Kind::videos);
    ASSERT_NE(view.emptyState(), nullptr);
    EXPECT_EQ(view.emptyState()->titleLabel()->text(), QStringLiteral("Keine Videos in diesem Abenteuer."));

    view.emptyButton()->click();
    EXPECT_EQ(view.filter(), SelectStageView::Filter::all);
    EXPECT_EQ(view.kind(), SelectStageView::Kind::all);
    // The reset must remove the folder's entries altogether, not store another day or device in
    // their place.
    EXPECT_FALSE(model->workflow().shownDay().contains(trip.folder));
    EXPECT_FALSE(model->workflow().shownDevice().contains(trip.folder));
    // The chip follows the store with a delay, so this waits before the remaining controls and the
    // list are checked. Both photos, dated and undated, must be back.
    KELVAST_WAIT_TRUE(view.dayChip()->isHidden());
    EXPECT_EQ(view.kindBox()->currentText(), QStringLiteral("Fotos und Videos"));
    EXPECT_EQ(view.derived().shown.size(), 2);
    ASSERT_NE(view.grid(), nullptr);
}

TEST_F(SelectStageViewTest, AFilterChangeBuildsANewGridAndARatingOnlyRefillsIt)
{
    kelvast::Trip trip = makeTrip({{QStringLiteral("a.jpg"), 0}, {QStringLiteral("b.jpg"), 100}});
    setTrips({trip});
    SelectStageView view(model->mediaGridFaces(), model->adventureFaces(), &model->edited(),
                         &model->rejectSuggestions(), trip);
    view.resize(1000, 800);
    view.show();
    ASSERT_NE(view.grid(), nullptr);
    // gridsBuilt() tells a new grid from a refilled one: it counts up with a filter change and
    // must stay the same when only the items change.
    EXPECT_EQ(view.gridsBuilt(), 1);
    EXPECT_TRUE(view.grid()->isZoomable());
    EXPECT_EQ(view.grid()->actions().removeTitle, QStringLiteral("Aus Sammlung entfernen"));
    EXPECT_TRUE(bool(view.grid()->actions().setCover));
    EXPECT_FALSE(bool(view.grid()->actions().removeFromFolder));

    view.chip(SelectStageView::Filter::unrated)->click();
    EXPECT_EQ(view.gridsBuilt(), 2);
    EXPECT_EQ(view.grid()->ordered().size(), 2);
    EXPECT_TRUE(view.chip(SelectStageView::Filter::unrated)->isSelected());

    // A rating changes the items of the same grid, at the next turn.
    model->ratings().set(5, key(QStringLiteral("a.jpg")));
    // The condition is evaluated repeatedly while waiting, so it must cope with a moment without a
    // grid; -1 can never equal the expected 1. Of two unrated photos one now has a rating, which
    // leaves one.
    KELVAST_WAIT_EQ(view.grid() ? view.grid()->ordered().size() : -1, 1);
    EXPECT_EQ(view.gridsBuilt(), 2);
    EXPECT_EQ(view.titleLabel()->text(), QStringLiteral("Noch eine Datei ohne Bewertung."));
    EXPECT_EQ(view.chip(SelectStageView::Filter::best)->countText(), QStringLiteral("1"));

    // Set as cover goes to the library store with the rating key.
    view.chip(SelectStageView::Filter::all)->click();
    EXPECT_EQ(view.gridsBuilt(), 3);
    // Held as a copy, so the item stays usable whatever setCover does to the grid's list.
    const MediaItem first = view.grid()->ordered().first();
    view.grid()->actions().setCover(first);
    EXPECT_EQ(services->library->arrangement().covers.value(trip.folder), first.ratingKey().value_or(QString()));
}

TEST_F(SelectStageViewTest, AFilterChangeFadesTheContentInWithTheSmoothSpringOrTheReducedCurve)
{
    kelvast::Trip trip = makeTrip({{QStringLiteral("a.jpg"), 0}});
    setTrips({trip});
    SelectStageView view(model->mediaGridFaces(), model->adventureFaces(), &model->edited(),
                         &model->rejectSuggestions(), trip);
    view.resize(1000, 800);
    view.show();
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        ReduceMotion::setOn(reduced);
        // Each pass picks a filter other than the current one, first unrated and then best, so
        // that both are real changes that start a fade.
        view.setFilter(reduced ? SelectStageView::Filter::best : SelectStageView::Filter::unrated);
        EXPECT_EQ(view.contentFade().state(), QAbstractAnimation::Running);
        EXPECT_EQ(view.contentFade().duration(), reduced ? Motion::reducedMs : Motion::smooth.durationMs());
        // The fade must come to rest before the next pass, otherwise Running could still belong to
        // the previous one.
        KELVAST_WAIT_EQ(view.contentFade().state(), QAbstractAnimation::Stopped);
    }
    // The setting is static and outlives this test, so it is put back for the tests that follow.
    ReduceMotion::setOn(false);
}

TEST_F(SelectStageViewTest, ABurstShowsItsBestShotAndEinblendenTurnsTheSwitchOffForEveryAdventure)
{
    kelvast::Trip trip = makeTrip(burst(3));
    setTrips({trip});
    SelectStageView view(model->mediaGridFaces(), model->adventureFaces(), &model->edited(),
                         &model->rejectSuggestions(), trip);
    view.resize(1000, 800);
    view.show();
    EXPECT_FALSE(view.burstSwitch()->isHidden());
    EXPECT_TRUE(view.burstCheckBox()->isChecked());
    EXPECT_FALSE(view.hiddenLine()->isHidden());
    EXPECT_EQ(view.hiddenLabel()->text(), QStringLiteral("2 ausgeblendet"));
    EXPECT_EQ(view.hiddenLabel()->toolTip(), QStringLiteral("2 weitere Aufnahmen aus Serien ausgeblendet"));
    ASSERT_NE(view.grid(), nullptr);
    // Three photos form one burst: one is shown and two are counted as hidden. Without scores the
    // earliest photo stands for the burst.
    ASSERT_EQ(view.grid()->ordered().size(), 1);
    EXPECT_EQ(view.grid()->ordered().first().ratingKey(), key(QStringLiteral("IMG_0000.jpg")));

    // Scores put the best shot first.
    model->workflow().mergeAesthetics({{key(QStringLiteral("IMG_0002.jpg")), 0.8f}});
    KELVAST_WAIT_EQ(view.grid()->ordered().first().ratingKey(), std::optional(key(QStringLiteral("IMG_0002.jpg"))));

    // The explanation, below its button, names Linux's own analysis.
    view.burstHelpButton()->click();
    EXPECT_TRUE(view.explainsBursts());
    ASSERT_NE(view.burstExplanation(), nullptr);
    EXPECT_EQ(view.burstExplanation()->width(), 300);
    EXPECT_EQ(view.burstExplanation()->line(), QStringLiteral("Eine Serie mit 3 Aufnahmen ist gebündelt."));
    EXPECT_TRUE(
        view.burstExplanation()->texts()[2]->text().contains(QStringLiteral("die Quorvels Bildanalyse am schärfsten")));
    EXPECT_FALSE(view.burstExplanation()->texts()[2]->text().contains(QStringLiteral("Apple")));
    view.burstPopover()->close();
    KELVAST_WAIT_TRUE(!view.explainsBursts());

    view.showHiddenButton()->click();
    EXPECT_EQ(defaults().boolean(SelectStageView::bestOfBurstOnlyKey()), false);
    KELVAST_WAIT_TRUE(view.hiddenLine()->isHidden());
    EXPECT_FALSE(view.burstCheckBox()->isChecked());
    EXPECT_EQ(view.grid()->ordered().size(), 3);
    // One switch for every adventure.
    SelectStageView other(model->mediaGridFaces(), model->adventureFaces(), &model->edited(),
                          &model->rejectSuggestions(), trip);
    // This second view was built after the switch was stored as off, so it must start with nothing
    // hidden, although nobody touched its own checkbox.
    EXPECT_TRUE(other.derived().hidden.isEmpty());
    other.burstCheckBox()->setChecked(true);
    EXPECT_EQ(defaults().boolean(SelectStageView::bestOfBurstOnlyKey()), true);
    // Turning the switch on in one view must reach the other view that is already open: 3 photos
    // minus the best one gives 2 hidden again.
    KELVAST_WAIT_EQ(view.derived().hiddenCount, 2);
}

TEST_F(SelectStageViewTest, DurchsehenOpensTheViewerOnTheReviewOrder)
{
    kelvast::Trip trip = makeTrip(burst(2), {QStringLiteral("v.mp4")});
    setTrips({trip});
    model->ratings().setCameraProtected({key(QStringLiteral("v.mp4"))});
    SelectStageView view(model->mediaGridFaces(), model->adventureFaces(), &model->edited(),
                         &model->rejectSuggestions(), trip);
    // Three files, but two to review: the video and the photo that stands for the burst.
    // IMG_0001.jpg is left out as the rest of the burst.
    KELVAST_WAIT_EQ(view.derived().reviewOrder.size(), 2);
    EXPECT_EQ(view.reviewButton()->text(), QStringLiteral("Durchsehen"));
    view.reviewButton()->click();
    ASSERT_TRUE(model->windowState().viewer().has_value());
    EXPECT_EQ(model->windowState().viewer()->index, 0);
    QStringList keys;
    for (const MediaItem& item : model->windowState().viewer()->items)
        keys << item.ratingKey().value_or(QString());
    EXPECT_EQ(keys, (QStringList{key(QStringLiteral("v.mp4")), key(QStringLiteral("IMG_0000.jpg"))}));

    // Everything rated: the review goes over every shown file.
    model->windowState().setViewer(std::nullopt);
    // IMG_0001.jpg is rated too, although the first review skipped it. With no unrated file left,
    // the second review holds all three files.
    for (const QString& name :
         {QStringLiteral("IMG_0000.jpg"), QStringLiteral("IMG_0001.jpg"), QStringLiteral("v.mp4")})
        model->ratings().set(3, key(name));
    KELVAST_WAIT_EQ(view.reviewButton()->text(), QStringLiteral("Noch mal durchsehen"));
    EXPECT_EQ(view.titleLabel()->text(), QStringLiteral("Alles bewertet."));
    view.reviewButton()->click();
    ASSERT_TRUE(model->windowState().viewer().has_value());
    EXPECT_EQ(model->windowState().viewer()->items.size(), 3);
}

// ---- scoring ----------------------------------------------------------------------

class BurstScoringTest : public SelectStageViewTest {
protected:
    void SetUp() override
    {
        // Must run first: makeTrip() needs the folder and setTrips() the model that the base
        // classes set up.
        SelectStageViewTest::SetUp();
        trip = makeTrip(burst(45));
        setTrips({trip});
        // The cache answers when the test says so; a path in `broken` has no picture.
        model->previewImage = [this](const QString& path, double side, QObject* context, AppModel::ThumbnailDone done) {
            EXPECT_EQ(side, 220);
            asked.append({path, QPointer<QObject>(context), std::move(done)});
        };
    }
    /// Answers the first `count` open requests.
    void answer(qsizetype count)
    {
        for (qsizetype i = 0; i < count && !asked.isEmpty(); ++i) {
            // The request leaves the list before its callback runs, because the callback may ask
            // for further pictures and so change the list. New requests are appended at the end,
            // so the oldest are answered first.
            Asked next = asked.takeFirst();
            const QString name = next.path.section(QLatin1Char('/'), -1);
            // Takes the four digits after "IMG_": IMG_0019.jpg gives 19, and its last digit 9
            // gives a detail of 0.9. Photos with the same last digit therefore get identical
            // pictures and equal scores.
            const int number = name.mid(4, 4).toInt();
            std::optional<QImage> image;
            if (!broken.contains(name))
                image = picture((number % 10) / 10.0);
            // A request whose context object has been destroyed gets no answer, since its callback
            // may refer to that object.
            if (next.context)
                next.done(image);
        }
    }
    QList<QStringList> multiBursts() const
    {
        // A temporary view works out the bursts, so the tests use the page's own grouping. It is
        // never shown and thus starts no scoring itself. It reads the current scores, so the order
        // within a burst can differ between calls.
        SelectStageView view(model->mediaGridFaces(), model->adventureFaces(), &model->edited(),
                             &model->rejectSuggestions(), trip);
        return view.derived().multiBursts;
    }

    struct Asked {
        QString path;
        QPointer<QObject> context;
        AppModel::ThumbnailDone done;
    };
    QList<Asked> asked;
    // Holds bare file names such as IMG_0003.jpg, not keys with the folder.
    QSet<QString> broken;
    kelvast::Trip trip;
};

TEST_F(BurstScoringTest, ScoresAreMergedEveryTwentyAndAtTheEnd)
{
    BurstScoring scoring(model->adventureFaces().adventure, &model->library(), &model->workflow());
    QList<qsizetype> merges;
    // Records how many scores the store holds after each change. The sizes are running totals, so
    // 45 photos give 20, 40 and 45 rather than 20, 20 and 5.
    QObject::connect(&model->workflow(), &WorkflowStore::aestheticsChanged, &scoring,
                     [&] { merges.append(model->workflow().aesthetics().size()); });
    QSignalSpy finished(&scoring, &BurstScoring::finished);
    scoring.start(multiBursts());
    ASSERT_TRUE(scoring.isRunning());
    // The files asked for lie in the library folder.
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.first().path,
              tempPath(QStringLiteral("Bibliothek")) + QLatin1Char('/') + key(QStringLiteral("IMG_0000.jpg")));
    // Requests need not all be open at once. Each round answers the open ones, then waits until
    // new ones arrive or the run ends; a run that stalls fails at the assertion instead of looping
    // forever.
    while (finished.isEmpty()) {
        answer(asked.size());
        ASSERT_TRUE(kelvast::testing::waitFor([&] { return !asked.isEmpty() || !finished.isEmpty(); }));
    }
    EXPECT_EQ(merges, (QList<qsizetype>{20, 40, 45}));
    const WorkflowStore::Aesthetics scores = model->workflow().aesthetics();
    // The scores are the picture's own, so the sharper picture ranks first.
    EXPECT_EQ(scores.value(key(QStringLiteral("IMG_0009.jpg"))),
              kelvast::AestheticScore::score(picture(0.9)).value_or(-2));
    EXPECT_GT(scores.value(key(QStringLiteral("IMG_0002.jpg"))), scores.value(key(QStringLiteral("IMG_0001.jpg"))));
    EXPECT_GT(scores.value(key(QStringLiteral("IMG_0001.jpg"))), scores.value(key(QStringLiteral("IMG_0000.jpg"))));
    // The burst now leads with its best-scored photo (the first of equals).
    QString best;
    // Searched for rather than written down, because several photos tie. The strict comparison
    // keeps the earliest of them, for example IMG_0009.jpg before IMG_0019.jpg, and the view must
    // settle ties in the same way.
    for (const kelvast::LibraryFile& photo : trip.photos)
        if (best.isEmpty() || scores.value(photo.path.string()) > scores.value(best))
            best = photo.path.string();
    SelectStageView view(model->mediaGridFaces(), model->adventureFaces(), &model->edited(),
                         &model->rejectSuggestions(), trip);
    ASSERT_EQ(view.derived().multiBursts.size(), 1);
    EXPECT_EQ(view.derived().multiBursts[0].first(), best);
    EXPECT_NE(best, key(QStringLiteral("IMG_0000.jpg")));
}

TEST_F(BurstScoringTest, ACancelledRunDropsWhatWasNotMergedAndTheNextRunTakesTheRest)
{
    broken.insert(QStringLiteral("IMG_0003.jpg"));
    BurstScoring scoring(model->adventureFaces().adventure, &model->library(), &model->workflow());
    scoring.start(multiBursts());
    // 25 answered: one merge of 20, five pending; then the page closes.
    qsizetype answered = 0;
    // 26 answers are needed for 25 scores, because IMG_0003.jpg comes back without a picture: 20
    // are merged and 5 stay pending.
    while (answered < 26) {
        ASSERT_TRUE(kelvast::testing::waitFor([&] { return !asked.isEmpty(); }));
        // Caps the last round so that exactly 26 are answered, however many requests are open.
        const qsizetype now = std::min(asked.size(), 26 - answered);
        answer(now);
        answered += now;
    }
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return model->workflow().aesthetics().size() == 20; }));
    scoring.cancel();
    EXPECT_FALSE(scoring.isRunning());
    // These answers arrive after cancel() and must not add scores.
    answer(asked.size());
    // Whatever still comes back is dropped.
    EXPECT_FALSE(kelvast::testing::waitFor([&] { return model->workflow().aesthetics().size() != 20; }, 300));
    EXPECT_FALSE(model->workflow().aesthetics().contains(key(QStringLiteral("IMG_0003.jpg"))));

    // The next run takes up the photos without score, the broken one too.
    const QStringList next = BurstScoring::candidates(multiBursts(), model->workflow().aesthetics());
    // 45 photos minus the 20 merged scores. The five that were pending at the cancellation are
    // among the 25, as their scores were lost.
    EXPECT_EQ(next.size(), 25);
    EXPECT_TRUE(next.contains(key(QStringLiteral("IMG_0003.jpg"))));
    broken.clear();
    QSignalSpy finished(&scoring, &BurstScoring::finished);
    // Requests left over from the cancelled run are thrown away, so that only those of the new run
    // get answered.
    asked.clear();
    scoring.start(multiBursts());
    while (finished.isEmpty()) {
        answer(asked.size());
        ASSERT_TRUE(kelvast::testing::waitFor([&] { return !asked.isEmpty() || !finished.isEmpty(); }));
    }
    EXPECT_EQ(model->workflow().aesthetics().size(), 45);
    EXPECT_TRUE(model->workflow().aesthetics().contains(key(QStringLiteral("IMG_0003.jpg"))));
}

TEST_F(BurstScoringTest, ARunTakesAtMostFourHundredAndNothingWithoutLibrary)
{
    QList<QStringList> bursts{{}, {}};
    for (int i = 0; i < 300; ++i) {
        bursts[0] << QStringLiteral("a/%1.jpg").arg(i);
        bursts[1] << QStringLiteral("b/%1.jpg").arg(i);
    }
    const QStringList chosen = BurstScoring::candidates(bursts, {{QStringLiteral("a/0.jpg"), 0.5f}});
    // The bursts are taken in order. a/0.jpg already has a score, so the first burst gives 299
    // photos and the second fills up the remaining 101, from b/0.jpg to b/100.jpg.
    EXPECT_EQ(chosen.size(), 400);
    EXPECT_EQ(chosen.first(), QStringLiteral("a/1.jpg"));
    EXPECT_EQ(chosen.last(), QStringLiteral("b/100.jpg"));

    services->library->setFolder(std::nullopt);
    BurstScoring scoring(model->adventureFaces().adventure, &model->library(), &model->workflow());
    QSignalSpy finished(&scoring, &BurstScoring::finished);
    scoring.start(multiBursts());
    // Checked without waiting: with no library folder, start() must report the end before it
    // returns and ask for no picture. The spy therefore has to exist before the call.
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(BurstScoringTest, ThePageScoresWhileShownAndStopsWhenHidden)
{
    SelectStageView view(model->mediaGridFaces(), model->adventureFaces(), &model->edited(),
                         &model->rejectSuggestions(), trip);
    EXPECT_FALSE(view.scoring().isRunning());
    view.show();
    EXPECT_TRUE(view.scoring().isRunning());
    // A rating does not restart the work.
    const qsizetype before = asked.size();
    model->ratings().set(2, key(QStringLiteral("IMG_0000.jpg")));
    // Waits until the page has taken in the rating, 45 minus 1 unrated. Comparing the requests
    // earlier would prove nothing, as the page might not have reacted yet.
    KELVAST_WAIT_EQ(view.derived().unrated.size(), 44);
    EXPECT_EQ(asked.size(), before);
    view.hide();
    EXPECT_FALSE(view.scoring().isRunning());
}

TEST_F(BurstScoringTest, TheScoreNeverReachesTheRejectSuggestions)
{
    // Real files: sharp, blurred and a black frame; the reject service measures them itself.
    QList<std::pair<QString, QImage>> files{{QStringLiteral("IMG_0000.jpg"), picture(1)},
                                            {QStringLiteral("IMG_0001.jpg"), picture(0)},
                                            {QStringLiteral("IMG_0002.jpg"), QImage()}};
    // The black frame starts as an empty image in the list, because fill() needs an existing image
    // to work on.
    files[2].second = QImage(120, 80, QImage::Format_RGB32);
    files[2].second.fill(Qt::black);
    for (const auto& file : files) {
        // The files lie in the library folder under the same keys that burst(3) produces below, so
        // the reject service and the burst scoring both find them.
        const QString path = tempPath(QStringLiteral("Bibliothek/") + key(file.first));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(file.second.save(path, "JPG", 95));
    }
    trip = makeTrip(burst(3));
    setTrips({trip});
    const auto analysed = [&] {
        // A new service object for each call, so the second result is measured again and not taken
        // from the first object.
        RejectService service;
        QFuture<void> run = service.analyse(trip, tempPath(QStringLiteral("Bibliothek")));
        // EXPECT and not ASSERT, since GoogleTest's ASSERT macros return without a value and can't
        // be used in a lambda that returns one.
        EXPECT_TRUE(kelvast::testing::waitFor([&] { return run.isFinished() && !service.progress(); }));
        return std::pair(service.suggestions(trip, model->ratings()), service.found());
    };
    // Taken before any burst score exists; the same analysis is repeated after scoring and must
    // give the same result.
    const auto before = analysed();

    // Replaces the queue of the fixture: pictures are now read from disk and delivered at once,
    // within the request itself.
    model->previewImage = [](const QString& path, double, QObject*, AppModel::ThumbnailDone done) {
        done(QImage(path));
    };
    BurstScoring scoring(model->adventureFaces().adventure, &model->library(), &model->workflow());
    QSignalSpy finished(&scoring, &BurstScoring::finished);
    scoring.start(multiBursts());
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return !finished.isEmpty(); }));
    // Ensures that all three photos really have a score, otherwise the comparison below would pass
    // without testing anything.
    ASSERT_EQ(model->workflow().aesthetics().size(), 3);

    const auto after = analysed();
    EXPECT_EQ(after.second, before.second);
    // Must stop the test on a difference, because the loop reads both lists with the same index.
    ASSERT_EQ(after.first.size(), before.first.size());
    for (qsizetype i = 0; i < after.first.size(); ++i)
        EXPECT_EQ(after.first[i].path, before.first[i].path);
    // The platform's analysis gives no aesthetics on Linux, the burst score notwithstanding.
    for (const auto& file : files) {
        const std::optional<RejectService::Analysis> measured =
            RejectService::measure(tempPath(QStringLiteral("Bibliothek/") + key(file.first)));
        ASSERT_TRUE(measured.has_value());
        EXPECT_EQ(measured->aesthetics, std::nullopt);
    }
}

} // namespace quorvel::testing
