// The sections of an adventure's page: the facts row, the summit station,
// the staggered arrival of sections, the arrange menu of an adventure (over
// a real library store whose arrangement is written to "arrangement.json"
// in a temporary folder) and the page that shows them.

#include "Quorvel/AdventurePage/SummitStation.h"
#include "Quorvel/AdventurePage/TripArrangeMenu.h"
#include "Quorvel/AdventurePage/TripFactsRow.h"
#include "Quorvel/Brand/Appear.h"
#include "Quorvel/Brand/Motion.h"
#include "Quorvel/Brand/NumberRoll.h"
#include "Quorvel/Components/AdventureStepper.h"
#include "Quorvel/Components/MarkdownBlocksView.h"
#include "Quorvel/Components/MarkdownPageView.h"
#include "Quorvel/KelvastApp/PendingPages.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/Sidebar/Sidebar.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/UsageMode.h"
#include "platform/FileReveal.h"
#include "workflow/WorkflowStage.h"

#include <QAccessible>
#include <QTimeZone>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QUndoStack>

#include <algorithm>
#include "testsupport/TestPaths.h"

namespace quorvel::testing {

namespace detail_adventurepagetest {

using kelvast::Trip;

// Builds a moment in 2025 at a full hour on the Berlin clock. The facts test hands a calendar of
// the same zone to TripFactsRow::facts, so both sides agree on where one day ends: berlinTime(10,
// 3, 9) and berlinTime(10, 4, 18) fall on two calendar days whatever zone the machine runs in.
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
    // Photos stand before videos here, so the index into dates, cameras and devices counts through
    // the photos first. withFacts(2, 1, {d0, d1}) dates p0.jpg and p1.jpg and leaves v0.mp4
    // without an entry.
    const QList<kelvast::LibraryFile> files = trip.photos + trip.videos;
    // The longest of the three lists decides how many files get an entry in trip.facts; the lists
    // may differ in length, and a shorter one leaves its field unset for the later files. With no
    // lists at all the result is 0 and trip.facts gains nothing. The second loop condition stops a
    // list that is longer than the files.
    const qsizetype described = std::max({dates.size(), cameras.size(), devices.size()});
    for (qsizetype i = 0; i < described && i < files.size(); ++i) {
        kelvast::MediaFacts facts;
        if (i < dates.size())
            facts.captured = dates[i];
        // An empty name leaves the camera unset instead of storing an empty string. That lets a
        // case skip a file in the middle: {"ILCE-7M4", "", "ILCE-7M4"} gives the second photo an
        // entry without a camera.
        if (i < cameras.size() && !cameras[i].isEmpty())
            facts.camera = cameras[i];
        if (i < devices.size())
            facts.device = devices[i];
        trip.facts.insert(files[i].path, facts);
    }
    return trip;
}

// Keeps the order of the facts, so comparing the result with a list checks the order of the row as
// well as which items it has.
QStringList symbols(const QList<TripFact>& facts)
{
    QStringList names;
    for (const TripFact& fact : facts)
        names << fact.symbol;
    return names;
}

// Finds the first fact with the symbol. A missing one comes back as nullopt, which compares
// unequal to an expected fact, so the check in the table test fails with a message and nothing is
// dereferenced.
std::optional<TripFact> fact(const QList<TripFact>& facts, const QString& symbol)
{
    for (const TripFact& f : facts)
        if (f.symbol == symbol)
            return f;
    return std::nullopt;
}

// Compares the whole text of each entry and looks at this menu level alone, so an entry of a
// submenu is reached by passing that submenu. A null menu gives nullptr, just as an unknown title
// does.
QAction* action(const QMenu* menu, const QString& title)
{
    if (menu)
        for (QAction* found : menu->actions())
            if (found->text() == title)
                return found;
    return nullptr;
}

// Saves a picture of the widget for people to look at. Neither the folder's creation nor the
// saving is checked, so a picture that cannot be written does not change the outcome of a test.
void saveGrab(QWidget& widget, const QString& name)
{
    QDir().mkpath(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT));
    // The slash is joined to the macro by literal concatenation, which compiles only while
    // QUORVEL_TEST_OUTPUT expands to a string literal.
    widget.grab().save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/") + name);
}

} // namespace detail_adventurepagetest

