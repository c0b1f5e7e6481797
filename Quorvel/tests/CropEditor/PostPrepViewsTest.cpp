/*
 * Drives the cover panel, the format bar and the crop overlay with hand-made suggestions and
 * proposals instead of analysed media. Values go in through setters, user actions come back
 * through function hooks, and the results are read from accessors, clicks and rendered images. The
 * bar does not own the chosen format and profile: it reads and writes them through its hooks, so a
 * small host struct holds them for the tests. The rules for safe zone verdicts and crop adoption
 * are also called directly, without a widget. Crops are addressed by index, so the order of the
 * format list matters throughout.
 */
#include "Quorvel/AssignmentViews/AssignmentWiring.h"
#include "Quorvel/CropEditor/CoverPanel.h"
#include "Quorvel/CropEditor/CropOverlay.h"
#include "Quorvel/CropEditor/FormatBar.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QComboBox>
#include <QFutureWatcher>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>

namespace quorvel::testing {

using kelvast::CropProposal;
using kelvast::CropSuggestion;
using kelvast::UnitRect;

namespace {

/// A proposal of a 9:16 picture: every crop the whole picture.
CropProposal viewsProposal(const std::optional<UnitRect>& subject, const QString& file = QStringLiteral("Reise/a.jpg"))
{
    CropProposal proposal;
    proposal.file = file;
    proposal.subject = subject;
    // The crops follow the order of the format list, which is why the tests can reach the 9:16
    // crop as `crops[1]`. As each crop is the whole picture, a subject's coordinates are the same
    // in the picture and in the crop.
    for (const kelvast::AspectFormat& format : kelvast::AspectFormat::all())
        proposal.crops.append({format.id, UnitRect{0, 0, 1, 1}, subject.has_value()});
    return proposal;
}

/// A bar whose format and profile live in the test.
struct ViewsBarHost {
    // The bar's hooks below capture `this`, so a host has to stay where it was built for as long
    // as its bar is used.
    std::optional<QString> format;
    QString profile;
    int resets = 0;
    FormatBar bar{ContentPlanFaces{}};
    explicit ViewsBarHost(bool withReset = true)
    {
        bar.format = [this] { return format; };
        bar.setFormat = [this](std::optional<QString> id) { format = id; };
        bar.profileID = [this] { return profile; };
        bar.setProfileID = [this](QString id) { profile = id; };
        // Without this hook the bar has no way to restore a crop, which the "adjusted-no-reset"
        // case relies on.
        if (withReset)
            bar.reset = [this] { ++resets; };
    }
};

} // namespace

class PostPrepViewsTest : public AppCoreTest {};

TEST_F(PostPrepViewsTest, CoverPanelLinesFollowTheSuggestionAndTheSearch)
{
    // 7.9 is the cover's second and 0.4 the opening's. The expected line shows 0:07 and 0:00, so
    // times are cut down to whole seconds, not rounded.
    const kelvast::CoverSuggestion suggestion{QStringLiteral("Reise/clip.mp4"), 7.9, 0.4, 12};
    // A suggestion wins over a running search: with both, the line and buttons are those of the
    // suggestion and no spinner shows. The spinner needs a search with nothing found yet.
    const struct {
        const char* name;
        std::optional<kelvast::CoverSuggestion> suggestion;
        bool working;
        QString line;
        bool buttons;
        bool spinner;
    } cases[] = {
        {"suggestion", suggestion, false, QStringLiteral("Cover bei 0:07, erste Sekunde ab 0:00"), true, false},
        {"suggestion-working", suggestion, true, QStringLiteral("Cover bei 0:07, erste Sekunde ab 0:00"), true, false},
        {"working", std::nullopt, true, CoverPanel::searchingText, false, true},
        {"nothing", std::nullopt, false, CoverPanel::missingText, false, false},
    };
    for (const auto& entry : cases) {
        CoverPanel panel(ContentPlanFaces{});
        // A null image stands in for the still, so the made-up path is never opened.
        panel.setStillReader([](const QString&, double) { return QImage(); });
        panel.setValues({MediaItem(QStringLiteral("Reise/clip.mp4"), QStringLiteral("/x/Reise/clip.mp4"),
                                   QStringLiteral("clip.mp4"), true, {}, false, QStringLiteral("Reise/clip.mp4")),
                         entry.suggestion, entry.working, std::nullopt});
        EXPECT_EQ(panel.lineText(), entry.line) << entry.name;
        EXPECT_EQ(panel.showsButtons(), entry.buttons) << entry.name;
        EXPECT_EQ(panel.showsSpinner(), entry.spinner) << entry.name;
        saveGrab(&panel, QStringLiteral("cover-panel-") + QString::fromLatin1(entry.name), QSize(560, 64));
    }
}

TEST_F(PostPrepViewsTest, CoverButtonsSeekAndAStillForAnOlderSecondIsDropped)
{
    // Atomic because the still reader runs off the main thread while the test clears the flag
    // here.
    std::atomic<bool> holdFirst{true};
    CoverPanel panel(ContentPlanFaces{});
    panel.setStillReader([&holdFirst](const QString&, double second) {
        // Holds back only the read for second 1.5. The loop gives up after 2000 waits of 5 ms,
        // about ten seconds, so a failing test still ends.
        if (second < 2)
            for (int i = 0; i < 2000 && holdFirst; ++i)
                QThread::msleep(5);
        // The width tells which second was read: 1.5 gives 15 pixels, 3 gives 30.
        QImage image(int(second * 10), 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    });
    QList<double> seeks;
    panel.seek = [&seeks](double second) { seeks.append(second); };
    const MediaItem item(QStringLiteral("Reise/clip.mp4"), QStringLiteral("/x/Reise/clip.mp4"),
                         QStringLiteral("clip.mp4"), true, {}, false, QStringLiteral("Reise/clip.mp4"));
    panel.setValues({item, kelvast::CoverSuggestion{QStringLiteral("Reise/clip.mp4"), 1.5, 0.5, 10}, false, {}});
    // Asks for second 3 while the read for 1.5 is still held, so the older request is the last to
    // answer.
    panel.setValues({item, kelvast::CoverSuggestion{QStringLiteral("Reise/clip.mp4"), 3, 0.5, 10}, false, {}});
    EXPECT_TRUE(waitFor([&] { return panel.still().width() == 30; }));
    // Released only after the newer still is in place; any earlier and the two answers could
    // arrive in the right order by chance.
    holdFirst = false;
    // This covers the reads themselves. Their answers still have to reach the panel, hence the
    // further wait on its loading count.
    kelvast::testing::waitForPools();
    // Let the held still's answer come in: it must not replace the newer one.
    EXPECT_TRUE(waitFor([&] { return panel.stillsLoading() == 0; }));
    EXPECT_EQ(panel.still().width(), 30);
    QTest::mouseClick(panel.findChild<QAbstractButton*>(QStringLiteral("toCover")), Qt::LeftButton);
    QTest::mouseClick(panel.findChild<QAbstractButton*>(QStringLiteral("toOpening")), Qt::LeftButton);
    // The cover button takes the second of the latest suggestion, 3 and not 1.5; the other button
    // takes the opening's 0.5.
    EXPECT_EQ(seeks, (QList<double>{3, 0.5}));
    // Without a suggestion the still goes.
    panel.setValues({item, std::nullopt, false, {}});
    EXPECT_TRUE(panel.still().isNull());
}

TEST_F(PostPrepViewsTest, FormatBarStatusLines)
{
    const CropProposal withSubject = viewsProposal(UnitRect{0.4, 0.4, 0.1, 0.1});
    const CropProposal without = viewsProposal(std::nullopt);
    // The cases pin which status wins. "working" and "unreachable" differ only in `isWorking`, so
    // a running search hides the unreachable text. "adjusted" and "adjusted-no-reset" differ only
    // in the reset hook: without it the bar stays silent rather than announce a change it cannot
    // undo.
    const struct {
        const char* name;
        FormatBar::Values values;
        std::optional<QString> format;
        bool withReset;
        QString status;
    } cases[] = {
        {"working", {std::nullopt, true, {}, true, false}, std::nullopt, true, FormatBar::searchingText},
        {"unreachable", {std::nullopt, false, {}, true, false}, std::nullopt, true, FormatBar::unreachableText},
        {"adjusted", {withSubject, false, {}, false, true}, QStringLiteral("4:5"), true, FormatBar::adjustedText},
        {"adjusted-no-reset", {withSubject, false, {}, false, true}, QStringLiteral("4:5"), false, QString()},
        {"no-subject", {without, false, {}, false, false}, QStringLiteral("1:1"), true, FormatBar::noSubjectText},
        {"choose", {withSubject, false, {}, false, false}, std::nullopt, true, FormatBar::chooseText},
        {"nothing", {std::nullopt, false, {}, false, false}, std::nullopt, true, QString()},
    };
    for (const auto& entry : cases) {
        ViewsBarHost host(entry.withReset);
        host.format = entry.format;
        host.bar.setValues(entry.values);
        EXPECT_EQ(host.bar.status(), entry.status) << entry.name;
        // The restore link belongs to the adjusted status alone.
        EXPECT_EQ(host.bar.showsReset(), entry.status == FormatBar::adjustedText) << entry.name;
        EXPECT_EQ(host.bar.showsSpinner(), entry.values.isWorking) << entry.name;
        // Without a proposal there are no crops to choose from, so every format button is
        // disabled.
        for (FormatButton* button : host.bar.formatButtons())
            EXPECT_EQ(button->isEnabled(), entry.values.proposal.has_value()) << entry.name;
        saveGrab(&host.bar, QStringLiteral("format-bar-") + QString::fromLatin1(entry.name), QSize(900, 36));
    }
    // The restore link calls reset.
    ViewsBarHost host;
    // The link only appears with an adjusted crop, so the host needs a format and the last flag
    // set before it can be clicked.
    host.format = QStringLiteral("4:5");
    host.bar.setValues({withSubject, false, {}, false, true});
    QTest::mouseClick(host.bar.findChild<QAbstractButton*>(QStringLiteral("formatReset")), Qt::LeftButton);
    EXPECT_EQ(host.resets, 1);
}

TEST_F(PostPrepViewsTest, TappingFormatsSelectsClearsAndShowsTheSafeZonesOnlyFor916)
{
    ViewsBarHost host;
    host.bar.setValues(
        {viewsProposal(UnitRect{0.4, 0.4, 0.1, 0.1}), false, QStringLiteral("Reise/a.jpg"), false, false});
    const QList<FormatButton*> buttons = host.bar.formatButtons();
    // Stops the test here if the count is off, as the clicks below use fixed indexes.
    ASSERT_EQ(buttons.size(), 6);
    QStringList ids;
    for (FormatButton* button : buttons)
        ids << button->formatID();
    // This order fixes the indexes: `buttons[0]` is 4:5 and `buttons[1]` is 9:16.
    EXPECT_EQ(ids, (QStringList{"4:5", "9:16", "1:1", "16:9", "1.91:1", "2:3"}));
    EXPECT_EQ(buttons[1]->toolTip(), kelvast::AspectFormat::story().use);
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(host.format, QStringLiteral("9:16"));
    EXPECT_TRUE(buttons[1]->isSelected());
    EXPECT_TRUE(host.bar.showsSafeZones());
    QComboBox* picker = host.bar.profilePicker();
    // One entry more than there are profiles, because the first stands for no profile.
    ASSERT_EQ(picker->count(), 1 + kelvast::SafeZoneProfile::all().size());
    EXPECT_EQ(picker->itemText(0), FormatBar::noProfileTitle);
    // Entry 0 is "no profile", so picker index 1 is the first profile of the list.
    picker->setCurrentIndex(1);
    EXPECT_EQ(host.profile, kelvast::SafeZoneProfile::all().first().id);
    // The subject spans 0.4 to 0.5 both ways, near the middle and clear of the zones along the
    // edges.
    EXPECT_EQ(host.bar.verdictLabel(), FormatBar::freeText);
    saveGrab(&host.bar, QStringLiteral("format-bar-story"), QSize(900, 36));
    // A second click on the selected format clears it, and the safe zones go with it.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(host.format, std::nullopt);
    EXPECT_FALSE(host.bar.showsSafeZones());
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(host.format, QStringLiteral("4:5"));
    EXPECT_FALSE(host.bar.showsSafeZones());
}

TEST_F(PostPrepViewsTest, SafeZoneVerdicts)
{
    const QString reels = kelvast::SafeZoneProfile::instagramReels().id;
    // The limit is inclusive. In the first row the subject ends at 0.70 and 20 % of its 0.25
    // height is covered, which puts the start of the bottom zone at 0.65. In "exactly-15" the
    // subject ends at 0.696875, so 0.046875 of its 0.3125 height is covered: 15 %, and that
    // already warns.
    const struct {
        const char* name;
        std::optional<UnitRect> subject;
        QString profile;
        QString label;
        bool warns;
    } cases[] = {
        // 24 % under the right zone, 20 % under the bottom one: the larger wins.
        {"right-and-bottom", UnitRect{0.80, 0.45, 0.20, 0.25}, reels, QStringLiteral("Motiv liegt unter den Knöpfen"),
         true},
        {"exactly-15", UnitRect{0.25, 0.384375, 0.5, 0.3125}, reels, QStringLiteral("Motiv liegt unter der Caption"),
         true},
        {"top", UnitRect{0.3, 0.0, 0.4, 0.1}, reels, QStringLiteral("Motiv liegt unter der Kopfzeile"), true},
        {"left", UnitRect{0.0, 0.3, 0.05, 0.2}, reels, QStringLiteral("Motiv liegt am Rand"), true},
        {"free", UnitRect{0.3, 0.3, 0.3, 0.3}, reels, FormatBar::freeText, false},
        {"unknown-profile", UnitRect{0.3, 0.0, 0.4, 0.1}, QStringLiteral("gibt-es-nicht"), FormatBar::freeText, false},
        {"without-profile", UnitRect{0.3, 0.0, 0.4, 0.1}, QString(), QString(), false},
        {"no-subject", std::nullopt, reels, QString(), false},
    };
    for (const auto& entry : cases) {
        // An empty label and the free text mean different things. With no profile or no subject
        // there is nothing to judge and the label is empty; an unknown profile id counts as one
        // without conflicts.
        const auto [label, warns] = FormatBar::verdict(viewsProposal(entry.subject), entry.profile);
        EXPECT_EQ(label, entry.label) << entry.name;
        EXPECT_EQ(warns, entry.warns) << entry.name;
    }
    // A subject wholly outside the 9:16 crop has no conflict.
    CropProposal outside = viewsProposal(UnitRect{0.0, 0.0, 0.1, 0.1});
    // The crop now starts at 0.5 while the subject ends at 0.1, so they share no area even though
    // the subject lies at the picture's top left edge.
    outside.crops[1].rect = UnitRect{0.5, 0.0, 0.5, 1.0};
    EXPECT_EQ(FormatBar::verdict(outside, reels).first, FormatBar::freeText);
    // An empty 9:16 crop neither.
    CropProposal empty = viewsProposal(UnitRect{0.3, 0.0, 0.4, 0.1});
    // A crop of width 0 gives nothing to measure the subject against; the verdict has to cope with
    // that and find no conflict.
    empty.crops[1].rect = UnitRect{0.5, 0.0, 0.0, 1.0};
    EXPECT_EQ(FormatBar::verdict(empty, reels).first, FormatBar::freeText);

    ViewsBarHost host;
    host.format = QStringLiteral("9:16");
    host.profile = reels;
    // The same subject as the first case, now through the widget: format and profile come from the
    // host's hooks, the proposal from the values.
    host.bar.setValues(
        {viewsProposal(UnitRect{0.80, 0.45, 0.20, 0.25}), false, QStringLiteral("Reise/a.jpg"), false, false});
    EXPECT_EQ(host.bar.verdictLabel(), QStringLiteral("Motiv liegt unter den Knöpfen"));
    saveGrab(&host.bar, QStringLiteral("format-bar-warning"), QSize(1000, 36));
}

TEST_F(PostPrepViewsTest, CropAdoptionNeedsAFormatACropAndASafePath)
{
    const CropProposal proposal = viewsProposal(UnitRect{0.4, 0.4, 0.1, 0.1});
    const QString reels = kelvast::SafeZoneProfile::instagramReels().id;
    // The result is an optional pair: the crop with its checked path and aspect, and the profile
    // id to store with it.
    const auto story = FormatBar::cropAdoption(proposal, QStringLiteral("9:16"), QStringLiteral("Reise/a.jpg"), reels);
    ASSERT_TRUE(story);
    EXPECT_EQ(story->first.path().toString(), QStringLiteral("Reise/a.jpg"));
    EXPECT_EQ(story->first.aspect(), QStringLiteral("9:16"));
    EXPECT_EQ(story->second, reels);
    // "Ohne" and other formats carry no profile.
    EXPECT_EQ(
        FormatBar::cropAdoption(proposal, QStringLiteral("9:16"), QStringLiteral("Reise/a.jpg"), QString())->second,
        std::nullopt);
    EXPECT_EQ(FormatBar::cropAdoption(proposal, QStringLiteral("4:5"), QStringLiteral("Reise/a.jpg"), reels)->second,
              std::nullopt);
    // One refusal per missing condition: no format chosen, a format the proposal has no crop for,
    // a path that climbs out of its folder, and no proposal at all.
    EXPECT_FALSE(FormatBar::cropAdoption(proposal, std::nullopt, QStringLiteral("Reise/a.jpg"), reels));
    EXPECT_FALSE(FormatBar::cropAdoption(proposal, QStringLiteral("3:2"), QStringLiteral("Reise/a.jpg"), reels));
    EXPECT_FALSE(FormatBar::cropAdoption(proposal, QStringLiteral("4:5"), QStringLiteral("../a.jpg"), reels));
    EXPECT_FALSE(FormatBar::cropAdoption(std::nullopt, QStringLiteral("4:5"), QStringLiteral("Reise/a.jpg"), reels));
}

TEST_F(PostPrepViewsTest, OverlayGeometryAndHatchLines)
{
    EXPECT_EQ(CropOverlay::pictureRect(QSizeF(400, 400), 0), QRectF());
    // The aspect is width by height. At 2 the width of 400 is the limit, the height becomes 200,
    // and centring leaves 100 above. In the next line, at 0.5, the height of 200 is the limit, the
    // width becomes 100 and 150 stays free on the left.
    EXPECT_EQ(CropOverlay::pictureRect(QSizeF(400, 400), 2), QRectF(0, 100, 400, 200));
    EXPECT_EQ(CropOverlay::pictureRect(QSizeF(400, 200), 0.5), QRectF(150, 0, 100, 200));
    // Unit coordinates are scaled by the picture and then moved by its origin: x is 0 + 0.25 × 400
    // = 100, y is 100 + 0.5 × 200 = 200.
    EXPECT_EQ(CropOverlay::cropRect(QRectF(0, 100, 400, 200), UnitRect{0.25, 0.5, 0.5, 0.5}),
              QRectF(100, 200, 200, 100));
    QList<double> starts;
    // Each line climbs at 45 degrees from the bottom edge to the top edge, so it moves as far
    // right as the zone is high.
    for (const QLineF& line : HatchedZone::lines(QSizeF(40, 10))) {
        starts.append(line.p1().x());
        EXPECT_EQ(line.p1().y(), 10);
        EXPECT_EQ(line.p2(), line.p1() + QPointF(10, -10));
    }
    // The first start lies one height left of the zone, at -10, so that the top left corner is
    // hatched too. Lines follow every 8 points while the start is below the width: 38 is drawn, 46
    // would be past 40.
    EXPECT_EQ(starts, (QList<double>{-10, -2, 6, 14, 22, 30, 38}));

    // Aspect 0: nothing is darkened.
    CropOverlay flat;
    flat.setCrop({QStringLiteral("1:1"), UnitRect{0.1, 0.1, 0.5, 0.5}, false});
    const QImage clear = saveGrab(&flat, QStringLiteral("crop-overlay-flat"), QSize(200, 200));
    // With a picture of 200 by 200 the crop would span 20 to 120, so this point would be outside
    // it and (50, 50) inside. Both match the corner.
    EXPECT_EQ(clear.pixelColor(150, 180), clear.pixelColor(5, 5));
    EXPECT_EQ(clear.pixelColor(50, 50), clear.pixelColor(5, 5));

    // A plain white background under the overlay, so that any darkening or tint can be read
    // straight from the pixels.
    QWidget picture;
    picture.setAutoFillBackground(true);
    QPalette colours = picture.palette();
    colours.setColor(QPalette::Window, Qt::white);
    picture.setPalette(colours);
    auto* overlay = new CropOverlay(&picture);
    // At 300 by 400 an aspect of 0.75 fills the widget exactly, so widget pixels are picture
    // pixels. The crop then runs from x = 60 to 228.75 over the full height.
    overlay->setAspect(0.75);
    overlay->setCrop({QStringLiteral("9:16"), UnitRect{0.2, 0, 0.5625, 1}, false});
    overlay->setProfile(kelvast::SafeZoneProfile::instagramReels());
    overlay->setActive(true);
    overlay->resize(300, 400);
    // The overlay covers the picture, so it must let clicks through to what lies beneath.
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QImage shown = saveGrab(&picture, QStringLiteral("crop-overlay"), QSize(300, 400));
    // Outside the crop darker than inside it, inside away from the zones untouched.
    EXPECT_LT(shown.pixelColor(20, 200).lightness(), 150);
    // x = 20 above is left of the crop's edge at 60. This point is inside the crop and above the
    // bottom zone, so it keeps the pure white.
    EXPECT_EQ(shown.pixelColor(150, 150), QColor(Qt::white));
    // The bottom zone is tinted red.
    const QColor zone = shown.pixelColor(150, 380);
    // White has equal red and blue, so more red than blue can only come from the tint.
    EXPECT_GT(zone.red(), zone.blue());
}

} // namespace quorvel::testing
