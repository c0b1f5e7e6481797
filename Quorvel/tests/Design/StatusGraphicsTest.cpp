/*
 * Checks the status mark, progress track, station dots, status pills and illustrations, partly
 * through the values the widgets report and partly through pixels of grabbed images. The mark
 * tests follow a state change from setState() through the stages of its rise to the end, where the
 * previous state is dropped. ReduceMotion is a flag shared by the whole process, so the tests that
 * switch it on do so before they build the calm widget and switch it off again at the end.
 */
#include "Quorvel/Components/Illustration.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "testsupport/WaitAsserts.h"

#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel {

TEST(StatusMarkTest, TintsAndAccessibilityValues)
{
    // Two copies are the threshold for the ok tint; one copy and none share the signal tint.
    EXPECT_EQ(MarkState::copies(2).tint(), Palette::ok());
    EXPECT_EQ(MarkState::copies(1).tint(), Palette::signal());
    EXPECT_EQ(MarkState::copies(0).tint(), Palette::signal());
    EXPECT_EQ(MarkState::filling(0.3).tint(), Palette::ok());
    EXPECT_EQ(MarkState::empty().tint(), Palette::rule());
    EXPECT_EQ(MarkState::logo().tint(), Palette::inkStrong());
    // The logo is decoration to a screen reader: its value is empty, whereas the empty state has
    // words of its own.
    EXPECT_EQ(MarkState::logo().accessibilityValue(), QString());
    EXPECT_EQ(MarkState::empty().accessibilityValue(), QStringLiteral("noch nichts"));
    EXPECT_EQ(MarkState::copies(1).accessibilityValue(), QStringLiteral("gibt es nur einmal"));
    EXPECT_EQ(MarkState::copies(3).accessibilityValue(), QStringLiteral("sicher, 3 geprüfte Kopien"));
    // The percentage is rounded, 42.6 to 43, and not capped: 1.2 reads as 120.
    EXPECT_EQ(MarkState::filling(0.426).accessibilityValue(), QStringLiteral("sichert, 43 Prozent"));
    EXPECT_EQ(MarkState::filling(1.2).accessibilityValue(), QStringLiteral("sichert, 120 Prozent"));
    // The small drawing serves sizes up to 31; 32 is the first to get the large one.
    EXPECT_EQ(markImageName(31), QStringLiteral("MorvaneMarkSmall"));
    EXPECT_EQ(markImageName(32), QStringLiteral("MorvaneMark"));
}

TEST(StatusMarkTest, RisesInStagesByCopiesAdded)
{
    struct Case {
        MarkState from;
        MarkState to;
        int stages;
    };
    // The stage count is not simply the difference in copies: 2 to 3 rises in no stage, 2 to 4 in
    // two, and 0 to 7 in three. The logo can start a rise, while the changes from and to a filling
    // state have none.
    const Case cases[] = {
        {MarkState::copies(1), MarkState::copies(2), 1},    {MarkState::copies(2), MarkState::copies(3), 0},
        {MarkState::copies(2), MarkState::copies(4), 2},    {MarkState::copies(0), MarkState::copies(7), 3},
        {MarkState::logo(), MarkState::copies(2), 1},       {MarkState::filling(0.5), MarkState::copies(2), 0},
        {MarkState::copies(2), MarkState::filling(0.2), 0},
    };
    for (const Case& c : cases) {
        // A fresh mark for each case, so no rise or previous state carries over from the one
        // before.
        StatusMark mark(c.from, 44);
        mark.show();
        mark.setState(c.to);
        // The stages are known as soon as setState() returns; no event loop has run yet.
        EXPECT_EQ(mark.stages(), c.stages)
            << c.from.accessibilityValue().toStdString() << " → " << c.to.accessibilityValue().toStdString();
        // During a rise the old state stays available as previous(). Without one there is nothing
        // to keep, and the mark is full at once.
        if (c.stages > 0) {
            ASSERT_TRUE(mark.previous().has_value());
            EXPECT_EQ(*mark.previous(), c.from);
        } else {
            EXPECT_FALSE(mark.previous().has_value());
            EXPECT_DOUBLE_EQ(mark.fill(), 1.0);
        }
    }
}