using namespace detail_adventurepagetest;

// ---- facts row ----------------------------------------------------------------

TEST(TripFactsRowTest, ItemsFollowTheAdventuresFacts)
{
    const kelvast::Calendar berlin = *kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
    const struct {
        const char* what;
        Trip trip;
        // The complete list of symbols in row order; an extra, missing or swapped item fails the
        // case.
        QStringList symbols;
        // The facts compared field by field. It may name fewer than symbols does: "two days"
        // expects three symbols but spells out the calendar and the video alone.
        QList<TripFact> expected;
    } cases[] = {
        {"no dates: no period; photos only: no videos", withFacts(3, 0), {"photo"},
         {{QStringLiteral("photo"), QStringLiteral("3"), QStringLiteral("3 Fotos"), 3}}},
        {"two days",
         withFacts(2, 1, {berlinTime(10, 3, 9), berlinTime(10, 4, 18)}),
         {"calendar", "photo", "video"},
         {{QStringLiteral("calendar"), QStringLiteral("3.–4. Okt. 2025 · 2 Tage"),
           QStringLiteral("Zeitraum und Tage mit Aufnahmen"), std::nullopt},
          {QStringLiteral("video"), QStringLiteral("1"), QStringLiteral("1 Video"), 1}}},
        {"one photo", withFacts(1, 0), {"photo"},
         {{QStringLiteral("photo"), QStringLiteral("1"), QStringLiteral("1 Foto"), 1}}},
        {"1234 photos and 2 videos", withFacts(1234, 2), {"photo", "video"},
         {{QStringLiteral("photo"), QStringLiteral("1.234"), QStringLiteral("1.234 Fotos"), 1234},
          {QStringLiteral("video"), QStringLiteral("2"), QStringLiteral("2 Videos"), 2}}},
        {"one device name among files without camera or device",
         withFacts(3, 0, {}, {QStringLiteral("ILCE-7M4"), QString(), QStringLiteral("ILCE-7M4")}), {"photo", "camera"},
         {{QStringLiteral("camera"), QStringLiteral("1 Gerät"), QString(), 1}}},
        {"a camera and a maker's label are two devices",
         withFacts(2, 0, {}, {QStringLiteral("ILCE-7M4")}, {kelvast::Device::sony, kelvast::Device::dji}),
         {"photo", "camera"},
         {{QStringLiteral("camera"), QStringLiteral("2 Geräte"), QString(), 2}}},
        {"an empty adventure", withFacts(0, 0), {}, {}},
    };
    for (const auto& c : cases) {
        const QList<TripFact> facts = TripFactsRow::facts(c.trip, berlin);
        // Checked before the single facts, so a wrong set of items shows up as such and not just
        // as one fact that was not found.
        EXPECT_EQ(symbols(facts), c.symbols) << c.what;
        for (const TripFact& expected : c.expected)
            EXPECT_EQ(fact(facts, expected.symbol), expected) << c.what << " " << expected.symbol.toStdString();
    }
}

