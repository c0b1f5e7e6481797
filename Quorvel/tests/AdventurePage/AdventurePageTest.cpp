// The sections of an adventure's page: the facts row, the summit station,
// the staggered arrival of sections, the arrange menu of an adventure (over
// a real library store whose arrangement is written to "arrangement.json"
// in a temporary folder), the page that shows them with its steps and their
// transitions, and its knowledge section over a real brand service whose
// notes and drafts lie in a temporary library folder.

#include "Quorvel/AdventurePage/AdventurePage.h"
#include "Quorvel/AdventurePage/AdventureKnowledge.h"
#include "Quorvel/AdventurePage/SummitStation.h"
#include "Quorvel/AdventurePage/TripArrangeMenu.h"
#include "Quorvel/AdventurePage/TripFactsRow.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/Components/AdventureStepper.h"
#include "Quorvel/Components/Illustration.h"
#include "Quorvel/Components/MarkdownBlocksView.h"
#include "Quorvel/Components/MarkdownPageView.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/NumberRoll.h"
#include "Quorvel/KelvastApp/KelvastCommands.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/Sidebar/Sidebar.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/UsageMode.h"
#include "platform/FileReveal.h"
#include "workflow/WorkflowStage.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include "testsupport/TestPaths.h"
#include "testsupport/WaitAsserts.h"
#include <algorithm>

namespace quorvel::testing {

namespace detail_adventurepagetest {

using kelvast::Trip;

// The year is fixed at 2025 and the zone is named, so the instant is the same on every machine
// whatever its own zone. Month and day have to form a real date, otherwise QDate, and with it the
// QDateTime, is invalid.
QDateTime berlinTime(int month, int day, int hour)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, 0), QTimeZone(QByteArrayLiteral("Europe/Berlin")));
}

/// An adventure with `photos` photos and `videos` videos; the first files
/// get the capture dates, cameras and devices given.
Trip withFacts(int photos, int videos, const QList<QDateTime>& dates = {}, const QList<QString>& cameras = {},
               const QList<kelvast::Device>& devices = {})
{
    QStringList photoNames;
    QStringList videoNames;
    for (int i = 0; i < photos; ++i)
        photoNames << QStringLiteral("p%1.jpg").arg(i);
    for (int i = 0; i < videos; ++i)
        videoNames << QStringLiteral("v%1.mp4").arg(i);
    Trip trip = adventure(QStringLiteral("2025/Lofoten"), QStringLiteral("Lofoten"), photoNames, videoNames);
    // Photos stand before videos here, so the lists of dates, cameras and devices run on into the
    // videos once the photos are used up. With 2 photos, 1 video and 3 dates, the third date would
    // land on v0.mp4.
    const QList<kelvast::LibraryFile> files = trip.photos + trip.videos;
    // The longest of the three lists decides how many files get an entry in trip.facts. With one
    // camera and two devices it is 2: p0.jpg gets both, p1.jpg only its device. The second bound
    // of the loop drops entries that have no file, and files past the lists keep no facts at all.
    const qsizetype described = std::max({dates.size(), cameras.size(), devices.size()});
    for (qsizetype i = 0; i < described && i < files.size(); ++i) {
        kelvast::MediaFacts facts;
        if (i < dates.size())
            facts.captured = dates[i];
        // An empty name leaves the camera as MediaFacts has it, yet the file still gets its entry.
        // That is how a caller describes a file without a camera in the middle of the list,
        // without shifting the names after it.
        if (i < cameras.size() && !cameras[i].isEmpty())
            facts.camera = cameras[i];
        if (i < devices.size())
            facts.device = devices[i];
        trip.facts.insert(files[i].path, facts);
    }
    return trip;
}

// The symbols keep the order of the facts, so comparing with this list checks both which items
// there are and how they are arranged.
QStringList symbols(const QList<TripFact>& facts)
{
    QStringList names;
    for (const TripFact& fact : facts)
        names << fact.symbol;
    return names;
}

// The first fact with the symbol wins. A missing one gives nullopt, which compares unequal to an
// expected TripFact, so the test reports a failure instead of reading something that is not there.
std::optional<TripFact> fact(const QList<TripFact>& facts, const QString& symbol)
{
    for (const TripFact& f : facts)
        if (f.symbol == symbol)
            return f;
    return std::nullopt;
}

// A null menu gives nullptr, as does a title that is not found. Callers trigger the result
// directly, so the title has to equal the action's text to the letter, including the space before
// an ellipsis. The tick that menuLines puts before a checked entry is not part of that text.
QAction* action(const QMenu* menu, const QString& title)
{
    if (menu)
        for (QAction* found : menu->actions())
            if (found->text() == title)
                return found;
    return nullptr;
}

// The folder is made first because QPixmap::save does not create missing folders. The results of
// both calls are not looked at, so a picture that cannot be written leaves the test's outcome as
// it is.
void saveGrab(QWidget& widget, const QString& name)
{
    QDir().mkpath(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT));
    widget.grab().save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/") + name);
}

} // namespace detail_adventurepagetest

using namespace detail_adventurepagetest;

// ---- facts row ----------------------------------------------------------------

TEST(TripFactsRowTest, ItemsFollowTheAdventuresFacts)
{
    // The calendar is passed in, so days are cut at Berlin midnight and the period does not depend
    // on the zone of the machine.
    const kelvast::Calendar berlin = *kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
    // In the table, symbols names all items of the row in order, while expected holds just the
    // facts to compare in full: "two days" has three symbols but leaves the photo fact out of
    // expected. The last value of a fact is its count, and nullopt for the period, which has none.
    // In the case with two devices, the first file has both a camera and a device label and still
    // counts once, so the second file's label makes it 2.
    const struct {
        const char* what;
        Trip trip;
        QStringList symbols;
        QList<TripFact> expected;
    } cases[] = {
        {"no dates: no period; photos only: no videos",
         withFacts(3, 0),
         {"photo"},
         {{QStringLiteral("photo"), QStringLiteral("3"), QStringLiteral("3 Fotos"), 3}}},
        {"two days",
         withFacts(2, 1, {berlinTime(10, 3, 9), berlinTime(10, 4, 18)}),
         {"calendar", "photo", "video"},
         {{QStringLiteral("calendar"), QStringLiteral("3.–4. Okt. 2025 · 2 Tage"),
           QStringLiteral("Zeitraum und Tage mit Aufnahmen"), std::nullopt},
          {QStringLiteral("video"), QStringLiteral("1"), QStringLiteral("1 Video"), 1}}},
        {"one photo",
         withFacts(1, 0),
         {"photo"},
         {{QStringLiteral("photo"), QStringLiteral("1"), QStringLiteral("1 Foto"), 1}}},
        {"1234 photos and 2 videos",
         withFacts(1234, 2),
         {"photo", "video"},
         {{QStringLiteral("photo"), QStringLiteral("1.234"), QStringLiteral("1.234 Fotos"), 1234},
          {QStringLiteral("video"), QStringLiteral("2"), QStringLiteral("2 Videos"), 2}}},
        {"one device name among files without camera or device",
         withFacts(3, 0, {}, {QStringLiteral("ILCE-7M4"), QString(), QStringLiteral("ILCE-7M4")}),
         {"photo", "camera"},
         {{QStringLiteral("camera"), QStringLiteral("1 Gerät"), QString(), 1}}},
        {"a camera and a maker's label are two devices",
         withFacts(2, 0, {}, {QStringLiteral("ILCE-7M4")}, {kelvast::Device::sony, kelvast::Device::dji}),
         {"photo", "camera"},
         {{QStringLiteral("camera"), QStringLiteral("2 Geräte"), QString(), 2}}},
        {"an empty adventure", withFacts(0, 0), {}, {}},
    };
    for (const auto& c : cases) {
        const QList<TripFact> facts = TripFactsRow::facts(c.trip, berlin);
        EXPECT_EQ(symbols(facts), c.symbols) << c.what;
        // The loop checks nothing when expected is empty, so for the empty adventure the
        // comparison of symbols above carries the whole test.
        for (const TripFact& expected : c.expected)
            EXPECT_EQ(fact(facts, expected.symbol), expected) << c.what << " " << expected.symbol.toStdString();
    }
}