TEST(StatusMarkTest, RiseEndsFullAndReduceMotionNeverRises)
{
    StatusMark mark(MarkState::copies(2), 44);
    mark.show();
    // Where each stage ends, and whether the rise goes on from there.
    QList<std::pair<double, bool>> stageEnds;
    // finished arrives once per stage, so the list records the fill at each stage's end. From 2 to
    // 4 copies that gives two entries, 1/2 and 2/2, and at the first the mark still counts as
    // rising.
    QObject::connect(&mark.riseAnimation(), &QVariantAnimation::finished, &mark, [&] {
        stageEnds.append({mark.fill(), mark.isRising()});
    });
    mark.setState(MarkState::copies(4));
    KELVAST_WAIT_TRUE(!mark.isRising());
    ASSERT_EQ(stageEnds.size(), 2);
    EXPECT_NEAR(stageEnds[0].first, 0.5, 0.001); // first of two stages done
    EXPECT_TRUE(stageEnds[0].second);
    EXPECT_NEAR(stageEnds[1].first, 1.0, 0.001);
    EXPECT_NEAR(mark.fill(), 1.0, 0.001);
    // The previous state is dropped once the rise is over.
    EXPECT_FALSE(mark.previous().has_value());
    testing::saveGrab(&mark, QStringLiteral("status-mark-copies"));

    // A second change during a run starts over from the state shown before it.
    mark.setState(MarkState::copies(1));
    // This follows the change to 1 without an event loop between, so the rise starts from 1 and
    // not from the earlier 4; 1 to 3 takes two stages.
    mark.setState(MarkState::copies(3));
    ASSERT_TRUE(mark.previous().has_value());
    EXPECT_EQ(*mark.previous(), MarkState::copies(1));
    EXPECT_EQ(mark.stages(), 2);

    // From here on only EXPECT checks follow, which carry on after a failure, so the reset at the
    // end is still reached.
    ReduceMotion::setOn(true);
    StatusMark calm(MarkState::copies(1), 44);
    calm.show();
    // The same change from 1 to 2 takes one stage when motion is not reduced.
    calm.setState(MarkState::copies(2));
    EXPECT_EQ(calm.stages(), 0);
    EXPECT_DOUBLE_EQ(calm.fill(), 1.0);
    ReduceMotion::setOn(false);
}

TEST(StatusMarkTest, DrawsTheTintFromTheBottom)
{
    // Half full puts the boundary at mid-height. The probes sit at a quarter and three quarters of
    // the height, well away from it, and scale with the size of the image.
    StatusMark mark(MarkState::filling(0.5), 64);
    const QImage image = testing::saveGrab(&mark, QStringLiteral("status-mark-filling"));
    // Lower half ok, upper half rule (inside the shield's outline).
    EXPECT_TRUE(testing::nearColour(image.pixelColor(image.width() / 4, image.height() * 3 / 4), Palette::ok(), 20));
    EXPECT_TRUE(testing::nearColour(image.pixelColor(image.width() / 4, image.height() / 4), Palette::rule(), 20));
}