TEST(TripFactsRowTest, TheRowReadsAsOneElementWithHelpPerItemAndRollsChangingCounts)
{
    installPaintedAccessibility();
    // Without capture dates there is no calendar item, so the indices used below are 0 for the
    // 1234 photos, 1 for the video and 2 for the one camera.
    Trip trip = withFacts(1234, 1, {}, {QStringLiteral("X-T5")});
    TripFactsRow row(trip);
    row.show();
    ASSERT_EQ(row.items().size(), 3);
    // The spoken text joins the item texts with commas, with counts as bare numbers grouped the
    // German way. The long form such as "1.234 Fotos" is found through helpAt.
    EXPECT_EQ(row.accessibleText(), QStringLiteral("1.234, 1, 1 Gerät"));
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&row);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("1.234, 1, 1 Gerät"));
    EXPECT_EQ(element->role(), QAccessible::StaticText);
    // No children means that a screen reader meets the row as one element and does not step
    // through the items.
    EXPECT_EQ(element->childCount(), 0);
    EXPECT_EQ(row.helpAt(row.itemRect(0).center()), QStringLiteral("1.234 Fotos"));
    EXPECT_EQ(row.helpAt(row.itemRect(1).center()), QStringLiteral("1 Video"));
    // The device count carries no help text, so an empty string is the right answer over a real
    // item too.
    EXPECT_EQ(row.helpAt(row.itemRect(2).center()), QString());
    // Items 18 apart, at their full width.
    EXPECT_DOUBLE_EQ(row.itemRect(1).left(), row.itemRect(0).right() + TripFactsRow::spacing);
    // int() drops the fraction of the right edge, so the comparison tolerates a hint that is less
    // than one pixel short of it.
    EXPECT_GE(row.sizeHint().width(), int(row.itemRect(2).right()));
    EXPECT_FALSE(row.roll(0)->isRolling());

    // A new photo rolls the photo count; the unchanged video count stays.
    trip.photos.append(sidebarFile(QStringLiteral("2025/Lofoten/neu.jpg")));
    // The same row is given the changed adventure, so its rolls still know the old numbers: 1234
    // against 1235 rolls, 1 against 1 does not. A newly built row would have nothing to compare
    // with.
    row.setTrip(trip);
    EXPECT_EQ(row.items()[0].text, QStringLiteral("1.235"));
    EXPECT_TRUE(row.roll(0)->isRolling());
    // The expected duration is asked from Motion::pick and not written as a number, so the check
    // follows the motion setting in force.
    EXPECT_EQ(row.roll(0)->animation().duration(), Motion::pick(Motion::gentle).durationMs);
    EXPECT_FALSE(row.roll(1)->isRolling());
    // Lets the digits settle first; otherwise the picture would catch the count halfway through
    // its roll.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row.roll(0)->isRolling(); }, 3000));
    saveGrab(row, QStringLiteral("TripFactsRow.png"));
}

TEST(NumberRollTest, OnlyAChangedNumberRolls)
{
    // Declared before the rolls that receive its address, so it is destroyed after them. It is
    // never shown, which also proves that a roll begins without a visible host.
    QWidget host;
    NumberRoll roll(&host);
    // The text and the number are passed separately, and the number decides: nothing before then 3
    // stays still, 3 then 3 stays still, 3 then 4 rolls.
    roll.setText(QStringLiteral("3"), 3);
    EXPECT_FALSE(roll.isRolling()) << "the first text comes at once";
    roll.setText(QStringLiteral("3"), 3);
    EXPECT_FALSE(roll.isRolling());
    roll.setText(QStringLiteral("4"), 4);
    EXPECT_TRUE(roll.isRolling());
    NumberRoll period(&host);
    period.setText(QStringLiteral("3. Okt. 2025"), std::nullopt);
    // The text differs from the one before, yet without a number on either side it is simply
    // replaced, and text() has the new period at once.
    period.setText(QStringLiteral("3.–4. Okt. 2025"), std::nullopt);
    EXPECT_FALSE(period.isRolling()) << "a text without a number does not roll";
    EXPECT_EQ(period.text(), QStringLiteral("3.–4. Okt. 2025"));
}

// ---- staggered arrival ----------------------------------------------------------