TEST(TripFactsRowTest, TheRowReadsAsOneElementWithHelpPerItemAndRollsChangingCounts)
{
    // This comes before the row is made, since the test later asks QAccessible for the row's
    // interface.
    installPaintedAccessibility();
    // One file with a camera is enough for a third item, so index 0 is the photo count, 1 the
    // video count and 2 the devices.
    Trip trip = withFacts(1234, 1, {}, {QStringLiteral("X-T5")});
    TripFactsRow row(trip);
    row.show();
    ASSERT_EQ(row.items().size(), 3);
    EXPECT_EQ(row.accessibleText(), QStringLiteral("1.234, 1, 1 Gerät"));
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&row);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("1.234, 1, 1 Gerät"));
    EXPECT_EQ(element->role(), QAccessible::StaticText);
    // The three items are painted parts of one widget and must not appear as children, or a screen
    // reader would meet them one by one beside the joined name.
    EXPECT_EQ(element->childCount(), 0);
    EXPECT_EQ(row.helpAt(row.itemRect(0).center()), QStringLiteral("1.234 Fotos"));
    EXPECT_EQ(row.helpAt(row.itemRect(1).center()), QStringLiteral("1 Video"));
    // The device item has an empty help text, as its fact does, so there is no tooltip to show
    // although the point lies on an item.
    EXPECT_EQ(row.helpAt(row.itemRect(2).center()), QString());
    // Items 18 apart, at their full width.
    EXPECT_DOUBLE_EQ(row.itemRect(1).left(), row.itemRect(0).right() + TripFactsRow::spacing);
    EXPECT_GE(row.sizeHint().width(), int(row.itemRect(2).right()));
    EXPECT_FALSE(row.roll(0)->isRolling());

    // A new photo rolls the photo count; the unchanged video count stays.
    trip.photos.append(sidebarFile(QStringLiteral("2025/Lofoten/neu.jpg")));
    // The text can be read right after this call because 1,236 files are few enough to be counted
    // in place; the next test asserts that even 2,000 files are not above
    // TripFactsRow::inlineFiles. The added photo brings no facts, so the device count is not
    // touched.
    row.setTrip(trip);
    EXPECT_EQ(row.items()[0].text, QStringLiteral("1.235"));
    EXPECT_TRUE(row.roll(0)->isRolling());
    // The duration is compared through Motion::pick, so the expectation follows the reduce motion
    // setting instead of assuming full motion.
    EXPECT_EQ(row.roll(0)->animation().duration(), Motion::pick(Motion::gentle).durationMs);
    EXPECT_FALSE(row.roll(1)->isRolling());
    // The wait also serves the picture below, which would otherwise be taken with digits halfway
    // through their roll.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row.roll(0)->isRolling(); }, kelvast::testing::defaultWaitMs));
    saveGrab(row, QStringLiteral("TripFactsRow.png"));
}

TEST(TripFactsRowTest, ALargeAdventuresFactsComeFromThePoolAsTheyWouldInPlace)
{
    installPaintedAccessibility();
    // Dated files over `days` days, every third from a second camera.
    const auto dated = [](int photos, int videos, int days) {
        QList<QDateTime> dates;
        QList<QString> cameras;
        for (int i = 0; i < photos + videos; ++i) {
            // Days and hours repeat at different rates so that the files spread over the days:
            // with 3 days, file 13 gets June 2nd at 9 o'clock (1 + 13 % 3 and 8 + 13 % 12). June
            // has 30 days, so `days` must not exceed 30, or the later dates are invalid.
            dates.append(berlinTime(6, 1 + i % days, 8 + i % 12));
            cameras.append(i % 3 == 0 ? QStringLiteral("X-T5") : QStringLiteral("ILCE-7M4"));
        }
        return withFacts(photos, videos, dates, cameras);
    };
    const struct {
        const char* what;
        Trip trip;
        bool large;
    } cases[] = {
        {"an empty adventure", withFacts(0, 0), false},
        {"12 files over 3 days", dated(10, 2, 3), false},
        {"2,000 files", dated(1990, 10, 20), false},
        {"2,600 files over 25 days", dated(2500, 100, 25), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag in the table states what the case is meant to be, and this holds it against the
        // real limit. A changed inlineFiles then stops here, rather than letting the 2,600 files
        // silently test the in-place path. A count equal to the limit is still small.
        ASSERT_EQ(c.trip.photos.size() + c.trip.videos.size() > TripFactsRow::inlineFiles, c.large);
        TripFactsRow row(c.trip);
        // Nothing shows of a large adventure before the pool's answer.
        EXPECT_EQ(row.isCurrent(), !c.large);
        // Two reasons make the row empty: a large adventure whose answer is still to come, and an
        // adventure with nothing to show. The second one is current all the same, so emptiness
        // alone does not say that work is pending.
        EXPECT_EQ(row.items().isEmpty(), c.large || c.trip.photos.isEmpty());
        // Small adventures pass at once; for the large one the wait runs the event loop until the
        // pool's answer has arrived.
        KELVAST_WAIT_TRUE(row.isCurrent());
        // The row takes no calendar and uses the system's, so the expected facts are worked out
        // with the same one. Using Berlin here would tie the test to the machine's zone.
        EXPECT_EQ(row.items(), TripFactsRow::facts(c.trip, kelvast::Calendar::system()));
    }

    // The adventure changes while its facts are being gathered: only the
    // new state's answer shows.
    const Trip first = dated(2500, 100, 25);
    const Trip second = dated(2400, 300, 30);
    TripFactsRow row(first);
    // No events are processed between making the row and this call, so the first adventure is
    // replaced before an answer for it can be delivered through the event loop.
    row.setTrip(second);
    QSignalSpy shown(&row, &TripFactsRow::itemsChanged);
    KELVAST_WAIT_TRUE(row.isCurrent());
    // A single signal means that the answer for the first adventure was dropped without being
    // shown. Two would mean that the row displayed outdated facts for a moment.
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(row.items(), TripFactsRow::facts(second, kelvast::Calendar::system()));
    // This makes sure the two adventures really differ in their facts (2,500 against 2,400 photos,
    // 25 against 30 days); with equal facts the comparison above could not tell which answer was
    // shown.
    EXPECT_NE(row.items(), TripFactsRow::facts(first, kelvast::Calendar::system()));
}

// The number handed over with the text decides about rolling, not the text: 3 to 3 stays still, 3
// to 4 rolls, and a period without a number is exchanged at once even though its text changes.
TEST(NumberRollTest, OnlyAChangedNumberRolls)
{
    QWidget host;
    NumberRoll roll(&host);
    roll.setText(QStringLiteral("3"), 3);
    EXPECT_FALSE(roll.isRolling()) << "the first text comes at once";
    roll.setText(QStringLiteral("3"), 3);
    EXPECT_FALSE(roll.isRolling());
    roll.setText(QStringLiteral("4"), 4);
    EXPECT_TRUE(roll.isRolling());
    NumberRoll period(&host);
    period.setText(QStringLiteral("3. Okt. 2025"), std::nullopt);
    period.setText(QStringLiteral("3.–4. Okt. 2025"), std::nullopt);
    EXPECT_FALSE(period.isRolling()) << "a text without a number does not roll";
    EXPECT_EQ(period.text(), QStringLiteral("3.–4. Okt. 2025"));
}

// ---- staggered arrival ----------------------------------------------------------

TEST(ArriveTest, SectionsComeInInOrderOnceAndLeaveNoEffect)
{
    // Both settings go through the same steps. They differ in the starting offset alone: the
    // delays and the fade from zero hold for both.
    for (const bool reduce : {false, true}) {
        ReduceMotion::setOn(reduce);
        QWidget page;
        QList<QWidget*> sections;
        QList<Arrive*> arrivals;
        for (int order = 0; order < 3; ++order) {
            auto* section = new QWidget(&page);
            sections << section;
            arrivals << new Arrive(section, order);
        }
        // The delay is the order times 40 ms, so the three sections wait 0, 40 and 80 ms.
        EXPECT_EQ(arrivals[0]->delayMs(), 0);
        EXPECT_EQ(arrivals[1]->delayMs(), 40);
        EXPECT_EQ(arrivals[2]->delayMs(), 80);
        page.show();
        for (QWidget* section : sections) {
            // The effect is read straight after show(), before events run, so this is the state a
            // section starts from: fully transparent, and 8 px off its place unless motion is
            // reduced.
            auto* effect = qobject_cast<FadeShiftEffect*>(section->graphicsEffect());
            ASSERT_NE(effect, nullptr) << reduce;
            EXPECT_DOUBLE_EQ(effect->opacity(), 0.0) << reduce;
            EXPECT_DOUBLE_EQ(effect->offset(), reduce ? 0.0 : 8.0) << reduce;
        }
        EXPECT_EQ(arrivals[0]->animation().easingCurve(), Motion::pick(Motion::gentle).curve);
        // Each starts its turn 0.04 s after the one before, also under reduce motion.
        QElapsedTimer clock;
        clock.start();
        // A value of -1 stands for "not started yet". The slot writes a time only while the value
        // is negative, so a later change back to Running could not overwrite the first start.
        QList<qint64> started(3, -1);
        // The connections are made after show(). For the first section's start to be recorded,
        // even its zero delay has to pass through the event loop instead of starting inside
        // show(); the assertion on the three times depends on that.
        for (int i = 0; i < 3; ++i)
            QObject::connect(&arrivals[i]->animation(), &QAbstractAnimation::stateChanged, &page,
                             [&started, &clock, i](QAbstractAnimation::State state) {
                                 if (state == QAbstractAnimation::Running && started[i] < 0)
                                     started[i] = clock.elapsed();
                             });
        for (QWidget* section : sections)
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return section->graphicsEffect() == nullptr; }, kelvast::testing::defaultWaitMs))
                << reduce;
        ASSERT_TRUE(started[0] >= 0 && started[1] >= 0 && started[2] >= 0) << reduce;
        // Neighbours are compared by order and not by a gap of 40 ms, because a busy machine may
        // deliver two timers close together.
        EXPECT_LE(started[0], started[1]) << reduce;
        EXPECT_LE(started[1], started[2]) << reduce;
        // The bound is 70 and not 80 because the clock starts a little after show(), and Qt's
        // coarse timers may fire slightly early. A section that ignored its delay would still fall
        // clearly below it.
        EXPECT_GE(started[2], 70) << "not before its 0.08 s" << reduce;
        for (Arrive* arrival : arrivals)
            EXPECT_TRUE(arrival->hasAppeared());
        // Hiding and showing again must not bring the effect back, otherwise sections would fade
        // in anew each time the page returns.
        page.hide();
        page.show();
        for (QWidget* section : sections)
            EXPECT_EQ(section->graphicsEffect(), nullptr) << "no second entrance";
    }
    // The setting is shared by the whole process and the last round left it on, so it is put back
    // for the tests that follow.
    ReduceMotion::setOn(false);
}

