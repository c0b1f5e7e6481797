/*
 * Snapshots built in memory go into the backup and release views together with a set moment, a
 * widget family and the Berlin zone, and the tests compare what the views answer with what they
 * paint. The small helpers make a calm base state, and a test then adds a copy, a trail or a
 * release to it. Since the moment is passed in, ages such as 119 s or 901 s are exact and don't
 * depend on the computer's clock. Painting is checked twice: by the drawn texts and by single
 * pixels of the rendered image.
 */
#include "KelvastWidgets/CardGlanceViews.h"
#include "KelvastWidgets/GlanceTrailView.h"
#include "KelvastWidgets/Palette.h"
#include "KelvastWidgets/tests/WidgetsTestSupport.h"
#include "glance/CardName.h"
#include "glance/GlanceFormat.h"

#include <gtest/gtest.h>

namespace kelvast {

using namespace widgetstest;

namespace detail_cardviewstest {

// The narrow no-break space between number and percent sign; an ordinary space in an expected text
// would not compare equal.
const QChar narrow(0x202F);

// The writing time lies the given seconds before now(), so a larger argument makes an older
// snapshot. The backup is safe here, which lets the tests tell a running copy's influence apart
// from the base state.
GlanceSnapshot snapshot(qint64 writtenSecondsAgo = 0)
{
    GlanceSnapshot s(now().addSecs(-writtenSecondsAgo));
    s.backup = {GlanceSafety::safe, QStringLiteral("Alles liegt mindestens zweimal."),
                QStringLiteral("In der Bibliothek und in OneDrive.")};
    return s;
}

// Percentages follow the bytes and not the files: 500 of 1000 bytes gives 50, while 1204 of 2500
// files would give 48. The file counts serve the detail line, and the age decides whether the copy
// counts as running.
GlanceCopy copy(qint64 updatedSecondsAgo, const QString& card = QStringLiteral("EOS_DIGITAL"), qint64 doneBytes = 500,
                qint64 totalBytes = 1000)
{
    return {card, QStringLiteral("Bibliothek"), 1204, 2500, doneBytes, totalBytes, now().addSecs(-updatedSecondsAgo)};
}

// The card's own mark is done either way; the flag switches the two marks after it. With false,
// the first open mark is the library, which the release view names as the next step.
GlanceTrail cardTrail(bool reached)
{
    using State = Trail::MarkState;
    return {{{QStringLiteral("SD-Karte"), State::done},
             {QStringLiteral("Bibliothek"), reached ? State::done : State::open},
             {QStringLiteral("OneDrive"), reached ? State::done : State::open}},
            QStringLiteral("frei")};
}

} // namespace detail_cardviewstest

using namespace detail_cardviewstest;

// A running copy takes over headline, detail, mark and percentage; a stalled one leaves the
// backup's own texts in place.
TEST(BackupGlanceViewTest, RunningCopyWindowHeadlineDetailAndPercentage)
{
    // The pair 119 s and 120 s fixes the window: a copy last updated 120 s ago no longer runs. 999
    // of 1000 bytes must give 99, so the share is cut and not rounded up to 100, and a total of 0
    // gives 0. EOS_DIGITAL and NO NAME are treated as generic names and read as "die Karte"; a
    // name of its own is quoted.
    const struct {
        const char* name;
        qint64 copyAge;
        QString card;
        qint64 doneBytes;
        qint64 totalBytes;
        bool running;
        QString headline;
        QString percentage;
    } cases[] = {
        {"119 s: running, generic card", 119, QStringLiteral("EOS_DIGITAL"), 500, 1000, true,
         GermanText::breakable(QStringLiteral("Sichere die Karte …")), QStringLiteral("50") + narrow + '%'},
        {"named card, 0.999", 30, QStringLiteral("Hochzeit Meier"), 999, 1000, true,
         GermanText::breakable(QStringLiteral("Sichere „Hochzeit Meier“ …")), QStringLiteral("99") + narrow + '%'},
        {"total 0", 1, QStringLiteral("NO NAME"), 0, 0, true,
         GermanText::breakable(QStringLiteral("Sichere die Karte …")), QStringLiteral("0") + narrow + '%'},
        {"120 s: stalled", 120, QStringLiteral("EOS_DIGITAL"), 500, 1000, false,
         QStringLiteral("Alles liegt mindestens zweimal."), QStringLiteral("0") + narrow + '%'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GlanceSnapshot s = snapshot();
        s.copy = copy(c.copyAge, c.card, c.doneBytes, c.totalBytes);
        const BackupGlanceView view(s, now(), WidgetFamily::small, berlin());
        EXPECT_EQ(view.activeCopy().has_value(), c.running);
        // The snapshot's backup stays safe in all cases, so the single rating can come from the
        // running copy alone.
        EXPECT_EQ(view.markSafety(), c.running ? GlanceSafety::single : GlanceSafety::safe);
        EXPECT_EQ(view.headline(), c.headline);
        EXPECT_EQ(view.percentageText(), c.percentage);
        const QStringList drawn = view.drawnStrings();
        EXPECT_TRUE(drawn.contains(c.headline)) << drawn.join(" | ").toStdString();
        // A stalled copy still answers with a percentage of 0, but that text must not be painted.
        // Hence the comparison in both directions.
        EXPECT_EQ(drawn.contains(c.percentage), c.running);
        const QString detail = c.running ? QStringLiteral("1.204 von 2.500 Dateien · Bibliothek")
                                         : QStringLiteral("In der Bibliothek und in OneDrive.");
        EXPECT_EQ(view.detail(), detail);
        EXPECT_TRUE(drawn.contains(detail));
        // The mark at the top left: red while copying, green otherwise.
        const QImage image = view.render();
        EXPECT_TRUE(closeTo(image.pixelColor(16 + 18, 16 + 8),
                            c.running ? WidgetPalette::singleRed() : WidgetPalette::safeGreen()));
    }
    // A track at fraction 0 still shows its dot.
    GlanceSnapshot s = snapshot();
    s.copy = copy(1, QStringLiteral("NO NAME"), 0, 0);
    const BackupGlanceView view(s, now(), WidgetFamily::small, berlin());
    const auto texts = view.drawnTexts();
    const DrawnText percent = find(texts, QStringLiteral("0") + narrow + '%');
    EXPECT_EQ(percent.font.family(), GlanceText::figuresFamily());
    const QImage image = view.render();
    // The track has no text to search for, so its height is taken from the middle of the
    // percentage, which stands in the same row.
    const int trackY = int(percent.rect.center().y());
    // With nothing copied, x = 18 must still be green from the dot, while x = 36 already shows the
    // bare track.
    EXPECT_TRUE(closeTo(image.pixelColor(16 + 2, trackY), WidgetPalette::safeGreen(), 30));
    EXPECT_TRUE(closeTo(image.pixelColor(16 + 20, trackY), WidgetPalette::stone(), 30));
}

TEST(BackupGlanceViewTest, AgeNoteAfterNineHundredSeconds)
{
    // The limit itself still counts as fresh: 900 s keeps the detail, 901 s replaces it with the
    // age note. An empty detail becomes no value at all, so no second line is drawn.
    const struct {
        qint64 age;
        QString backupDetail;
        std::optional<QString> detail;
    } cases[] = {
        {901, QStringLiteral("In der Bibliothek."),
         QStringLiteral("Stand ") + GlanceFormat::moment(now().addSecs(-901), now(), berlin())},
        {900, QStringLiteral("In der Bibliothek."), QStringLiteral("In der Bibliothek.")},
        {900, QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        GlanceSnapshot s = snapshot(c.age);
        s.backup.detail = c.backupDetail;
        const BackupGlanceView view(s, now(), WidgetFamily::medium, berlin());
        EXPECT_EQ(view.detail(), c.detail) << c.age;
        const QStringList drawn = view.drawnStrings();
        // Comparing the whole list also proves the order, title before detail, and that no further
        // text is painted.
        EXPECT_EQ(drawn, c.detail ? QStringList({s.backup.title, *c.detail}) : QStringList({s.backup.title})) << c.age;
    }
}

// The bottom line has one place for three things: a trail comes first, then a copy's track, then
// the last release.
TEST(BackupGlanceViewTest, MediumBottomLineTrailTrackOrRelease)
{
    // Trail and copy together: the trail at the bottom, the percentage at the top.
    GlanceSnapshot both = snapshot();
    both.copy = copy(10);
    both.cardTrail = cardTrail(false);
    const BackupGlanceView withBoth(both, now(), WidgetFamily::medium, berlin());
    savePicture(withBoth.render(), QStringLiteral("backup-medium-trail-and-copy"));
    const auto texts = withBoth.drawnTexts();
    const DrawnText percent = find(texts, QStringLiteral("50") + narrow + '%');
    // The picture is 170 high, so a top below 30 and one above 100 clearly separate the two rows.
    EXPECT_LT(percent.rect.top(), 30);
    EXPECT_EQ(percent.font.weight(), QFont::Medium) << "bold drawn as medium";
    EXPECT_EQ(percent.font.pixelSize(), 24);
    const DrawnText summit = find(texts, QStringLiteral("frei"));
    EXPECT_GT(summit.rect.top(), 100) << "the trail's titles at the bottom";
    EXPECT_TRUE(withBoth.accessibleName().contains(both.cardTrail->accessibilitySummary()));

    // Copy without trail: the track at the bottom, no titles.
    GlanceSnapshot copying = snapshot();
    copying.copy = copy(10);
    const BackupGlanceView withCopy(copying, now(), WidgetFamily::medium, berlin());
    const QImage image = withCopy.render();
    // Half of the bytes are copied, so the filled part has to end somewhere between x = 66 and x =
    // 266.
    EXPECT_TRUE(closeTo(image.pixelColor(16 + 50, 170 - 16 - 3), WidgetPalette::safeGreen(), 20));
    EXPECT_TRUE(closeTo(image.pixelColor(16 + 250, 170 - 16 - 3), WidgetPalette::stone(), 20));

    // Neither: the release line in one line.
    GlanceSnapshot released = snapshot();
    released.release = GlanceRelease{QStringLiteral("A7IV-2"), 1284, now().addSecs(-5400)};
    const BackupGlanceView withRelease(released, now(), WidgetFamily::medium, berlin());
    const QString line = CardName::subject(QStringLiteral("A7IV-2")) + QStringLiteral(" frei seit ")
        + GlanceFormat::moment(now().addSecs(-5400), now(), berlin());
    // The expected line was put together with the same helpers the view may use. Comparing it with
    // a literal keeps a mistake in them from passing unnoticed: 5400 s before 10:00 is 08:30.
    EXPECT_EQ(line, QStringLiteral("„A7IV-2“ frei seit 08:30"));
    const DrawnText label = find(withRelease.drawnTexts(), line);
    EXPECT_EQ(label.lines.size(), 1);
    EXPECT_EQ(label.colour, WidgetPalette::ink());
    EXPECT_EQ(label.font.weight(), QFont::DemiBold);
}

TEST(ReleaseGlanceViewTest, MessagesIconAndTrail)
{
    const GlanceRelease older{QStringLiteral("A7IV-2"), 1284, now().addSecs(-5400)};
    // An unfinished trail outranks an older release. A trail without marks also counts as
    // unfinished, but has no next step to name, so its second line is absent. A reached trail
    // needs a release beside it; without one neither message nor trail is shown.
    const struct {
        const char* name;
        std::optional<GlanceTrail> trail;
        std::optional<GlanceRelease> release;
        QStringList texts;
        bool released;
        bool trailShown;
    } cases[] = {
        {"open trail, older release",
         cardTrail(false),
         older,
         {QStringLiteral("Die Karte ist noch nicht frei."), QStringLiteral("Als Nächstes: Bibliothek")},
         false,
         true},
        {"trail without marks",
         GlanceTrail{{}, QStringLiteral("frei")},
         older,
         {QStringLiteral("Die Karte ist noch nicht frei.")},
         false,
         true},
        {"reached trail and a release",
         cardTrail(true),
         older,
         {GermanText::breakable(QStringLiteral("„A7IV-2“ ist frei.")), QStringLiteral("1.284 Dateien · seit 08:30")},
         true,
         true},
        {"reached trail, no release",
         cardTrail(true),
         std::nullopt,
         {QStringLiteral("Keine Karte frei.")},
         false,
         false},
        {"neither", std::nullopt, std::nullopt, {QStringLiteral("Keine Karte frei.")}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GlanceSnapshot s = snapshot();
        s.cardTrail = c.trail;
        s.release = c.release;
        const ReleaseGlanceView view(s, now(), WidgetFamily::small, berlin());
        EXPECT_EQ(view.drawnStrings(), c.texts);
        EXPECT_EQ(view.shownRelease().has_value(), c.released);
        const QImage image = view.render();
        // The case name becomes the picture's name, "open trail, older release" turning into
        // release-open-trail-older-release. New cases need names that still differ once commas are
        // gone.
        savePicture(image, QStringLiteral("release-") + QString::fromLatin1(c.name).replace(' ', '-').remove(','));
        // The icon: a green seal for a release, else the grey card.
        bool green = false;
        bool grey = false;
        // The whole icon square is searched because the exact shape doesn't matter: one pixel near
        // a colour is enough, and precisely one of the two colours may occur.
        for (int x = 16; x < 50; ++x)
            for (int y = 16; y < 50; ++y) {
                green = green || closeTo(image.pixelColor(x, y), WidgetPalette::safeGreen(), 10);
                grey = grey || closeTo(image.pixelColor(x, y), WidgetPalette::inkSoft(), 10);
            }
        EXPECT_EQ(green, c.released);
        EXPECT_EQ(grey, !c.released);
        // The small trail at the top right.
        bool trailDrawn = false;
        // One row across the trail's place is enough; a single pixel that differs from the paper
        // counts as drawn.
        for (int x = 100; x < 154; ++x)
            trailDrawn = trailDrawn || image.pixelColor(x, 16 + 5) != WidgetPalette::paper();
        EXPECT_EQ(trailDrawn, c.trailShown);
    }
    // The view's ready-made trail must stay a finished one with three marks.
    const GlanceTrail& freed = ReleaseGlanceView::freedCardTrail();
    EXPECT_TRUE(freed.isSummitReached());
    EXPECT_EQ(freed.summit, QStringLiteral("frei"));
    EXPECT_EQ(freed.marks.size(), 3);
}

} // namespace kelvast