TEST(ArriveTest, SectionsComeInInOrderOnceAndLeaveNoEffect)
{
    // Both rounds expect the same delays and the same fade from 0. Reduce motion takes away the 8
    // pixel shift alone.
    for (const bool reduce : {false, true}) {
        ReduceMotion::setOn(reduce);
        // Built anew in each round, because a section comes in once and the sections of the first
        // round have already arrived.
        QWidget page;
        QList<QWidget*> sections;
        QList<Arrive*> arrivals;
        for (int order = 0; order < 3; ++order) {
            auto* section = new QWidget(&page);
            sections << section;
            arrivals << new Arrive(section, order);
        }
        // The delay is the order times 40 ms, which gives 0, 40 and 80 for the three sections.
        EXPECT_EQ(arrivals[0]->delayMs(), 0);
        EXPECT_EQ(arrivals[1]->delayMs(), 40);
        EXPECT_EQ(arrivals[2]->delayMs(), 80);
        page.show();
        for (QWidget* section : sections) {
            // Read straight after show(), before any events are processed, so the effect is still
            // in its starting state: fully transparent and, with motion, shifted by 8.
            auto* effect = qobject_cast<FadeShiftEffect*>(section->graphicsEffect());
            ASSERT_NE(effect, nullptr) << reduce;
            EXPECT_DOUBLE_EQ(effect->opacity(), 0.0) << reduce;
            EXPECT_DOUBLE_EQ(effect->offset(), reduce ? 0.0 : 8.0) << reduce;
        }
        EXPECT_EQ(arrivals[0]->animation().easingCurve(), Motion::pick(Motion::gentle).curve);
        // Each starts its turn 0.04 s after the one before, also under reduce motion.
        QElapsedTimer clock;
        clock.start();
        // Three entries of -1, where -1 stands for "not started yet". The parentheses matter:
        // braces would make a list of the two numbers 3 and -1.
        QList<qint64> started(3, -1);
        // Connected before the first qWaitFor, which is what runs the event loop. Even the arrival
        // with a delay of 0 must not have started by now, or its start would be missed and the
        // check on started[0] would fail.
        for (int i = 0; i < 3; ++i)
            QObject::connect(&arrivals[i]->animation(), &QAbstractAnimation::stateChanged, &page,
                             [&started, &clock, i](QAbstractAnimation::State state) {
                                 // The second condition keeps the first start, so a later return
                                 // to Running could not overwrite the time.
                                 if (state == QAbstractAnimation::Running && started[i] < 0)
                                     started[i] = clock.elapsed();
                             });
        for (QWidget* section : sections)
            ASSERT_TRUE(QTest::qWaitFor([&] { return section->graphicsEffect() == nullptr; }, 3000)) << reduce;
        // Has to come before the comparisons: a section that never ran keeps -1 and would pass as
        // the earliest.
        ASSERT_TRUE(started[0] >= 0 && started[1] >= 0 && started[2] >= 0) << reduce;
        EXPECT_LE(started[0], started[1]) << reduce;
        EXPECT_LE(started[1], started[2]) << reduce;
        // The clock was started after page.show(), so a delay that began with show() can read a
        // little under 80 ms; 70 leaves room for that and still lies well above the 40 of the
        // section before.
        EXPECT_GE(started[2], 70) << "not before its 0.08 s" << reduce;
        for (Arrive* arrival : arrivals)
            EXPECT_TRUE(arrival->hasAppeared());
        // Hiding and showing again is what a second visit looks like to the section; an arrival
        // that reacted to each show would attach a new effect here.
        page.hide();
        page.show();
        for (QWidget* section : sections)
            EXPECT_EQ(section->graphicsEffect(), nullptr) << "no second entrance";
    }
    // The setting is global and outlives this test, so it is switched off again for those that run
    // afterwards in the same process.
    ReduceMotion::setOn(false);
}

// ---- summit station, arrange menu and page over a real library store --------------