// ---- summit station, arrange menu and page over a real library store --------------

class AdventurePageTest : public SidebarModelTest {
protected:
    // The base set-up runs first because the tests work on the model and services it provides.
    // Then the opener is replaced, so revealing a folder is recorded in `opened` and no file
    // manager window appears during the tests. Returning true reports the folder as opened.
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        kelvast::platform::FileReveal::setFolderOpener([this](const QUrl& folder) {
            opened.append(folder);
            return true;
        });
    }
    void TearDown() override
    {
        // The opener captured this fixture, so it has to go before the fixture does. A later
        // reveal would otherwise write into a destroyed list.
        kelvast::platform::FileReveal::setFolderOpener({});
        SidebarModelTest::TearDown();
    }
    /// An assignment of the adventure at `folder` with a status and material.
    static AssignmentEntry assignment(const QString& folder, kelvast::tasks::AssignmentStatus status,
                                      const QList<kelvast::RelativePath>& material)
    {
        // Each call makes a new id, so two assignments of the same adventure remain two entries.
        // They are tied to the adventure by its folder, which serves as adventureID.
        AssignmentEntry entry;
        entry.assignment.id = QUuid::createUuid();
        entry.assignment.title = QStringLiteral("Auftrag");
        entry.assignment.adventureID = folder;
        entry.assignment.status = status;
        entry.assignment.material = material;
        return entry;
    }
    // The path has to be the one the library store works with, since the arrange menu test expects
    // an adventure's folder on disk to lie directly below it.
    QString library() const { return tempPath(QStringLiteral("Bibliothek")); }
    // The folders handed to the opener, in the order of the calls. Comparing the whole list
    // therefore also shows that a folder was opened once and not twice.
    QList<QUrl> opened;
};

TEST_F(AdventurePageTest, TheSummitStationSaysDoneOrSafeAndShowsPostedMaterial)
{
    using kelvast::tasks::AssignmentStatus;
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names << QStringLiteral("p%1.jpg").arg(i);
    const Trip alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), names, {"v.mp4"});
    setTrips({alpen});
    const auto path = [&](int i) { return alpen.photos[i].path; };
    // The word for "posted" is taken from the profile, so the expected lines follow its wording
    // and only the counts and the sentence around it are fixed here.
    const QString posted = kelvast::profile(kelvast::UsageMode::solo).words.posted.toLower();

    // Without the assignments area: safe, everything twice, no thumbnails.
    model->setUsageMode(kelvast::UsageMode::backupOnly);
    // The assignment is already posted, yet this mode has no assignments area. The station must
    // leave it out on account of the mode, not because there is nothing posted.
    services->assignments->setEntries({assignment(alpen.folder, AssignmentStatus::posted, {path(0)})});
    SummitStation station(model->adventureFaces(), alpen);
    station.show();
    EXPECT_EQ(station.titleLabel()->text(), QStringLiteral("Alpen ist sicher."));
    EXPECT_EQ(station.titleLabel()->accessibleDescription(), QStringLiteral("Überschrift"));
    EXPECT_EQ(station.lineLabel()->text(), QStringLiteral("10 Fotos · 1 Video · alles mindestens zweimal"));
    EXPECT_TRUE(station.shownItems().isEmpty());
    EXPECT_TRUE(station.thumbnails()->isHidden());

    // With assignments, none posted.
    model->setUsageMode(kelvast::UsageMode::solo);
    // setEntries replaces the whole list, and the station made above takes up the change, as it
    // did the new mode, without the test running the event loop.
    services->assignments->setEntries({assignment(alpen.folder, AssignmentStatus::readyToPost, {path(0)})});
    EXPECT_EQ(station.titleLabel()->text(), QStringLiteral("Alpen ist fertig."));
    EXPECT_EQ(station.lineLabel()->text(), QStringLiteral("10 Fotos · 1 Video · 0 Aufträge ") + posted);
    EXPECT_TRUE(station.thumbnails()->isHidden());

    // One posted: its material, in order.
    services->assignments->setEntries(
        {assignment(alpen.folder, AssignmentStatus::posted, {path(3), path(1)}),
         assignment(QStringLiteral("2026/Anderswo"), AssignmentStatus::posted, {path(2)})});
    // The second assignment belongs to another folder and must not count, although its material is
    // a photo of this adventure. One assignment is written as the word "ein", while 0 and 2 appear
    // as digits.
    EXPECT_EQ(station.lineLabel()->text(), QStringLiteral("10 Fotos · 1 Video · ein Auftrag ") + posted);
    ASSERT_EQ(station.shownItems().size(), 2);
    EXPECT_EQ(station.shownItems()[0].id(), path(3).string());
    EXPECT_FALSE(station.thumbnails()->isHidden());

    // Ten material files (one twice) over two posted assignments: the first eight.
    QList<kelvast::RelativePath> first{path(0), path(1), path(2), path(3), path(4)};
    // path(4) is in both lists on purpose. Joined they have ten entries, and the first eight are
    // the photos 0, 1, 2, 3, 4, 4, 5 and 6. Removing the duplicate would let photo 7 move up and
    // fail the comparison.
    QList<kelvast::RelativePath> second{path(4), path(5), path(6), path(7), path(8)};
    services->assignments->setEntries({assignment(alpen.folder, AssignmentStatus::posted, first),
                                       assignment(alpen.folder, AssignmentStatus::posted, second)});
    EXPECT_EQ(station.lineLabel()->text(), QStringLiteral("10 Fotos · 1 Video · 2 Aufträge ") + posted);
    ASSERT_EQ(station.shownItems().size(), 8);
    QStringList shown;
    for (const MediaItem& item : station.shownItems())
        shown << item.id();
    QStringList expected;
    for (const kelvast::RelativePath& p : (first + second).mid(0, 8))
        expected << p.string();
    EXPECT_EQ(shown, expected) << "in order, the duplicate kept";
    // findChildren searches all levels, so the count of 8 also requires that a thumbnail has no
    // child widgets of its own.
    EXPECT_EQ(station.thumbnails()->findChildren<QWidget*>().size(), 8);
    for (QWidget* thumbnail : station.thumbnails()->findChildren<QWidget*>())
        EXPECT_EQ(thumbnail->size(), QSize(96, 72));
    // shownMaterial returns all ten entries. The cut to eight is made by the station when it fills
    // its row.
    EXPECT_EQ(SummitStation::shownMaterial(model->adventureFaces(), alpen).size(), 10);
    saveGrab(station, QStringLiteral("SummitStation.png"));
}