TEST(ProgressAndStationTest, TrackClampsAndDotsDraw)
{
    // The constructor clamps as the setter does: -0.5 counts as 0 and 1.5 as 1. filledWidth()
    // takes the full width as its argument, so 0.25 of 200 gives 50 without any layout.
    ProgressTrack track(-0.5);
    EXPECT_DOUBLE_EQ(track.filledWidth(100), 0);
    track.setFraction(1.5);
    EXPECT_DOUBLE_EQ(track.filledWidth(100), 100);
    track.setFraction(0.25);
    EXPECT_DOUBLE_EQ(track.filledWidth(200), 50);

    EXPECT_TRUE(pieSlice(QRectF(0, 0, 20, 20), 0).boundingRect().width() < 0.01);
    const QRectF full = pieSlice(QRectF(0, 0, 20, 20), 1).boundingRect();
    EXPECT_NEAR(full.width(), 20, 0.01);
    // A quarter slice lies in the top-right quadrant (clockwise from up).
    const QRectF quarter = pieSlice(QRectF(0, 0, 20, 20), 0.25).boundingRect();
    // The centre is (10, 10). A slice in the top-right quadrant starts there at its left and ends
    // there at its bottom; one drawn the other way round would have its left edge at 0.
    EXPECT_NEAR(quarter.left(), 10, 0.01);
    EXPECT_NEAR(quarter.bottom(), 10, 0.01);

    QWidget row;
    // The layout belongs to the row, and widgets added to it become the row's children, so the row
    // deletes them all.
    auto* layout = new QHBoxLayout(&row);
    for (const kelvast::StationState& s : {kelvast::StationState::complete(), kelvast::StationState::partial(0.3),
                                           kelvast::StationState::missing(), kelvast::StationState::offline()})
        layout->addWidget(new StationDot(s, 16));
    layout->addWidget(new Wordmark(true, false));
    layout->addWidget(new Wordmark(false, true));
    const QImage image = testing::saveGrab(&row, QStringLiteral("station-dots-wordmark"));
    EXPECT_FALSE(image.isNull());

    // A partial state of 1.0 must draw the whole disc. The probe at the left, (4, 10), lies three
    // quarters of the way round, so a slice that stops short of that leaves it uncoloured.
    StationDot partial(kelvast::StationState::partial(1.0), 20);
    const QImage disc = testing::saveGrab(&partial, QStringLiteral("station-partial-full"));
    EXPECT_TRUE(testing::nearColour(disc.pixelColor(10, 4), Palette::ok(), 10));
    EXPECT_TRUE(testing::nearColour(disc.pixelColor(4, 10), Palette::ok(), 10));
}

TEST(StatusPillTest, StylesMatchTheirColours)
{
    EXPECT_EQ(StatusPill::foreground(StatusPill::Style::status), StatusPill::foreground(StatusPill::Style::approved));
    EXPECT_EQ(StatusPill::background(StatusPill::Style::status), StatusPill::background(StatusPill::Style::approved));
    EXPECT_EQ(StatusPill::foreground(StatusPill::Style::visible), Palette::magenta());
    EXPECT_EQ(StatusPill::background(StatusPill::Style::visible), Palette::magentaTint());
    EXPECT_EQ(StatusPill::foreground(StatusPill::Style::blocked), Palette::alert());
    // Alpha is stored in integer steps, so 0.14 may come back slightly off; the tolerance absorbs
    // that.
    EXPECT_NEAR(StatusPill::background(StatusPill::Style::warn).alphaF(), 0.14, 0.01);
    EXPECT_NEAR(StatusPill::background(StatusPill::Style::neutral).alphaF(), 0.7, 0.01);
    EXPECT_EQ(StatusPill::background(StatusPill::Style::running), Palette::accentTint());
}

TEST(StatusPillTest, RunningDotOnlyWithoutSymbolAndSteadyUnderReduceMotion)
{
    // A symbol takes the place of the dot, even in the running style.
    StatusPill withSymbol(QStringLiteral("Läuft"), StatusPill::Style::running, QStringLiteral("clock"));
    EXPECT_EQ(withSymbol.runningDot(), nullptr);
    StatusPill running(QStringLiteral("Läuft"), StatusPill::Style::running);
    // Stops the test here, since the dot is dereferenced below.
    ASSERT_NE(running.runningDot(), nullptr);
    running.show();
    EXPECT_TRUE(running.runningDot()->isPulsing());
    StatusPill hint(QStringLiteral("Tipp"), StatusPill::Style::hint);
    EXPECT_EQ(hint.runningDot(), nullptr);

    ReduceMotion::setOn(true);
    StatusPill calm(QStringLiteral("Läuft"), StatusPill::Style::running);
    // Reduced motion keeps the dot but holds it still at full opacity.
    calm.show();
    EXPECT_FALSE(calm.runningDot()->isPulsing());
    EXPECT_DOUBLE_EQ(calm.runningDot()->shownOpacity(), 1.0);
    ReduceMotion::setOn(false);
}