class AdventurePageTest : public SidebarModelTest {
protected:
    // The base class comes first, as the tests work with the model and services it provides. Then
    // the folder opener is replaced by one that records the folder and reports success, so no file
    // manager window opens during a run.
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        kelvast::platform::FileReveal::setFolderOpener([this](const QUrl& folder) {
            opened.append(folder);
            return true;
        });
    }
    // The opener captures this but is held statically, so it is taken away while the fixture still
    // exists. Left in place, a later call would write into a destroyed object.
    void TearDown() override
    {
        kelvast::platform::FileReveal::setFolderOpener({});
        SidebarModelTest::TearDown();
    }
    /// An assignment of the adventure at `folder` with a status and material.
    static AssignmentEntry assignment(const QString& folder, kelvast::tasks::AssignmentStatus status,
                                      const QList<kelvast::RelativePath>& material)
    {
        AssignmentEntry entry;
        // A fresh id for each entry keeps two assignments apart that share title, folder and
        // status, as the two posted ones of the summit station test do.
        entry.assignment.id = QUuid::createUuid();
        entry.assignment.title = QStringLiteral("Auftrag");
        entry.assignment.adventureID = folder;
        entry.assignment.status = status;
        entry.assignment.material = material;
        return entry;
    }
    // The library's folder on disk; the expected paths of the arrange menu and the notes file both
    // start from it.
    QString library() const { return tempPath(QStringLiteral("Bibliothek")); }
    // Folders handed to the opener, in the order of the calls.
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
    // The word for "posted" belongs to the usage mode, so it is taken from the profile and the
    // expected lines follow it when the wording changes.
    const QString posted = kelvast::profile(kelvast::UsageMode::solo).words.posted.toLower();

    // Without the assignments area: safe, everything twice, no thumbnails.
    model->setUsageMode(kelvast::UsageMode::backupOnly);
    // The assignment is posted and has material, so it is the usage mode alone that keeps it out
    // of the title, the line and the thumbnails.
    services->assignments->setEntries({assignment(alpen.folder, AssignmentStatus::posted, {path(0)})});
    // One station lives through the whole test. Each later change of mode or entries has to reach
    // it through the model, and the labels are read right away, with no events processed in
    // between.
    SummitStation station(model.get(), alpen);
    station.show();
    EXPECT_EQ(station.titleLabel()->text(), QStringLiteral("Alpen ist sicher."));
    EXPECT_EQ(station.titleLabel()->accessibleDescription(), QStringLiteral("Überschrift"));
    EXPECT_EQ(station.lineLabel()->text(), QStringLiteral("10 Fotos · 1 Video · alles mindestens zweimal"));
    EXPECT_TRUE(station.shownItems().isEmpty());
    EXPECT_TRUE(station.thumbnails()->isHidden());

    // With assignments, none posted.
    model->setUsageMode(kelvast::UsageMode::solo);
    // readyToPost is not posted: the title already speaks of assignments being done, but the count
    // stays at 0 and the material is not shown.
    services->assignments->setEntries({assignment(alpen.folder, AssignmentStatus::readyToPost, {path(0)})});
    EXPECT_EQ(station.titleLabel()->text(), QStringLiteral("Alpen ist fertig."));
    EXPECT_EQ(station.lineLabel()->text(), QStringLiteral("10 Fotos · 1 Video · 0 Aufträge ") + posted);
    EXPECT_TRUE(station.thumbnails()->isHidden());

    // One posted: its material, in order.
    services->assignments->setEntries({assignment(alpen.folder, AssignmentStatus::posted, {path(3), path(1)}),
                                       assignment(QStringLiteral("2026/Anderswo"), AssignmentStatus::posted, {path(2)})});
    // The posted assignment of the other folder does not count, which leaves one, and one is
    // written as the word "ein" and not as a digit.
    EXPECT_EQ(station.lineLabel()->text(), QStringLiteral("10 Fotos · 1 Video · ein Auftrag ") + posted);
    ASSERT_EQ(station.shownItems().size(), 2);
    // The material keeps the order of the assignment, p3 before p1, not the order of the photos in
    // the adventure.
    EXPECT_EQ(station.shownItems()[0].id(), path(3).string());
    EXPECT_FALSE(station.thumbnails()->isHidden());

    // Ten material files (one twice) over two posted assignments: the first eight.
    QList<kelvast::RelativePath> first{path(0), path(1), path(2), path(3), path(4)};
    // path(4) is in both lists, so there are ten entries for nine files. The first eight are p0,
    // p1, p2, p3, p4, p4, p5, p6; p7 and p8 fall off the end. Dropping the duplicate would bring
    // p7 in and fail the comparison.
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
    // findChildren also searches below the direct children, so the count of 8 holds only while a
    // thumbnail has no child widgets of its own.
    EXPECT_EQ(station.thumbnails()->findChildren<QWidget*>().size(), 8);
    for (QWidget* thumbnail : station.thumbnails()->findChildren<QWidget*>())
        EXPECT_EQ(thumbnail->size(), QSize(96, 72));
    // The static function returns all ten entries; the cut to eight happens in the station.
    EXPECT_EQ(SummitStation::shownMaterial(*model, alpen).size(), 10);
    saveGrab(station, QStringLiteral("SummitStation.png"));
}