TEST_F(AdventurePageTest, TheArrangeMenuSetsTheKindMergesAndReveals)
{
    const Trip alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {"a.jpg"});
    const Trip year = adventure(QStringLiteral("2025"), QStringLiteral("2025"), {"b.jpg"});
    setTrips({alpen, year});
    // A menu is built afresh for each look, so its ticks and entries come from the state of the
    // model at that moment and not from the time before a change.
    const auto menuFor = [&](const Trip& trip) {
        auto menu = std::make_unique<QMenu>();
        TripArrangeMenu::addEntries(*menu, model->adventureFaces(), trip);
        return menu;
    };

    std::unique_ptr<QMenu> menu = menuFor(alpen);
    EXPECT_EQ(menuLines(menu.get()),
              (QStringList{"Art", "—", "Mit Abenteuer zusammenführen …", "Im Dateimanager zeigen"}));
    // The adventure has no override yet, so the tick stands at the kind it has by itself. That is
    // also the kind whose choice takes an override away further down.
    EXPECT_EQ(menuLines(submenu(menu.get(), "Art")), (QStringList{"✓ Abenteuer", "Shooting", "Sonstige"}));

    // Another kind is stored as the adventure's override; its own kind removes it.
    action(submenu(menu.get(), "Art"), "Shooting")->trigger();
    EXPECT_EQ(stored().kinds.value(alpen.folder), kelvast::TripKind::shoot);
    menu = menuFor(alpen);
    EXPECT_EQ(menuLines(submenu(menu.get(), "Art")), (QStringList{"Abenteuer", "✓ Shooting", "Sonstige"}));
    action(submenu(menu.get(), "Art"), "Abenteuer")->trigger();
    EXPECT_FALSE(stored().kinds.contains(alpen.folder));
    // The removal has to reach both the stored arrangement and the one in the model. If one of
    // them kept the entry, the kind would differ between the running program and its next start.
    EXPECT_FALSE(model->library().arrangement().kinds.contains(alpen.folder));
    menu = menuFor(alpen);
    EXPECT_EQ(menuLines(submenu(menu.get(), "Art")), (QStringList{"✓ Abenteuer", "Shooting", "Sonstige"}));

    // Merging asks the window for the merge of this adventure.
    action(menu.get(), "Mit Abenteuer zusammenführen …")->trigger();
    ASSERT_TRUE(model->windowState().mergeSource());
    EXPECT_EQ(model->windowState().mergeSource()->folder, alpen.folder);

    // A bare year folder offers no merge.
    EXPECT_EQ(menuLines(menuFor(year).get()), (QStringList{"Art", "—", "Im Dateimanager zeigen"}));

    // The folder goes to the file manager (without one, its folder is opened).
    EXPECT_EQ(TripArrangeMenu::folderOnDisk(model->library(), alpen), library() + QStringLiteral("/2026/Alpen"));
    action(menu.get(), "Im Dateimanager zeigen")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kelvast::testing::defaultWaitMs));
    // The opener gets the folder that contains the adventure, not the adventure's own: for
    // 2026/Alpen it is the library's 2026.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(library() + QStringLiteral("/2026"))});

    // Without a library folder nothing happens.
    opened.clear();
    services->library->setFolder(std::nullopt);
    EXPECT_EQ(TripArrangeMenu::folderOnDisk(model->library(), alpen), std::nullopt);
    // The temporary menu lives until the end of this statement, so its action is still there while
    // it is triggered.
    action(menuFor(alpen).get(), "Im Dateimanager zeigen")->trigger();
    // There is no event to wait for when nothing is meant to happen. The short fixed wait gives an
    // opener that answers late, as in the successful case above, the chance to show up in the
    // list.
    QTest::qWait(50);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(AdventurePageTest, TheSidebarMenuOfAnAdventureHoldsTheArrangeEntriesAfterItsGroup)
{
    setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {"a.jpg"})});
    // The undo stack is declared before the root view, which receives a pointer to it, so the view
    // is destroyed first.
    QUndoStack undo;
    RootView root(model.get(), &undo);
    Sidebar* sidebar = root.sidebar();
    // The caller owns the menu that contextMenu returns, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(
        sidebar->contextMenu(sidebar->model()->indexOf(SidebarSelection::trip(QStringLiteral("2026/Alpen")))));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuLines(menu.get()),
              (QStringList{"Gruppe", "—", "Art", "—", "Mit Abenteuer zusammenführen …", "Im Dateimanager zeigen"}));
}

TEST_F(AdventurePageTest, ThePageShowsTheFactsRowAndTheSummitStationOnTheSummit)
{
    const Trip alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {"a.jpg", "b.jpg"}, {"c.mp4"});
    setTrips({alpen});
    model->setUsageMode(kelvast::UsageMode::solo);
    // The chosen stage lives in the model's workflow and not in the page, so it can be set before
    // a page exists. The page made next opens on it.
    AdventurePage::showStage(0, alpen, model->adventurePageFaces());
    AdventurePage page(model->adventurePageFaces(), alpen);
    page.resize(800, 500);
    page.show();
    ASSERT_NE(page.factsRow(), nullptr);
    // Without capture dates and cameras the row has neither a period nor a device item, which
    // leaves the two counts.
    EXPECT_EQ(page.factsRow()->accessibleText(), QStringLiteral("2, 1"));
    EXPECT_EQ(page.summitStation(), nullptr);

    // The stages are numbered from 0 and the summit follows the last one, so its index equals the
    // number of stages: 4 with the four stages of the solo mode.
    const int summit = int(kelvast::workflowStages(kelvast::ModeProfile::forMode(model->usageMode())).size());
    AdventurePage::showStage(summit, alpen, model->adventurePageFaces());
    ASSERT_NE(page.summitStation(), nullptr);
    EXPECT_EQ(page.summitStation()->titleLabel()->text(), QStringLiteral("Alpen ist fertig."));

    // A new file of the adventure reaches the row and the station.
    Trip grown = alpen;
    // The grown adventure keeps its folder, by which the page recognises it as the one it shows.
    // The page was made with a copy of the old state and must take the new one from the library.
    grown.photos.append(sidebarFile(QStringLiteral("2026/Alpen/d.jpg")));
    services->library->setTrips({grown});
    QCoreApplication::processEvents();
    EXPECT_EQ(page.factsRow()->accessibleText(), QStringLiteral("3, 1"));
    EXPECT_TRUE(page.summitStation()->lineLabel()->text().startsWith(QStringLiteral("3 Fotos · 1 Video")));
    // The arrival effect of the step section is gone once the section has fully appeared, so the
    // picture does not show it half transparent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.stepSection()->graphicsEffect() == nullptr; },
                                kelvast::testing::defaultWaitMs));
    saveGrab(page, QStringLiteral("AdventurePage.png"));
}

TEST_F(AdventurePageTest, TheStepperLeadsToTheSummitStationOnceTheSummitIsReached)
{
    using kelvast::tasks::AssignmentStatus;
    const Trip alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {"a.jpg", "b.jpg"}, {"c.mp4"});
    setTrips({alpen});
    model->setUsageMode(kelvast::UsageMode::solo);
    const QString posted = kelvast::profile(kelvast::UsageMode::solo).words.posted.toLower();
    AdventurePage::showStage(0, alpen, model->adventurePageFaces());
    AdventurePage page(model->adventurePageFaces(), alpen);
    page.resize(900, 600);
    page.show();
    AdventureStepper* stepper = page.stepper();
    ASSERT_NE(stepper, nullptr);
    // The stepper has one step more than there are stages, and the last one is the summit.
    const qsizetype summit = stepper->stepCount() - 1;
    ASSERT_EQ(summit, 4);
    // The click goes through real mouse handling at the middle of the step, so a disabled step is
    // tested as the user meets it. Events are processed afterwards so that the page has settled
    // before it is read.
    const auto click = [&](qsizetype step) {
        QTest::mouseClick(stepper, Qt::LeftButton, {}, stepper->stepRect(step).center().toPoint());
        QCoreApplication::processEvents();
    };
    EXPECT_EQ(stepper->selected(), 0);

    // Nothing done yet: the summit step cannot be chosen.
    EXPECT_FALSE(stepper->isStepEnabled(summit));
    click(summit);
    EXPECT_EQ(stepper->selected(), 0);
    EXPECT_EQ(page.summitStation(), nullptr);

    // Every file lies twice and the adventure's assignment is posted: the trail reaches the summit.
    QHash<kelvast::RelativePath, qint64> copies;
    // Videos count as well as photos: a single file below two copies would leave the trail short
    // of the summit.
    for (const kelvast::LibraryFile& file : alpen.photos + alpen.videos)
        copies.insert(file.path, 2);
    services->protection->setCopies(copies);
    services->assignments->setEntries({assignment(alpen.folder, AssignmentStatus::posted, {alpen.photos[1].path})});
    QCoreApplication::processEvents();
    EXPECT_TRUE(stepper->isStepEnabled(summit));
    // Reaching the summit unlocks its step but must not move a user who has chosen a stage. The
    // choice stored at the start of the test still applies.
    EXPECT_EQ(stepper->selected(), 0) << "the chosen stage stays";

    click(summit);
    EXPECT_EQ(stepper->selected(), summit);
    // The summit is not a WorkflowStage, so the workflow keeps it in a set of folders of its own
    // beside the stage chosen per folder.
    EXPECT_TRUE(model->workflow().summitShown().contains(alpen.folder));
    ASSERT_NE(page.summitStation(), nullptr);
    EXPECT_EQ(page.summitStation()->titleLabel()->text(), QStringLiteral("Alpen ist fertig."));
    EXPECT_EQ(page.summitStation()->lineLabel()->text(), QStringLiteral("2 Fotos · 1 Video · ein Auftrag ") + posted);
    ASSERT_EQ(page.summitStation()->shownItems().size(), 1);
    EXPECT_EQ(page.summitStation()->shownItems()[0].id(), alpen.photos[1].path.string());

    // Back to a stage: the station goes, and the stage is the adventure's.
    click(1);
    EXPECT_EQ(stepper->selected(), 1);
    EXPECT_EQ(model->workflow().shownStage().value(alpen.folder), kelvast::WorkflowStage::select);
    // Choosing a stage has to take the folder out of the summit set; with both present, two steps
    // would claim to be the shown one.
    EXPECT_FALSE(model->workflow().summitShown().contains(alpen.folder));
    EXPECT_EQ(page.summitStation(), nullptr);
    saveGrab(page, QStringLiteral("AdventurePageStepper.png"));
}