TEST(StatusPillTest, HeightWidthAndShrinking)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(4, 4, 4, 4);
    const StatusPill::Style styles[] = {
        StatusPill::Style::status,  StatusPill::Style::blocked, StatusPill::Style::review,
        StatusPill::Style::neutral, StatusPill::Style::ok,      StatusPill::Style::warn,
        StatusPill::Style::alert,   StatusPill::Style::running, StatusPill::Style::visible};
    for (auto style : styles)
        layout->addWidget(new StatusPill(toString(style), style));
    testing::saveGrab(&row, QStringLiteral("status-pills"));
    // The pills are found because adding them to the layout made them children of the row.
    for (auto* pill : row.findChildren<StatusPill*>())
        EXPECT_EQ(pill->height(), 20);

    QWidget narrow;
    auto* narrowLayout = new QHBoxLayout(&narrow);
    narrowLayout->setContentsMargins(0, 0, 0, 0);
    auto* fixed = new StatusPill(QStringLiteral("Wartet auf Freigabe durch das Team"), StatusPill::Style::warn);
    narrowLayout->addWidget(fixed);
    // The window is narrower than the text. A pill that may not shrink keeps its size hint and
    // runs over the edge.
    narrow.setFixedWidth(80);
    narrow.show();
    EXPECT_GE(fixed->width(), fixed->sizeHint().width());

    QWidget squeeze;
    auto* squeezeLayout = new QHBoxLayout(&squeeze);
    squeezeLayout->setContentsMargins(0, 0, 0, 0);
    // The last argument lets the pill shrink: it stays within 120 and scales its text to 0.75.
    auto* shrinking = new StatusPill(QStringLiteral("Wartet auf Freigabe durch das Team"), StatusPill::Style::warn,
                                     std::nullopt, true);
    squeezeLayout->addWidget(shrinking);
    squeeze.setFixedWidth(120);
    testing::saveGrab(&squeeze, QStringLiteral("status-pill-shrinks"), QSize(120, 24));
    EXPECT_LE(shrinking->width(), 120);
    EXPECT_DOUBLE_EQ(shrinking->textScale(), 0.75);

    StatusPill counter(QStringLiteral("9"), StatusPill::Style::neutral);
    const int before = counter.sizeHint().width();
    // A new text must also renew the size hint and the accessible name.
    counter.setText(QStringLiteral("1000"));
    EXPECT_GT(counter.sizeHint().width(), before);
    EXPECT_EQ(counter.accessibleName(), QStringLiteral("1000"));
}

TEST(IllustrationTest, RawValuesAndLetterboxing)
{
    // The count and both ends of the list are pinned, so adding an illustration means changing
    // this test.
    EXPECT_EQ(allIllustrations().size(), 13);
    EXPECT_EQ(allIllustrations().first(), Illustration::sichern);
    EXPECT_EQ(allIllustrations().last(), Illustration::auftrag);
    // The match is exact: another case, a missing prefix or an empty string gives no illustration.
    EXPECT_EQ(illustrationFromString(QStringLiteral("IlluGuide")), Illustration::guide);
    EXPECT_EQ(illustrationFromString(QStringLiteral("illuguide")), std::nullopt);
    EXPECT_EQ(illustrationFromString(QStringLiteral("guide")), std::nullopt);
    EXPECT_EQ(illustrationFromString(QString()), std::nullopt);
    // The round trip also shows that no two illustrations share a string, since one of them would
    // come back as the other.
    for (Illustration i : allIllustrations())
        EXPECT_EQ(illustrationFromString(toString(i)), i);

    QWidget sheet;
    auto* layout = new QHBoxLayout(&sheet);
    for (Illustration i : allIllustrations())
        layout->addWidget(new IllustrationView(i, 64));
    const QImage image = testing::saveGrab(&sheet, QStringLiteral("illustrations"));
    EXPECT_FALSE(image.isNull());
    IllustrationView view(Illustration::fertig, 80);
    // The view has its size from the constructor, before it is shown, and the picture fills it.
    EXPECT_EQ(view.size(), QSize(80, 80));
    EXPECT_EQ(view.pictureRect(), QRectF(0, 0, 80, 80));
}

} // namespace quorvel