TEST_F(AdventurePageTest, TheArrangeMenuSetsTheKindMergesAndReveals)
{
    const Trip alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {"a.jpg"});
    const Trip year = adventure(QStringLiteral("2025"), QStringLiteral("2025"), {"b.jpg"});
    setTrips({alpen, year});
    // Ticks show the state at the time the menu is built, so each check after a change builds a
    // new menu and does not reuse the old one.
    const auto menuFor = [&](const Trip& trip) {
        auto menu = std::make_unique<QMenu>();
        TripArrangeMenu::addEntries(*menu, model.get(), trip);
        return menu;
    };

    std::unique_ptr<QMenu> menu = menuFor(alpen);
    EXPECT_EQ(menuLines(menu.get()),
              (QStringList{"Art", "—", "Mit Abenteuer zusammenführen …", "Im Dateimanager zeigen"}));
    EXPECT_EQ(menuLines(submenu(menu.get(), "Art")), (QStringList{"✓ Abenteuer", "Shooting", "Sonstige"}));

    // Another kind is stored as the adventure's override; its own kind removes it.
    action(submenu(menu.get(), "Art"), "Shooting")->trigger();
    EXPECT_EQ(stored().kinds.value(alpen.folder), kelvast::TripKind::shoot);
    menu = menuFor(alpen);
    EXPECT_EQ(menuLines(submenu(menu.get(), "Art")), (QStringList{"Abenteuer", "✓ Shooting", "Sonstige"}));
    action(submenu(menu.get(), "Art"), "Abenteuer")->trigger();
    EXPECT_FALSE(stored().kinds.contains(alpen.folder));
    // The override must be gone in the model's own arrangement as well as in what stored()
    // returns, or the two would disagree about the kind.
    EXPECT_FALSE(model->library().arrangement().kinds.contains(alpen.folder));
    menu = menuFor(alpen);
    EXPECT_EQ(menuLines(submenu(menu.get(), "Art")), (QStringList{"✓ Abenteuer", "Shooting", "Sonstige"}));

    // Merging asks the window for the merge of this adventure.
    action(menu.get(), "Mit Abenteuer zusammenführen …")->trigger();
    // Triggering the entry merges nothing yet; it just records the adventure as the source.
    ASSERT_TRUE(model->mergeSource());
    EXPECT_EQ(model->mergeSource()->folder, alpen.folder);

    // A bare year folder offers no merge.
    EXPECT_EQ(menuLines(menuFor(year).get()), (QStringList{"Art", "—", "Im Dateimanager zeigen"}));

    // The folder goes to the file manager (without one, its folder is opened).
    EXPECT_EQ(TripArrangeMenu::folderOnDisk(*model, alpen), library() + QStringLiteral("/2026/Alpen"));
    action(menu.get(), "Im Dateimanager zeigen")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 3000));
    // The folder opened is the one that contains the adventure, 2026, and comparing the whole list
    // also proves that there was exactly one call.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(library() + QStringLiteral("/2026"))});

    // Without a library folder nothing happens.
    opened.clear();
    services->library->setFolder(std::nullopt);
    EXPECT_EQ(TripArrangeMenu::folderOnDisk(*model, alpen), std::nullopt);
    // The temporary menu lives until the end of this statement, so it still exists while its
    // action runs.
    action(menuFor(alpen).get(), "Im Dateimanager zeigen")->trigger();
    // The call in the earlier step is waited for and may come late, so an empty list right after
    // the trigger would prove little; this pause gives a late call time to arrive.
    QTest::qWait(50);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(AdventurePageTest, TheSidebarMenuOfAnAdventureHoldsTheArrangeEntriesAfterItsGroup)
{
    setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {"a.jpg"})});
    // Declared before the root view that gets its address, so it outlives the view.
    QUndoStack undo;
    RootView root(model.get(), &undo);
    Sidebar* sidebar = root.sidebar();
    // The caller owns the menu that contextMenu returns, hence the unique_ptr. Its lines are the
    // group entry and a separator, followed by the same entries TripArrangeMenu adds on its own.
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
    // The stage is kept in the model, not in the page, so it can be chosen before a page exists
    // and the page opens on it.
    AdventurePage::showStage(0, alpen, *model);
    AdventurePage page(model.get(), alpen);
    page.resize(800, 500);
    page.show();
    ASSERT_NE(page.factsRow(), nullptr);
    EXPECT_EQ(page.factsRow()->accessibleText(), QStringLiteral("2, 1"));
    EXPECT_TRUE(page.summitSection()->isHidden());

    // Stages count from 0, so their number is the index one past the last stage, and that index
    // stands for the summit.
    const int summit = int(kelvast::workflowStages(kelvast::ModeProfile::forMode(model->usageMode())).size());
    AdventurePage::showStage(summit, alpen, *model);
    EXPECT_FALSE(page.summitSection()->isHidden());
    EXPECT_EQ(page.summitStation()->titleLabel()->text(), QStringLiteral("Alpen ist fertig."));

    // A new file of the adventure reaches the row and the station.
    Trip grown = alpen;
    grown.photos.append(sidebarFile(QStringLiteral("2026/Alpen/d.jpg")));
    services->library->setTrips({grown});
    // The change travels from the library service through the model to the page; pending events
    // are processed first so that the row and the station have caught up when they are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(page.factsRow()->accessibleText(), QStringLiteral("3, 1"));
    EXPECT_TRUE(page.summitStation()->lineLabel()->text().startsWith(QStringLiteral("3 Fotos · 1 Video")));
    // The summit section fades in when it appears. Its effect is removed at the end, and waiting
    // for that keeps a half-transparent section out of the picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.summitSection()->graphicsEffect() == nullptr; }, 3000));
    saveGrab(page, QStringLiteral("AdventurePage.png"));
}