TEST_F(AdventurePageTest, TheKnowledgeNoteIsWrittenInPlaceAndKeptInTheNotesFile)
{
    const Trip alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {"a.jpg"});
    setTrips({alpen});
    // What the model does once the library is ready: the notes follow it.
    model->brands().useLibrary(library());
    const QString written = QStringLiteral("## Orte\n- Hütte am Grat");
    {
        // The page lives in a block of its own, so it is destroyed before the second visit, which
        // then has to take the note from the brand service and not from a remaining widget.
        AdventurePage page(model->adventurePageFaces(), alpen);
        page.resize(800, 900);
        page.show();
        AdventureKnowledgeSection* knowledge = page.knowledge();
        ASSERT_NE(knowledge, nullptr);
        ASSERT_TRUE(knowledge->writeButton()->isVisible());
        QTest::mouseClick(knowledge->writeButton(), Qt::LeftButton);
        MarkdownPageView* note = knowledge->editor();
        ASSERT_NE(note, nullptr);
        // Editing does not start within the click, so the test waits for it before it reads or
        // replaces the text.
        KELVAST_WAIT_TRUE(note->isEditing());
        EXPECT_TRUE(note->editor()->toPlainText().startsWith(QStringLiteral("## Orte\n-\n\n## Geschichten")));
        note->editor()->setPlainText(written);
        QTest::mouseClick(note->doneButton(), Qt::LeftButton);
        // The note is stored as soon as "done" is clicked, whereas the editor closes later. That
        // is why this is checked at once and the editor's end is waited for.
        EXPECT_EQ(model->brands().adventureNote(alpen.folder), written);
        // Done writing: the note reads as its summary line.
        KELVAST_WAIT_TRUE(knowledge->editor() == nullptr);
        EXPECT_TRUE(knowledge->summaryLabel()->isVisible());
        // The summary passes over the heading and drops the list dash: from "## Orte" and "- Hütte
        // am Grat" remains "Hütte am Grat".
        EXPECT_EQ(knowledge->summaryLabel()->text(), QStringLiteral("Hütte am Grat"));
    }
    // Another visit of the page shows it again, and the notes file holds it.
    {
        AdventurePage again(model->adventurePageFaces(), alpen);
        EXPECT_EQ(again.knowledge()->summaryLabel()->text(), QStringLiteral("Hütte am Grat"));
        // A second service shares no memory with the model's, so finding the note there shows that
        // it was really written to the library folder.
        BrandService fresh;
        fresh.useLibrary(library());
        EXPECT_EQ(fresh.adventureNote(alpen.folder), written);
        // Typing and leaving the page at once keeps what was typed.
        again.show();
        again.knowledge()->setOpen(true);
        ASSERT_NE(again.knowledge()->editor(), nullptr);
        EXPECT_EQ(again.knowledge()->editor()->text(), written);
        // The typed text is expected at the end of the note, so beginEditing has to leave the
        // cursor behind the last character.
        again.knowledge()->editor()->beginEditing();
        QTest::keyClicks(again.knowledge()->editor()->editor(), QStringLiteral(" und See"));
    }
    // Nobody clicked "done": the page was destroyed at the end of the block while the editor was
    // open, and that alone has to store the text.
    EXPECT_EQ(model->brands().adventureNote(alpen.folder), written + QStringLiteral(" und See"));
}

// ---- the real page: steps, transitions, header -------------------------------------

/// The page's stages in the current profile.
QList<kelvast::WorkflowStage> shownStages(const AppModel& model)
{
    // The summit is not part of this list, so a caller that walks through all steps adds one.
    return kelvast::workflowStages(kelvast::ModeProfile::forMode(model.usageMode()));
}

TEST_F(AdventurePageTest, AFreshAdventureSelectsTheFirstStageAndAllDoneSelectsTheSummit)
{
    const Trip alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {"a.jpg", "b.jpg"});
    setTrips({alpen});
    model->setUsageMode(kelvast::UsageMode::solo);
    {
        AdventurePage page(model->adventurePageFaces(), alpen);
        page.resize(1100, 900);
        page.show();
        // No stage was chosen for this adventure, so the page works out the index from the state
        // of the files. Nothing is backed up yet, which gives the first stage.
        EXPECT_EQ(page.shownIndex(), 0);
        EXPECT_NE(page.secureStation(), nullptr);
        EXPECT_EQ(page.stepper()->selected(), 0);
    }

    // With only the stage "Sichern" and every file twice, the summit shows.
    model->setUsageMode(kelvast::UsageMode::backupOnly);
    QHash<kelvast::RelativePath, qint64> copies;
    for (const kelvast::LibraryFile& file : alpen.photos)
        copies.insert(file.path, 2);
    services->protection->setCopies(copies);
    QCoreApplication::processEvents();
    AdventurePage page(model->adventurePageFaces(), alpen);
    page.resize(1100, 900);
    page.show();
    // This profile has a single stage at index 0, so the summit is index 1. No stage has been
    // chosen, and the two copies of both files carry the index past the last stage.
    EXPECT_EQ(AdventurePage::stageIndex(alpen, model->adventurePageFaces()), 1);
    ASSERT_NE(page.summitStation(), nullptr);
    EXPECT_EQ(page.secureStation(), nullptr);

    // Choosing the stage in the stepper, then the summit again, marks it.
    AdventureStepper* stepper = page.stepper();
    QTest::mouseClick(stepper, Qt::LeftButton, {}, stepper->stepRect(0).center().toPoint());
    EXPECT_NE(page.secureStation(), nullptr);
    EXPECT_FALSE(model->workflow().summitShown().contains(alpen.folder));
    QTest::mouseClick(stepper, Qt::LeftButton, {}, stepper->stepRect(1).center().toPoint());
    EXPECT_TRUE(model->workflow().summitShown().contains(alpen.folder));
    // The two records exclude each other: marking the summit removes the chosen stage, just as
    // choosing the stage removed the mark a moment ago.
    EXPECT_FALSE(model->workflow().shownStage().contains(alpen.folder));
    EXPECT_NE(page.summitStation(), nullptr);

    // Index 1 of the one-stage profile is the summit; so is 0 of an empty list.
    AdventurePage::showStage(0, alpen, model->adventurePageFaces());
    EXPECT_NE(page.secureStation(), nullptr);
    AdventurePage::showStage(1, alpen, model->adventurePageFaces());
    EXPECT_NE(page.summitStation(), nullptr);
    // A separate store and the overload that takes a list of stages test the rule without a page:
    // an index not below the number of stages means the summit. With an empty list that already
    // holds for 0.
    WorkflowStore workflow;
    AdventurePage::showStage(0, {}, alpen.folder, workflow);
    EXPECT_TRUE(workflow.summitShown().contains(alpen.folder));
    EXPECT_EQ(AdventurePage::stageIndex({}, alpen.folder, WorkflowStore(), kelvast::StageSummary{}), 0);
}

TEST_F(AdventurePageTest, AStepChangeSlidesFromTheSideOfTheStepItComesFromOrOnlyFades)
{
    const Trip alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {"a.jpg"});
    setTrips({alpen});
    model->setUsageMode(kelvast::UsageMode::solo);
    AdventurePage page(model->adventurePageFaces(), alpen);
    page.resize(1100, 900);
    page.show();
    ASSERT_EQ(page.lastIndex(), 0);

    // The sign of the offset tells the direction: a higher step comes in from +16, a lower one
    // from -16. The stage change is visible in the page right after this call, before events run.
    AdventurePage::showStage(2, alpen, model->adventurePageFaces());
    EXPECT_TRUE(page.isStepChanging());
    EXPECT_EQ(page.stepEntryOffset(), 16.0) << "0 → 2 enters from the right";
    EXPECT_EQ(page.lastIndex(), 2);
    EXPECT_EQ(page.stepAnimation().easingCurve(), Motion::pick(Motion::stage).curve);
    // The first change has to end before the next one is asked for, so that the offset read then
    // belongs to a change that starts from rest.
    KELVAST_WAIT_TRUE(!page.isStepChanging());
    EXPECT_EQ(page.stepView()->graphicsEffect(), nullptr);

    AdventurePage::showStage(0, alpen, model->adventurePageFaces());
    EXPECT_EQ(page.stepEntryOffset(), -16.0) << "2 → 0 enters from the left";
    // During the transition the old view exists beside the new one, since it fades out while the
    // other comes in. Both must therefore be separate widgets.
    ASSERT_NE(page.leavingView(), nullptr);
    EXPECT_NE(page.leavingView(), page.stepView());
    KELVAST_WAIT_TRUE(!page.isStepChanging());

    ReduceMotion::setOn(true);
    AdventurePage::showStage(3, alpen, model->adventurePageFaces());
    // Going from 0 to 3 would come in from +16 with full motion. With reduced motion the offset is
    // dropped and a short fade remains.
    EXPECT_EQ(page.stepEntryOffset(), 0.0) << "a fade only";
    EXPECT_EQ(page.stepAnimation().duration(), Motion::reducedMs);
    EXPECT_EQ(page.stepAnimation().easingCurve(), Motion::reduced().curve);
    KELVAST_WAIT_TRUE(!page.isStepChanging());
    // The setting outlives this test, so it is switched off again.
    ReduceMotion::setOn(false);
}

TEST_F(AdventurePageTest, TheSelectStageHidesTheDaysAndKeepsItsDayWhichLeavingClears)
{
    // Two photos on two different days give the page a list of days to show; without capture dates
    // there would be nothing to hide.
    const QList<QDateTime> dates{berlinTime(6, 1, 10), berlinTime(6, 2, 10)};
    const Trip lofoten = withFacts(2, 0, dates);
    setTrips({lofoten});
    model->setUsageMode(kelvast::UsageMode::solo);
    AdventurePage page(model->adventurePageFaces(), lofoten);
    page.resize(1100, 1200);
    page.show();
    KELVAST_WAIT_TRUE(page.days()->isVisible());

    // The shown day is stored per folder in the workflow, not in the page, so it can be set from
    // here before the stage changes.
    model->workflow().setShownDay({{lofoten.folder, dates[1]}});
    AdventurePage::showStage(1, lofoten, model->adventurePageFaces());
    ASSERT_NE(page.selectStage(), nullptr);
    // hidesDays changes at once with the stage, while the widget goes out of sight later. The same
    // split between decision and visible result holds for the way back below.
    EXPECT_TRUE(page.hidesDays());
    KELVAST_WAIT_TRUE(!page.days()->isVisible());
    EXPECT_TRUE(model->workflow().shownDay().contains(lofoten.folder)) << "the select stage keeps its day";

    AdventurePage::showStage(2, lofoten, model->adventurePageFaces());
    // The day belongs to the select stage. If it outlived the change, a later visit would open on
    // a day picked earlier.
    EXPECT_FALSE(model->workflow().shownDay().contains(lofoten.folder));
    EXPECT_FALSE(page.hidesDays());
    KELVAST_WAIT_TRUE(page.days()->isVisible());
    // Being visible is not the end of the way back: the effect that brings the days in must also
    // be taken off.
    KELVAST_WAIT_TRUE(page.days()->graphicsEffect() == nullptr);
}

TEST_F(AdventurePageTest, AnEmptyAdventureShowsTheIllustrationUntilItsFirstPhoto)
{
    const Trip bare = adventure(QStringLiteral("2026/Leer"), QStringLiteral("Leer"));
    setTrips({bare});
    AdventurePage page(model->adventurePageFaces(), bare);
    page.resize(1100, 900);
    page.show();
    ASSERT_NE(page.illustration(), nullptr);
    EXPECT_TRUE(page.illustration()->isVisible());
    EXPECT_EQ(page.illustration()->size(), QSize(72, 72));
    EXPECT_EQ(page.illustration()->illustration(), Illustration::sichern);
    EXPECT_EQ(page.titleLabel()->text(), QStringLiteral("Leer"));
    EXPECT_EQ(page.titleLabel()->font().pixelSize(), 30);

    Trip one = bare;
    one.photos.append(sidebarFile(QStringLiteral("2026/Leer/a.jpg")));
    services->library->setTrips({one});
    // The condition asks for the widget as well as its visibility: the illustration is hidden with
    // the first photo but stays part of the page. The wait allows for a change that is not
    // immediate.
    EXPECT_TRUE(waitFor([&] { return page.illustration() && !page.illustration()->isVisible(); }));
}

TEST_F(AdventurePageTest, ANarrowPagePutsTheStepperBelowTheTitle)
{
    const Trip alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {"a.jpg"});
    setTrips({alpen});
    model->setUsageMode(kelvast::UsageMode::solo);
    AdventurePage page(model->adventurePageFaces(), alpen);
    page.resize(1400, 900);
    page.show();
    KELVAST_WAIT_TRUE(page.isHeaderWide());
    // The stepper and the facts row are compared in the page's coordinates, because positions
    // relative to their own parents would not be comparable.
    const auto top = [&page](QWidget* widget) { return widget->mapTo(&page, QPoint(0, 0)).y(); };
    // The stepper beside the title block, once the layout has run.
    KELVAST_WAIT_TRUE(top(page.stepper()) < top(page.factsRow()) + page.factsRow()->height());
    // The title's position is mapped into the header, to which the stepper's x refers, so the
    // comparison says that the stepper stands to the right of the title.
    EXPECT_GT(page.stepper()->x(), page.titleLabel()->mapTo(page.header(), QPoint(0, 0)).x());

    page.resize(560, 900);
    KELVAST_WAIT_TRUE(!page.isHeaderWide());
    // The form changes before the layout has moved the widgets, so the positions get a wait of
    // their own after isHeaderWide.
    KELVAST_WAIT_TRUE(top(page.stepper()) > top(page.factsRow()));
    EXPECT_LE(page.header()->maximumWidth(), 1440);

    page.resize(1400, 900);
    KELVAST_WAIT_TRUE(page.isHeaderWide());
}

// The header's form follows its width; its narrowest width must not follow
// the form. A wide form as narrow as its threshold held a page squeezed by
// the inspector at exactly that width and flipped it without end.
TEST_F(AdventurePageTest, TheHeaderAsksForTheSameNarrowestWidthInBothForms)
{
    // The two modes have different numbers of steps and so steppers of different widths; the rule
    // has to hold for a short one as for a long one.
    for (const kelvast::UsageMode mode : {kelvast::UsageMode::backupOnly, kelvast::UsageMode::solo}) {
        SCOPED_TRACE(kelvast::toString(mode).toStdString());
        // A title long enough that the narrow form shows at 560 px.
        const Trip alpen = adventure(QStringLiteral("2026/Island"), QStringLiteral("Island Ringstraße und Westfjorde"),
                                     {"a.jpg", "b.jpg"}, {"c.mov"});
        setTrips({alpen});
        model->setUsageMode(mode);
        AdventurePage page(model->adventurePageFaces(), alpen);
        page.resize(1400, 900);
        page.show();
        KELVAST_WAIT_TRUE(page.isHeaderWide());
        // The width is measured and not written as a number, since it depends on fonts, title and
        // mode. The test needs it to be equal before, during and after the narrow form.
        const int wide = page.header()->minimumSizeHint().width();
        page.resize(560, 900);
        KELVAST_WAIT_TRUE(!page.isHeaderWide());
        EXPECT_EQ(page.header()->minimumSizeHint().width(), wide);
        page.resize(1400, 900);
        KELVAST_WAIT_TRUE(page.isHeaderWide());
        EXPECT_EQ(page.header()->minimumSizeHint().width(), wide);
    }
}

TEST_F(AdventurePageTest, TheShortcutsKeepTheStageNumbersAndAStageSetElsewhereShowsAtOnce)
{
    using kelvast::WorkflowStage;
    const QList<std::optional<QString>> help =
        AdventurePage::stageShortcuts({WorkflowStage::secure, WorkflowStage::publish});
    ASSERT_EQ(help.size(), 3);
    EXPECT_EQ(help[0], QKeySequence(QStringLiteral("Ctrl+1")).toString(QKeySequence::NativeText));
    // The key follows the stage's place among all four stages, not its place in the given list:
    // publish is second here and keeps Ctrl+4. A stage thus has the same key in each profile.
    EXPECT_EQ(help[1], QKeySequence(QStringLiteral("Ctrl+4")).toString(QKeySequence::NativeText));
    EXPECT_EQ(help[2], std::nullopt) << "the summit has none";

    const Trip alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {"a.jpg"});
    setTrips({alpen});
    model->setUsageMode(kelvast::UsageMode::solo);
    // The page in a window with the main menu, whose "Weg" items own the keys.
    QMainWindow window;
    KelvastCommands commands(model.get(), &window, nullptr, nullptr, nullptr);
    // The window takes ownership of the page with setCentralWidget, so the page is made with new
    // and not on the stack, where it would be destroyed twice.
    auto* shown = new AdventurePage(model->adventurePageFaces(), alpen);
    AdventurePage& page = *shown;
    window.setCentralWidget(shown);
    window.resize(1100, 900);
    window.show();
    // The shortcut itself names no adventure, so the selection has to say which one it is meant
    // for.
    model->windowState().setCurrentSelection(SidebarSelection::trip(alpen.folder));
    EXPECT_TRUE(page.stepper()->helpText(1).endsWith(
        QStringLiteral(" (") + QKeySequence(QStringLiteral("Ctrl+2")).toString(QKeySequence::NativeText) + ")"));
    // Another part of the program chooses the hand-off for the adventure.
    model->workflow().setShownStage({{alpen.folder, WorkflowStage::handoff}});
    // The stage was written straight to the workflow, past AdventurePage::showStage, and the page
    // has to follow that store by its own means.
    EXPECT_NE(page.handoffStage(), nullptr);
    EXPECT_EQ(page.stepper()->selected(), 2);
    // Ctrl+4 is the post stage.
    QApplication::setActiveWindow(&window);
    // Qt delivers shortcuts to the active window, so without this wait the key press below could
    // arrive too early and do nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The key goes to the page but is taken by the menu action of the surrounding window, which is
    // why the test needs the window and the commands.
    QTest::keyClick(&page, Qt::Key_4, Qt::ControlModifier);
    KELVAST_WAIT_TRUE(page.publishStage() != nullptr);
    EXPECT_EQ(model->workflow().shownStage().value(alpen.folder), WorkflowStage::publish);
}