TEST_F(AdventurePageTest, TheStepperLeadsToTheSummitStationOnceTheSummitIsReached)
{
    using kelvast::tasks::AssignmentStatus;
    const Trip alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {"a.jpg", "b.jpg"}, {"c.mp4"});
    setTrips({alpen});
    model->setUsageMode(kelvast::UsageMode::solo);
    const QString posted = kelvast::profile(kelvast::UsageMode::solo).words.posted.toLower();
    AdventurePage::showStage(0, alpen, *model);
    AdventurePage page(model.get(), alpen);
    page.resize(900, 600);
    page.show();
    AdventureStepper* stepper = page.stepper();
    ASSERT_NE(stepper, nullptr);
    const qsizetype summit = stepper->stepCount() - 1;
    // Pins the layout that the clicks rely on: steps 0 to 3 are the stages of this mode and step 4
    // is the summit.
    ASSERT_EQ(summit, 4);
    // Clicks the middle of the step as a user would, so the stepper's own hit test and its refusal
    // of disabled steps are covered too. Events are processed before the caller looks at the
    // result.
    const auto click = [&](qsizetype step) {
        QTest::mouseClick(stepper, Qt::LeftButton, {}, stepper->stepRect(step).center().toPoint());
        QCoreApplication::processEvents();
    };
    EXPECT_EQ(stepper->selected(), 0);

    // Nothing done yet: the summit step cannot be chosen.
    EXPECT_FALSE(stepper->isStepEnabled(summit));
    click(summit);
    EXPECT_EQ(stepper->selected(), 0);
    EXPECT_TRUE(page.summitSection()->isHidden());

    // Every file lies twice and the adventure's assignment is posted: the trail reaches the summit.
    QHash<kelvast::RelativePath, qint64> copies;
    // Photos and videos alike get two copies, so no file is left that lies just once.
    for (const kelvast::LibraryFile& file : alpen.photos + alpen.videos)
        copies.insert(file.path, 2);
    services->protection->setCopies(copies);
    services->assignments->setEntries({assignment(alpen.folder, AssignmentStatus::posted, {alpen.photos[1].path})});
    QCoreApplication::processEvents();
    EXPECT_TRUE(stepper->isStepEnabled(summit));
    EXPECT_EQ(stepper->selected(), 0) << "the chosen stage stays";

    click(summit);
    EXPECT_EQ(stepper->selected(), summit);
    // The summit is not a WorkflowStage. The model keeps it apart, as a set of folders whose
    // summit is shown, beside the map from folder to shown stage; choosing a stage below has to
    // take the folder out of that set again.
    EXPECT_TRUE(model->workflow().summitShown().contains(alpen.folder));
    EXPECT_FALSE(page.summitSection()->isHidden());
    EXPECT_EQ(page.summitStation()->titleLabel()->text(), QStringLiteral("Alpen ist fertig."));
    EXPECT_EQ(page.summitStation()->lineLabel()->text(),
              QStringLiteral("2 Fotos · 1 Video · ein Auftrag ") + posted);
    ASSERT_EQ(page.summitStation()->shownItems().size(), 1);
    EXPECT_EQ(page.summitStation()->shownItems()[0].id(), alpen.photos[1].path.string());

    // Back to a stage: the station goes, and the stage is the adventure's.
    click(1);
    EXPECT_EQ(stepper->selected(), 1);
    EXPECT_EQ(model->workflow().shownStage().value(alpen.folder), kelvast::WorkflowStage::select);
    EXPECT_FALSE(model->workflow().summitShown().contains(alpen.folder));
    EXPECT_TRUE(page.summitSection()->isHidden());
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
        AdventurePage page(model.get(), alpen);
        page.resize(800, 900);
        page.show();
        MarkdownPageView* note = page.knowledgeNote();
        ASSERT_NE(note, nullptr);
        ASSERT_TRUE(note->placeholderButton()->isVisible());
        QTest::mouseClick(note->placeholderButton(), Qt::LeftButton);
        ASSERT_TRUE(note->isEditing());
        // An empty note opens with a template of headings, each with a bullet to fill in, rather
        // than with a blank editor.
        EXPECT_TRUE(note->editor()->toPlainText().startsWith(QStringLiteral("## Orte\n-\n\n## Geschichten")));
        note->editor()->setPlainText(written);
        QTest::mouseClick(note->doneButton(), Qt::LeftButton);
        EXPECT_EQ(model->brands().adventureNote(alpen.folder), written);
        // The saved note comes back as the rendered page.
        EXPECT_EQ(note->text(), written);
        ASSERT_TRUE(note->page()->isVisible());
        // Two blocks, the heading and the list, show that the text was parsed as Markdown and not
        // put into one label.
        EXPECT_EQ(note->page()->blockWidgets().size(), 2);
    }
    // Another visit of the page shows it again, and the notes file holds it.
    {
        AdventurePage again(model.get(), alpen);
        EXPECT_EQ(again.knowledgeNote()->text(), written);
        // A second service shares no memory with the model's, so the note it returns can only have
        // been read from the library folder.
        BrandService fresh;
        fresh.useLibrary(library());
        EXPECT_EQ(fresh.adventureNote(alpen.folder), written);
        // Typing and leaving the page at once keeps what was typed.
        again.show();
        again.knowledgeNote()->beginEditing();
        // No click on the done button follows: the page is destroyed at the end of this block with
        // the editor still open, and that must store the text. The words are expected after the
        // old ones, so beginEditing has to leave the cursor at the end.
        QTest::keyClicks(again.knowledgeNote()->editor(), QStringLiteral(" und See"));
    }
    EXPECT_EQ(model->brands().adventureNote(alpen.folder), written + QStringLiteral(" und See"));
}

} // namespace quorvel::testing