TEST_F(AdventurePageTest, EveryStepOfTheFullPageIsDrawn)
{
    const QList<QDateTime> dates{berlinTime(6, 1, 10), berlinTime(6, 2, 10), berlinTime(6, 3, 9)};
    const Trip lofoten = withFacts(6, 1, dates);
    setTrips({lofoten});
    model->setUsageMode(kelvast::UsageMode::solo);
    model->brands().useLibrary(library());
    AdventurePage page(model->adventurePageFaces(), lofoten);
    page.resize(1200, 1400);
    page.show();
    ASSERT_NE(page.knowledge(), nullptr);
    EXPECT_TRUE(page.knowledge()->ideasButton()->isVisible());
    const qsizetype steps = shownStages(*model).size() + 1;
    // These names appear in the file names of the pictures only. Their order has to match the
    // steps of the solo mode, with the summit last.
    const QStringList names{"Sichern", "Auswaehlen", "Uebergeben", "Posten", "Gipfel"};
    for (int step = 0; step < steps; ++step) {
        AdventurePage::showStage(step, lofoten, model->adventurePageFaces());
        EXPECT_EQ(page.shownIndex(), step);
        // Two animations can run here: the change between steps, and the arrival of the step
        // section when the page is first shown. The picture waits for both.
        KELVAST_WAIT_TRUE(!page.isStepChanging());
        KELVAST_WAIT_TRUE(page.stepSection()->graphicsEffect() == nullptr);
        saveGrab(page, QStringLiteral("AdventurePageStep%1%2.png").arg(step).arg(names.value(step)));
    }
}

// ---- the knowledge section ----------------------------------------------------------

class AdventureKnowledgeTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        // The folder is made before the brand service is pointed to it, so notes and drafts have a
        // place to be written.
        QDir().mkpath(library());
        alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {"a.jpg"});
        setTrips({alpen});
        model->setUsageMode(kelvast::UsageMode::solo);
        model->brands().useLibrary(library());
    }
    QString library() const { return tempPath(QStringLiteral("Bibliothek")); }
    // The section has no parent, so the returned pointer is its sole owner, and a test can end its
    // life with reset(). The display time of messages is a parameter so that a test need not sit
    // through the usual one.
    std::unique_ptr<AdventureKnowledgeSection> shown(int messageMs = AdventureKnowledgeSection::messageMs)
    {
        auto section = std::make_unique<AdventureKnowledgeSection>(model->adventureFaces(), alpen, nullptr, messageMs);
        section->resize(900, 400);
        section->show();
        return section;
    }
    // The ASSERT macros return from the function they stand in, so the helper has to return void.
    // A failure ends this helper and marks the test as failed, but the calling test runs on.
    void makeBrand(const QString& name)
    {
        QFuture<std::optional<kelvast::tasks::BrandProfile>> made = model->brands().createBrand(name);
        ASSERT_EQ(futureError(made), std::nullopt);
        ASSERT_TRUE(made.result());
    }
    kelvast::Trip alpen;
};

TEST_F(AdventureKnowledgeTest, WithoutANoteTheHintOffersWritingWhichStartsWithTheSkeleton)
{
    // The size is counted in UTF-8 bytes, where an umlaut takes two. Together with the number of
    // lines it catches small changes to the text, which matter because an untouched skeleton is
    // saved as a real note.
    EXPECT_EQ(AdventureKnowledgeSection::skeleton().toUtf8().size(), 78);
    EXPECT_EQ(AdventureKnowledgeSection::skeleton().split(QLatin1Char('\n')).size(), 8);
    auto section = shown();
    EXPECT_TRUE(section->emptyRow()->isVisible());
    EXPECT_FALSE(section->summaryLabel()->isVisible());
    EXPECT_FALSE(section->readToggle()->isVisible()) << "no \"Lesen\" without a summary";
    EXPECT_EQ(section->editor(), nullptr);
    EXPECT_EQ(section->writeButton()->text(), QStringLiteral("Schreiben"));

    QTest::mouseClick(section->writeButton(), Qt::LeftButton);
    ASSERT_NE(section->editor(), nullptr);
    KELVAST_WAIT_TRUE(section->editor()->isEditing());
    // The section counts as being written in although nothing is stored yet. The skeleton is an
    // offer in the editor and becomes a note only with "done".
    EXPECT_TRUE(section->isWriting());
    EXPECT_EQ(section->editor()->editor()->toPlainText(), AdventureKnowledgeSection::skeleton());
    EXPECT_FALSE(section->emptyRow()->isVisible());
    EXPECT_GE(section->editor()->editor()->minimumHeight(), 160);
}

// The hint's form follows the width the section is given; on one line it
// held the section at its sentence's width, so a page narrowed after it
// came (by the inspector) stayed that wide and scrolled sideways.
TEST_F(AdventureKnowledgeTest, TheHintWrapsWhenThePageNarrowsAfterItShowedOnOneLine)
{
    // The fonts are registered before the widgets are made, since whether the hint fits on one
    // line depends on the width of its letters.
    registerTestFonts();
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    // Without margins the section is exactly as wide as the page, which the waits for 900 and 420
    // below rely on.
    column->setContentsMargins(0, 0, 0, 0);
    auto* section = new AdventureKnowledgeSection(model->adventureFaces(), alpen, &page);
    column->addWidget(section);
    page.resize(900, 400);
    page.show();
    QLabel* hint = section->emptyRow()->findChild<QLabel*>(QStringLiteral("knowledgeHint"));
    ASSERT_NE(hint, nullptr);
    KELVAST_WAIT_TRUE(section->width() == 900 && hint->isVisible());
    // On one line beside "Schreiben" in the note's 720 px.
    ASSERT_LT(hint->fontMetrics().horizontalAdvance(hint->text()) + section->writeButton()->sizeHint().width() + 14,
              720);
    EXPECT_FALSE(hint->wordWrap());
    // Even on one line the hint must not claim its full width as a minimum. If it did, the layout
    // would keep the page from shrinking to 420, and the hint would never learn that it should
    // wrap.
    EXPECT_LT(page.minimumSizeHint().width(), 420);

    page.resize(420, 400);
    KELVAST_WAIT_TRUE(section->width() == 420 && hint->wordWrap());
    EXPECT_LE(hint->geometry().right(), section->emptyRow()->width());
    EXPECT_LE(section->emptyRow()->width(), 420);

    // Widening again shows that the form follows the width in both directions and does not stay
    // wrapped once it has been.
    page.resize(900, 400);
    KELVAST_WAIT_TRUE(section->width() == 900 && !hint->wordWrap());
}

TEST_F(AdventureKnowledgeTest, HeadingsAndLoneDashesCountAsEmptyAndWritingOpensTheStoredText)
{
    const QString bare = QStringLiteral("## Orte\n-\n\n## Geschichten\n\n## Menschen\n-");
    model->brands().setAdventureNote(bare, alpen.folder);
    auto section = shown();
    EXPECT_FALSE(section->hasSummary());
    EXPECT_TRUE(section->emptyRow()->isVisible());
    EXPECT_FALSE(section->readToggle()->isVisible());
    QTest::mouseClick(section->writeButton(), Qt::LeftButton);
    ASSERT_NE(section->editor(), nullptr);
    KELVAST_WAIT_TRUE(section->editor()->isEditing());
    // The note counts as empty for the summary but is not empty as text. The editor has to open
    // what is stored; putting the skeleton in its place would overwrite the user's own headings.
    EXPECT_EQ(section->editor()->editor()->toPlainText(), bare);
}

TEST_F(AdventureKnowledgeTest, TheUntouchedSkeletonSavedReadsAsItsQuestion)
{
    auto section = shown();
    QTest::mouseClick(section->writeButton(), Qt::LeftButton);
    ASSERT_NE(section->editor(), nullptr);
    KELVAST_WAIT_TRUE(section->editor()->isEditing());
    QTest::mouseClick(section->editor()->doneButton(), Qt::LeftButton);
    EXPECT_EQ(model->brands().adventureNote(alpen.folder), AdventureKnowledgeSection::skeleton());
    // Done writing: the editor goes and the summary line shows.
    KELVAST_WAIT_TRUE(section->editor() == nullptr);
    EXPECT_FALSE(section->isWriting());
    EXPECT_TRUE(section->summaryLabel()->isVisible());
    // The summary is the first line with content. In the skeleton, the heading, the lone dash and
    // the blank line are passed over, so its question is what remains.
    EXPECT_EQ(section->summaryLabel()->text(), QStringLiteral("Was ist passiert, was bleibt hängen?"));
    EXPECT_TRUE(section->readToggle()->isVisible());
    EXPECT_EQ(section->readToggle()->text(), QStringLiteral("Lesen"));
    saveGrab(section.get(), QStringLiteral("AdventureKnowledgeSummary"), QSize(900, 200));

    // "Lesen" opens the whole note to read; "Zuklappen" closes it.
    QTest::mouseClick(section->readToggle(), Qt::LeftButton);
    EXPECT_TRUE(section->isOpen());
    ASSERT_NE(section->editor(), nullptr);
    // Opening with the toggle shows the note for reading, in contrast to the write button, which
    // leads straight into editing.
    EXPECT_FALSE(section->editor()->isEditing());
    EXPECT_EQ(section->readToggle()->text(), QStringLiteral("Zuklappen"));
    QTest::mouseClick(section->readToggle(), Qt::LeftButton);
    EXPECT_FALSE(section->isOpen());
    // Closed is a state that changes at once, while the editor leaves later, hence the wait.
    KELVAST_WAIT_TRUE(section->editor() == nullptr);
}

TEST_F(AdventureKnowledgeTest, EmptyingTheOpenNoteRemovesZuklappenButKeepsTheEditor)
{
    model->brands().setAdventureNote(QStringLiteral("Hütte am Grat, Sturm in der Nacht."), alpen.folder);
    auto section = shown();
    ASSERT_TRUE(section->readToggle()->isVisible());
    section->setOpen(true);
    EXPECT_EQ(section->readToggle()->text(), QStringLiteral("Zuklappen"));
    model->brands().setAdventureNote(QString(), alpen.folder);
    EXPECT_FALSE(section->readToggle()->isVisible());
    // The stored note is now empty, which takes away the toggle. Removing the editor as well would
    // pull the text field from under someone who has just deleted the content and wants to go on
    // typing.
    EXPECT_NE(section->editor(), nullptr) << "the editor stays until the section is left";
    EXPECT_TRUE(section->editor()->isVisible());
}

TEST_F(AdventureKnowledgeTest, TheIdeasMenuListsTheActiveBrandsAndShowsOnlyWithAssignments)
{
    auto section = shown();
    ASSERT_TRUE(section->ideasButton()->isVisible());
    EXPECT_EQ(section->ideasButton()->text(), QStringLiteral("Ideen für dieses Abenteuer"));
    EXPECT_EQ(section->ideasButton()->toolTip(),
              QStringLiteral("Reel, Karussell, Story und Stock-Auswahl aus den Sternen, als Entwürfe im Eingang"));
    EXPECT_EQ(section->ideasButton()->popupMode(), QToolButton::InstantPopup);
    section->fillIdeasMenu();
    // With no brand there is nothing to choose between, so the menu has one plain entry instead of
    // the list with "Ohne Marke".
    EXPECT_EQ(menuLines(section->ideasMenu()), QStringList{QStringLiteral("Ideen für dieses Abenteuer")});

    makeBrand(QStringLiteral("Nordlicht"));
    makeBrand(QStringLiteral("Bergluft"));
    // Built afresh when it opens.
    emit section->ideasMenu()->aboutToShow();
    // The brands appear in the order in which they were made, not by the alphabet. The signal is
    // emitted by hand because it is what opening the menu sends, and popping it up for real is not
    // needed.
    EXPECT_EQ(menuLines(section->ideasMenu()), (QStringList{"Für Nordlicht", "Für Bergluft", "—", "Ohne Marke"}));

    // A profile without assignments: no menu, the read toggle stays.
    model->brands().setAdventureNote(QStringLiteral("Hütte am Grat."), alpen.folder);
    model->setUsageMode(kelvast::UsageMode::backupOnly);
    EXPECT_FALSE(section->ideasButton()->isVisible());
    // A note was set just before, so the toggle has something to open. It depends on the note and
    // not on the mode, unlike the ideas button.
    EXPECT_TRUE(section->readToggle()->isVisible());
    model->setUsageMode(kelvast::UsageMode::solo);
    EXPECT_TRUE(section->ideasButton()->isVisible());

    // Work for clients names its work a project; back to the adventure.
    const struct {
        kelvast::UsageMode mode;
        const char* title;
    } modes[]{{kelvast::UsageMode::soloClients, "Ideen für dieses Projekt"},
              {kelvast::UsageMode::teamClients, "Ideen für dieses Projekt"},
              {kelvast::UsageMode::team, "Ideen für dieses Abenteuer"}};
    // The modes follow one another on the same section, so this also shows that the title changes
    // back from project to adventure in the last round.
    for (const auto& each : modes) {
        model->setUsageMode(each.mode);
        EXPECT_TRUE(section->ideasButton()->isVisible());
        EXPECT_EQ(section->ideasButton()->text(), QString::fromUtf8(each.title));
    }
}

TEST_F(AdventureKnowledgeTest, OneDraftGivesTheToastAndNoMessageLineAndNothingRatedSaysWhy)
{
    auto section = shown();
    // Nothing rated yet: the service's reason shows, no toast.
    section->fillIdeasMenu();
    // Without brands the menu has a single entry, so the last one asks for ideas without a brand.
    section->ideasMenu()->actions().last()->trigger();
    KELVAST_WAIT_TRUE(model->brands().message().has_value());
    EXPECT_EQ(*model->brands().message(),
              QStringLiteral("In „Alpen“ ist noch nichts ab 4 Sternen bewertet. Bewerte erst, dann gibt es Ideen."));
    KELVAST_WAIT_TRUE(section->messageLabel()->isVisible());
    EXPECT_EQ(section->messageLabel()->text(), *model->brands().message());
    EXPECT_FALSE(model->windowState().toast());

    // Five stars lie above the limit of 4 named in the message, so the only photo of the adventure
    // now qualifies and the next request yields a draft.
    model->ratings().setOwn({{QStringLiteral("2026/Alpen/a.jpg"), 5}});
    section->requestIdeas(std::nullopt);
    KELVAST_WAIT_TRUE(model->windowState().toast().has_value());
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("Ein Entwurf im Eingang"));
    EXPECT_EQ(model->windowState().toast()->symbol, QStringLiteral("tray"));
    EXPECT_FALSE(model->windowState().toast()->canUndo);
    // Success is reported by the toast alone. The message line is kept for reasons why nothing
    // came of the request.
    EXPECT_FALSE(model->brands().message().has_value()) << "the service's success report is not shown";
    EXPECT_FALSE(section->messageLabel()->isVisible());
    EXPECT_EQ(model->brands().drafts().size(), 1);
    EXPECT_EQ(AdventureKnowledgeSection::draftsToast(3), QStringLiteral("3 Entwürfe im Eingang"));
}

TEST_F(AdventureKnowledgeTest, ANewerMessageGetsItsOwnTimeAndLeavingClearsAnUnchangedOne)
{
    // The time is short enough for a quick test and long enough to tell the two timers apart: the
    // first message has at most 300 ms left when the second one arrives.
    constexpr int duration = 600;
    auto section = shown(duration);
    model->brands().setMessage(QStringLiteral("Erst eine Bibliothek wählen, Entwürfe gehören zu ihr."));
    EXPECT_TRUE(section->messageLabel()->isVisible());
    // Half the first message's time has gone: a newer one replaces it.
    KELVAST_WAIT_TRUE(section->messageRemainingMs() >= 0 && section->messageRemainingMs() <= duration / 2);
    QElapsedTimer since;
    since.start();
    model->brands().setMessage(QStringLiteral("Zweite Nachricht"));
    EXPECT_EQ(section->timedMessage(), QStringLiteral("Zweite Nachricht"));
    KELVAST_WAIT_TRUE(!model->brands().message().has_value());
    // With a full time of its own the second message lasts about 600 ms; 540 leaves room for timer
    // tolerance. Had the older timer gone on, the message would have been cleared after at most
    // 300 ms.
    EXPECT_GE(since.elapsed(), duration * 9 / 10) << "not cleared by the older message's time";
    EXPECT_FALSE(section->messageLabel()->isVisible());

    // Leaving the screen clears an unchanged message at once.
    model->brands().setMessage(QStringLiteral("Dritte Nachricht"));
    section->hide();
    EXPECT_FALSE(model->brands().message().has_value());
    // A message set while the section is away stays until it shows again.
    model->brands().setMessage(QStringLiteral("Vierte Nachricht"));
    // A value of -1 means that no time is running. The time of a message begins when the section
    // is shown, so one set while it is hidden is not lost unseen.
    EXPECT_EQ(section->messageRemainingMs(), -1);
    section->show();
    EXPECT_GE(section->messageRemainingMs(), 0);
    // Leaving the page takes the section along, and with it the message.
    section.reset();
    // Destroying the section counts as leaving it, so the message goes although hide() was not
    // called. The service outlives the section and would otherwise keep the message for the next
    // page.
    EXPECT_FALSE(model->brands().message().has_value());
}

} // namespace quorvel::testing
