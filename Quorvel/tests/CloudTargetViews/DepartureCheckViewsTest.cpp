// The departure check: its quick choices and default departure on a clock
// in Europe/Berlin (the days the clocks change included), the panel's
// texts, chips, verdict and actions for the cases that matter, the date
// picker, the numbered list of next uploads, and the sheet the main window
// presents. Each view is saved as PNG under the build folder.

#include "Quorvel/CloudTargetViews/DepartureCheckViews.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/tests/StatusTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/GermanFormat.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QLabel>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_departurecheckviewstest {

using kelvast::Calendar;
using kelvast::DepartureCheck;
using Group = kelvast::UploadPriority::Group;
using Tier = kelvast::UploadPriority::Tier;

// Gives a fresh calendar on each call. The zone is named outright, so the expected times do not
// depend on the zone of the machine that runs the tests.
Calendar berlin()
{
    return *Calendar::create(QStringLiteral("Europe/Berlin"));
}

/// A wall time in Berlin.
QDateTime local(int year, int month, int day, int hour, int minute = 0)
{
    // The result is dereferenced without a check, so pass only wall times that the calendar can
    // turn into an instant.
    return *berlin().date(year, month, day, hour, minute);
}

// An instant given directly in UTC. Expected values are mostly written this way so that they don't
// pass through the Berlin calendar that is being tested. Berlin is one hour ahead in winter and
// two in summer: 20:00 is 19:00 UTC on 28 March 2026 and 18:00 UTC a day later.
QDateTime utc(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

// Builds a check from just the four values the panel's texts depend on here; everything else in it
// keeps its default. The speed is in bytes per second, so 4'000'000 bytes at 2e6 take two seconds.
DepartureCheck check(qint64 files, qint64 bytes, double speed, bool measured)
{
    DepartureCheck made;
    made.singleFiles = files;
    made.singleBytes = bytes;
    made.bytesPerSecond = speed;
    made.speedIsMeasured = measured;
    return made;
}

// Makes the setters for connection state, running speed test and measured speed public, so a test
// can put the service into a state without any network traffic.
class DepartureOneDrive : public kelvast::OneDriveService {
public:
    using OneDriveService::setState;
    using OneDriveService::setTestingSpeed;
    using OneDriveService::setUploadSpeed;
};

// Supplies the OneDrive service above in place of the usual one and remembers it, so that tests
// can steer the very object the model works with.
class DepartureServices : public statustest::StatusServices {
public:
    using StatusServices::StatusServices;
    // Not owned: the unique_ptr returned by makeOneDrive() holds the object. Null until
    // makeOneDrive() has run, and not to be used once that owner is gone.
    DepartureOneDrive* drive = nullptr;
    std::unique_ptr<kelvast::OneDriveService> makeOneDrive() override
    {
        // The raw pointer has to be taken before the return, because returning moves the ownership
        // out to the caller.
        auto made = std::make_unique<DepartureOneDrive>();
        drive = made.get();
        return made;
    }
};

} // namespace detail_departurecheckviewstest

using namespace detail_departurecheckviewstest;

// The evening choice means 20:00 and the two mornings 08:00, always as wall time. Adding 24 hours
// to an instant would go wrong here: from 08:00 on 24 October to 08:00 on 25 October 25 hours
// pass, so the expected UTC hour moves from 6 to 7. The evening is offered only while 20:00 is
// still ahead: at 19:59 there are three choices, at 20:00 exactly two.
TEST(DepartureChipsTest, TheChoicesOfTheMomentAcrossTheClockChanges)
{
    using Choice = DepartureChips::Choice;
    const QString evening = QStringLiteral("Heute Abend");
    const QString morning = QStringLiteral("Morgen früh");
    const QString after = QStringLiteral("Übermorgen");
    const struct {
        const char* name;
        QDateTime now;
        QList<Choice> choices;
    } cases[]{
        {"the evening before the clocks go forward",
         local(2026, 3, 28, 19, 30),
         {{evening, utc(2026, 3, 28, 19)}, {morning, utc(2026, 3, 29, 6)}, {after, utc(2026, 3, 30, 6)}}},
        {"the day the clocks went forward",
         local(2026, 3, 29, 10),
         {{evening, utc(2026, 3, 29, 18)}, {morning, utc(2026, 3, 30, 6)}, {after, utc(2026, 3, 31, 6)}}},
        {"after 20:00 the evening is gone",
         local(2026, 10, 24, 21),
         {{morning, utc(2026, 10, 25, 7)}, {after, utc(2026, 10, 26, 7)}}},
        {"at 20:00 exactly too",
         local(2026, 10, 25, 20),
         {{morning, utc(2026, 10, 26, 7)}, {after, utc(2026, 10, 27, 7)}}},
        {"a minute before, on the day the clocks went back",
         local(2026, 10, 25, 19, 59),
         {{evening, utc(2026, 10, 25, 19)}, {morning, utc(2026, 10, 26, 7)}, {after, utc(2026, 10, 27, 7)}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DepartureChips::choices(c.now, berlin()), c.choices) << c.name;

    // The repeated hour of 25 October: one wall time, two hours.
    EXPECT_TRUE(DepartureChips::sameHour(utc(2026, 10, 25, 0, 10), utc(2026, 10, 25, 0, 50), berlin()));
    // 00:30 UTC is 02:30 in summer time and 01:10 UTC is 02:10 in winter time. Both wall clocks
    // show hour 2, yet the clocks went back at 01:00 UTC in between, so comparing only date and
    // hour would wrongly call them the same.
    EXPECT_FALSE(DepartureChips::sameHour(utc(2026, 10, 25, 0, 30), utc(2026, 10, 25, 1, 10), berlin()));
    EXPECT_TRUE(DepartureChips::sameHour(local(2026, 6, 10, 20), local(2026, 6, 10, 20, 30), berlin()));
    // Only one minute apart, but on either side of 21:00: what counts is the hour on the clock,
    // not the distance between the two times.
    EXPECT_FALSE(DepartureChips::sameHour(local(2026, 6, 10, 20, 59), local(2026, 6, 10, 21), berlin()));
}

// A stored departure is seconds since the epoch as a double, and it holds only if it lies strictly
// after now. Zero, a past time, now itself and NaN all lead to 09:00 on the next calendar day.
// That is wall time too: 07:00 UTC on 29 March, already in summer time, but 08:00 UTC on 25
// October, back in winter time.
TEST(DepartureChipsTest, AStoredDepartureNotAfterNowReadsAsTomorrowAtNine)
{
    const struct {
        const char* name;
        QDateTime now;
        // 0 is also what stands for nothing stored.
        double stored;
        QDateTime departure;
    } cases[]{
        {"nothing stored, before the clocks go forward", local(2026, 3, 28, 10), 0, utc(2026, 3, 29, 7)},
        {"in the past, before the clocks go back", local(2026, 10, 24, 12),
         double(local(2026, 10, 24, 11).toSecsSinceEpoch()), utc(2026, 10, 25, 8)},
        {"now itself", local(2026, 6, 10, 18), double(local(2026, 6, 10, 18).toSecsSinceEpoch()), utc(2026, 6, 11, 7)},
        {"later today", local(2026, 6, 10, 18), double(local(2026, 6, 10, 20, 30).toSecsSinceEpoch()),
         utc(2026, 6, 10, 18, 30)},
        {"not a number", local(2026, 6, 10, 18), std::nan(""), utc(2026, 6, 11, 7)},
    };
    // QDateTime compares instants, so a result in Berlin time equals the expected one in UTC when
    // both mean the same moment.
    for (const auto& c : cases)
        EXPECT_EQ(DepartureCheckPanel::departure(c.stored, c.now, berlin()), c.departure) << c.name;
}

TEST(NextUploadsListTest, TheFirstGroupsNumberedWithHairlinesBetween)
{
    QList<Group> groups;
    for (const Tier tier : {Tier::dueSoon, Tier::edited, Tier::rated, Tier::rest, Tier::rejected}) {
        Group group;
        group.tier = tier;
        // The group is not yet in the list here, so size() + 1 counts from 1: the groups get 1 to
        // 5 files and 1.5 to 7.5 million bytes, which makes each row recognisable by its numbers.
        group.files = groups.size() + 1;
        group.bytes = 1'500'000 * (groups.size() + 1);
        groups << group;
    }
    // The second argument limits the rows: three of the five groups are shown, in the order given.
    NextUploadsList three(groups, 3);
    EXPECT_EQ(three.rowCount(), 3);
    // A hairline belongs below a row only if another shown row follows. The third row has none
    // although two more groups exist beyond the limit.
    EXPECT_EQ(three.hairlines(), (QList<bool>{true, true, false}));
    EXPECT_EQ(three.lines(),
              (QStringList{QStringLiteral("Für Aufträge mit nahem Termin · eine Datei · 1,5 MB"),
                           QStringLiteral("Bearbeitet · 2 Dateien · 3 MB"),
                           QStringLiteral("0 Sterne · 3 Dateien · 4,5 MB")}));
    saveGrab(&three, QStringLiteral("NextUploadsList"), QSize(420, 120));
    EXPECT_EQ(NextUploadsList(groups, 0).rowCount(), 0);
    // A limit above the number of groups shows them all: five rows with four hairlines between
    // them.
    EXPECT_EQ(NextUploadsList(groups, 9).hairlines(), (QList<bool>{true, true, true, true, false}));

    const struct {
        Tier tier;
        // Stars matter to the label only in the rated tier, where a missing value reads as 0
        // Sterne and a single star takes the singular.
        std::optional<int> stars;
        QString label;
    } labels[]{
        {Tier::dueSoon, std::nullopt, QStringLiteral("Für Aufträge mit nahem Termin")},
        {Tier::edited, std::nullopt, QStringLiteral("Bearbeitet")},
        {Tier::rated, std::nullopt, QStringLiteral("0 Sterne")},
        {Tier::rated, 1, QStringLiteral("1 Stern")},
        {Tier::rated, 5, QStringLiteral("5 Sterne")},
        {Tier::rest, std::nullopt, QStringLiteral("Rest")},
        {Tier::rejected, std::nullopt, QStringLiteral("Ausschuss, zuletzt")},
    };
    for (const auto& l : labels) {
        Group group;
        group.tier = l.tier;
        group.stars = l.stars;
        EXPECT_EQ(NextUploadsList::tierLabel(group), l.label);
    }
}

// Builds the services and an app model on top of them for each test, and offers helpers that put a
// panel on a fixed clock and read or prepare its departure.
class DepartureCheckViewsTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        // Has to exist before the model, which is given only a plain pointer to it.
        services = std::make_unique<DepartureServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        // Lets events queued during construction run now, so that they don't arrive in the middle
        // of a test.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The reverse of SetUp(): the model refers to the services and must go first, and both go
        // before the base class cleans up.
        model.reset();
        services.reset();
        AccessCoreTest::TearDown();
    }
    /// A panel on the clock at `now` in Berlin.
    std::unique_ptr<DepartureCheckPanel> panel(bool compact, std::optional<DepartureCheck> preview, QDateTime now)
    {
        auto made = std::make_unique<DepartureCheckPanel>(model->todayFaces(), compact, preview);
        // The lambda holds a copy of the time and returns it on every call, so time stands still
        // for the panel and results at an exact boundary are repeatable.
        made->setClock([now] { return now; }, berlin());
        return made;
    }
    // Puts a departure where the panel looks for it, in the format it expects. Call it before
    // panel(), so that the panel already finds it when it is built.
    void store(const QDateTime& departure)
    {
        defaults().setDouble(DepartureCheckPanel::defaultsKey(), double(departure.toSecsSinceEpoch()));
    }
    static QStringList selectedChips(const DepartureChips& chips)
    {
        // Gives the object names of the selected chips, quick choices first and the date chip
        // last. Returning a list rather than one name lets a test notice when two chips, or none,
        // are selected.
        QStringList selected;
        for (const QuickChip* chip : chips.choiceChips())
            if (chip->isSelected())
                selected << chip->objectName();
        if (chips.dateChip()->isSelected())
            selected << chips.dateChip()->objectName();
        return selected;
    }

    std::unique_ptr<DepartureServices> services;
    std::unique_ptr<AppModel> model;
};

TEST_F(DepartureCheckViewsTest, ThePanelForEachCase)
{
    // At 18:00 the quick choices are today 20:00, tomorrow 08:00 and the day after at 08:00. The
    // departures in the table are chosen in relation to these.
    const QDateTime now = local(2026, 6, 10, 18);
    const QString library = LibraryLocation::libraryLabel(std::nullopt);
    // Follows the duration when the speed is not measured; a measured speed ends the sentence with
    // its own value instead.
    const QString assumed = QStringLiteral(", geschätzt. Mit „WLAN testen“ wird es genauer.");
    // A past departure reads as tomorrow at nine. That is not in the hour of the 08:00 choice, so
    // the date chip is selected and shows the time itself.
    const QString tomorrowNine = kelvast::GermanFormat::weekdayTime(utc(2026, 6, 11, 7), berlin().timeZone());
    const QString fits = QStringLiteral("Passt bis zur Abreise, wenn du jetzt startest.");
    const QString tight = QStringLiteral("Bis zur Abreise wird es knapp. Quorvel lädt zuerst das Wichtigste: Aufträge, "
                                         "Bearbeitetes, dann die besten Sterne.");
    // A departure in the hour of a quick choice selects that choice, so 20:30 counts as the
    // evening, and the date chip keeps its neutral text. The verdict works to the second while the
    // duration is rounded: 7'200'000'000 bytes at 2e6 take 3600 seconds and just fit into the hour
    // left, 7'202'000'000 take 3601 and do not, yet both read as about an hour. In the last case
    // 5'000'000'000 bytes take about 1000 seconds, or 16.7 minutes, shown as 15, and the speed is
    // shown without its fraction.
    const struct {
        const char* name;
        DepartureCheck check;
        // An invalid time means that nothing is stored for the case.
        QDateTime stored;
        QString detail;
        QStringList selected;
        QString dateChip;
        QString verdict;
    } cases[]{
        {"no single file", check(0, 0, 2e6, false), QDateTime(), QString(), {}, QString(), QString()},
        {"one file and a departure in the past",
         check(1, 4'000'000, 2e6, false),
         now.addSecs(-60),
         QStringLiteral("Eine Datei. Im Hotel-WLAN unter einer Minute") + assumed,
         {QStringLiteral("chip:date")},
         tomorrowNine,
         fits},
        {"the evening's hour at 20:30",
         check(2, 4'000'000, 2e6, false),
         local(2026, 6, 10, 20, 30),
         QStringLiteral("2 Dateien. Im Hotel-WLAN unter einer Minute") + assumed,
         {QStringLiteral("chip:Heute Abend")},
         QStringLiteral("Datum …"),
         fits},
        {"an exact fit at the hotel speed",
         check(3, 7'200'000'000, 2e6, false),
         now.addSecs(3600),
         QStringLiteral("3 Dateien. Im Hotel-WLAN etwa eine Stunde") + assumed,
         {QStringLiteral("chip:date")},
         kelvast::GermanFormat::weekdayTime(now.addSecs(3600), berlin().timeZone()),
         fits},
        {"a second too long",
         check(3, 7'202'000'000, 2e6, false),
         now.addSecs(3600),
         QStringLiteral("3 Dateien. Im Hotel-WLAN etwa eine Stunde") + assumed,
         {QStringLiteral("chip:date")},
         kelvast::GermanFormat::weekdayTime(now.addSecs(3600), berlin().timeZone()),
         tight},
        {"a measured speed",
         check(1234, 5'000'000'000, 5'000'000.7, true),
         local(2026, 6, 11, 8),
         QStringLiteral("1.234 Dateien. Im WLAN etwa 15 Minuten, gemessen mit ")
             + kelvast::GermanFormat::bytes(5'000'000) + QStringLiteral("/s."),
         {QStringLiteral("chip:Morgen früh")},
         QStringLiteral("Datum …"),
         fits},
    };
    for (const auto& c : cases) {
        // Drops the departure left by the case before, which would otherwise carry over into a
        // case that stores none.
        defaults().remove(DepartureCheckPanel::defaultsKey());
        if (c.stored.isValid())
            store(c.stored);
        auto shown = panel(false, c.check, now);
        // A single file is one that lies only in the library. Without any, the panel is reduced to
        // its headline, so details, chips, verdict and actions are all expected to be hidden.
        const bool single = c.check.singleFiles > 0;
        EXPECT_EQ(shown->headline()->text(),
                  single ? kelvast::GermanFormat::bytes(c.check.singleBytes) + QStringLiteral(" liegen nur in der ")
                          + library + QStringLiteral(".")
                         : QStringLiteral("Alles liegt mindestens zweimal. Gute Reise."))
            << c.name;
        EXPECT_EQ(shown->headline()->font().pixelSize(), 19) << c.name;
        // isVisibleTo() asks whether the label would be visible if the panel were shown.
        // isVisible() would be false for everything here, since the panel is never shown.
        EXPECT_FALSE(shown->explanation()->isVisibleTo(shown.get())) << c.name;
        EXPECT_EQ(shown->detail()->isVisibleTo(shown.get()), single) << c.name;
        EXPECT_EQ(shown->chips()->isVisibleTo(shown.get()), single) << c.name;
        EXPECT_EQ(shown->verdict()->isVisibleTo(shown.get()), single) << c.name;
        EXPECT_EQ(shown->actions()->isVisibleTo(shown.get()), single) << c.name;
        if (single) {
            EXPECT_EQ(shown->detail()->text(), c.detail) << c.name;
            EXPECT_EQ(selectedChips(*shown->chips()), c.selected) << c.name;
            EXPECT_EQ(shown->chips()->dateChip()->text(), c.dateChip) << c.name;
            EXPECT_EQ(shown->verdictLabel()->text(), c.verdict) << c.name;
            EXPECT_EQ(shown->verdictSymbol()->name(),
                      c.verdict == fits ? QStringLiteral("checkmark.circle") : QStringLiteral("exclamationmark.circle"))
                << c.name;
        }
        // Reading the departure never writes it.
        EXPECT_EQ(defaults().contains(DepartureCheckPanel::defaultsKey()), c.stored.isValid()) << c.name;
        // The position in the table numbers the picture, which works because c is a reference into
        // the array and not a copy.
        saveGrab(shown.get(), QStringLiteral("DepartureCheckPanel-") + QString::number(&c - cases));
    }
}

TEST_F(DepartureCheckViewsTest, BeforeTheFirstComparisonThePanelExplainsWhy)
{
    // Without a preview and without a comparison the panel has no numbers to show. At first there
    // is neither a library folder nor a backup, so there is nothing to compare and no button for
    // it either.
    auto shown = panel(false, std::nullopt, local(2026, 6, 10, 18));
    EXPECT_EQ(shown->headline()->text(), QStringLiteral("Noch nicht verglichen."));
    EXPECT_EQ(shown->explanation()->text(),
              QStringLiteral("Ohne Backup oder OneDrive liegt alles nur in der Bibliothek."));
    EXPECT_FALSE(shown->compareButton()->isVisibleTo(shown.get()));
    EXPECT_FALSE(shown->chips()->isVisibleTo(shown.get()));

    services->library->setFolder(folder(QStringLiteral("Bibliothek")));
    services->protection->setBackupFolder(folder(QStringLiteral("Backup")));
    // The new folders are picked up by this call; the explanation then changes and the button for
    // comparing appears.
    shown->refresh();
    const QString label = LibraryLocation::libraryLabel(LibraryLocation(folder(QStringLiteral("Bibliothek"))));
    EXPECT_EQ(shown->explanation()->text(),
              QStringLiteral("Erst nach dem Vergleich weiß Quorvel, was nur in der ") + label
                  + QStringLiteral(" liegt."));
    // An assertion that ends the test, because clicking a hidden button below would prove nothing.
    ASSERT_TRUE(shown->compareButton()->isVisibleTo(shown.get()));
    EXPECT_TRUE(shown->compareButton()->isEnabled());
    saveGrab(shown.get(), QStringLiteral("DepartureCheckPanel-not-compared"));
    shown->compareButton()->click();
    EXPECT_EQ(services->protection->compares, 1);
    // No refresh() follows: the panel has to notice the change of phase itself and block a second
    // comparison while one is running.
    services->protection->setPhase(Protection::Phase::hashing);
    EXPECT_FALSE(shown->compareButton()->isEnabled());

    // The compact form offers no actions and sets smaller type.
    auto compact = panel(true, std::nullopt, local(2026, 6, 10, 18));
    EXPECT_FALSE(compact->compareButton()->isVisibleTo(compact.get()));
    EXPECT_EQ(compact->headline()->font().pixelSize(), 15);
    EXPECT_EQ(compact->explanation()->font().pixelSize(), 12);
    // A preview replaces the missing comparison, so the chips appear, while the actions stay
    // hidden in the compact form even though there are single files.
    compact->setPreview(check(2, 4'000'000, 2e6, false));
    EXPECT_TRUE(compact->chips()->isVisibleTo(compact.get()));
    EXPECT_FALSE(compact->actions()->isVisibleTo(compact.get()));
    saveGrab(compact.get(), QStringLiteral("DepartureCheckPanel-compact"), QSize(300, 160));
}

// The preview supplies only the numbers. Whether uploading is possible comes from the cloud plan
// and the phase of the protection service, and whether the test is offered comes from the OneDrive
// service.
TEST_F(DepartureCheckViewsTest, UploadAndWiFiTestFollowTheServices)
{
    auto shown = panel(false, check(1, 4'000'000, 2e6, false), local(2026, 6, 10, 18));
    // Nothing pending: no upload; OneDrive not connected: no test.
    EXPECT_FALSE(shown->uploadButton()->isEnabled());
    EXPECT_FALSE(shown->testButton()->isVisibleTo(shown.get()));

    services->drive->setState(kelvast::OneDriveService::State::connected);
    ASSERT_TRUE(shown->testButton()->isVisibleTo(shown.get()));
    EXPECT_EQ(shown->testButton()->text(), QStringLiteral("WLAN testen"));
    EXPECT_TRUE(shown->testButton()->isEnabled());
    services->drive->setTestingSpeed(true);
    EXPECT_EQ(shown->testButton()->text(), QStringLiteral("Teste WLAN …"));
    EXPECT_FALSE(shown->testButton()->isEnabled());
    saveGrab(shown.get(), QStringLiteral("DepartureCheckPanel-testing"));
    services->drive->setTestingSpeed(false);
    // Once a speed has been measured the test is no longer offered. The preview still says that
    // its speed is not measured, so the button must be following the service.
    services->drive->setUploadSpeed(3'000'000);
    EXPECT_FALSE(shown->testButton()->isVisibleTo(shown.get()));

    // The smallest plan with something to upload: one file that goes from the local side to the
    // same relative path on the other.
    kelvast::Transfer upload;
    upload.from = kelvast::Side::local;
    upload.source = *kelvast::RelativePath::make(QStringLiteral("2026/Rom/a.jpg"));
    upload.destination = upload.source;
    upload.fingerprint.size = 4'000'000;
    services->protection->setCloudPlan(kelvast::ListingPlan::of(kelvast::SyncPlan{{upload}}));
    shown->refresh();
    ASSERT_TRUE(shown->uploadButton()->isEnabled());
    shown->uploadButton()->click();
    ASSERT_EQ(services->protection->securing.size(), 1);
    // Both scopes are empty: the button asks for everything to be secured and does not narrow it
    // to a part of the library.
    EXPECT_EQ(services->protection->securing.first(),
              (std::pair<std::optional<kelvast::SyncScope>, std::optional<kelvast::SyncScope>>{}));
    services->protection->setPhase(Protection::Phase::copying);
    EXPECT_FALSE(shown->uploadButton()->isEnabled());
}

TEST_F(DepartureCheckViewsTest, PickingADepartureStoresItAndThePickerStartsNow)
{
    const QDateTime now = local(2026, 6, 10, 18);
    auto shown = panel(false, check(1, 4'000'000, 2e6, false), now);
    shown->show();
    // Showing the default departure must not store it; only a choice by the user does.
    EXPECT_FALSE(defaults().contains(DepartureCheckPanel::defaultsKey()));
    // Index 1 is tomorrow morning, since at 18:00 the evening still comes first. After 20:00 the
    // same index would be the day after tomorrow.
    shown->chips()->choiceChips().at(1)->click();
    EXPECT_EQ(defaults().doubleValue(DepartureCheckPanel::defaultsKey()),
              double(utc(2026, 6, 11, 6).toSecsSinceEpoch()));
    EXPECT_EQ(selectedChips(*shown->chips()), QStringList{QStringLiteral("chip:Morgen früh")});
    EXPECT_EQ(shown->chips()->accessibleName(), QStringLiteral("Abreise"));
    // The selection is also given as text for screen readers, which can't see the chip's colour.
    EXPECT_EQ(shown->chips()->choiceChips().at(1)->accessibleDescription(), QStringLiteral("ausgewählt"));

    shown->chips()->dateChip()->click();
    ASSERT_TRUE(shown->chips()->isPicking());
    ASSERT_TRUE(shown->chips()->calendarWidget());
    // Days before today can't be picked; today itself can, and its earlier hours are dealt with
    // when the time is picked.
    EXPECT_EQ(shown->chips()->calendarWidget()->minimumDate(), QDate(2026, 6, 10));
    EXPECT_EQ(shown->chips()->calendarWidget()->accessibleName(), QStringLiteral("Abreise"));
    saveGrab(shown->chips()->popover(), QStringLiteral("DepartureChips-picker"));
    // The picker is bound to the departure; the chips follow, it stays open.
    shown->chips()->timeEdit()->setTime(QTime(10, 15));
    // Only the time was changed, so the day stays 11 June as chosen by the chip before; 10:15 in
    // summer time is 08:15 UTC.
    EXPECT_EQ(defaults().doubleValue(DepartureCheckPanel::defaultsKey()),
              double(utc(2026, 6, 11, 8, 15).toSecsSinceEpoch()));
    EXPECT_TRUE(shown->chips()->isPicking());
    EXPECT_EQ(shown->chips()->dateChip()->text(),
              kelvast::GermanFormat::weekdayTime(utc(2026, 6, 11, 8, 15), berlin().timeZone()));
    // An earlier time today becomes now.
    shown->chips()->pick(QDate(2026, 6, 10), QTime(7, 0));
    // 07:00 on 10 June is eleven hours before the fixed clock, so 18:00 is stored in its place.
    EXPECT_EQ(defaults().doubleValue(DepartureCheckPanel::defaultsKey()), double(now.toSecsSinceEpoch()));
    shown->chips()->popover()->finish();
}

TEST_F(DepartureCheckViewsTest, TheMainWindowPresentsTheDepartureSheet)
{
    // Set before the window is built, so that it opens as for a user who is done with the
    // introduction.
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    MainWindow window(model.get());
    window.show();
    QCoreApplication::processEvents();
    // The sheet is requested through the shared window state, not by a call to the window. The
    // events processed next give the window time to react.
    model->windowState().setShowsDepartureCheck(true);
    QCoreApplication::processEvents();
    auto* sheet = qobject_cast<DepartureCheckSheet*>(window.sheets()->current());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->width(), DepartureCheckSheet::sheetWidth);
    EXPECT_FALSE(sheet->panel()->isCompact());
    EXPECT_EQ(sheet->panel()->headline()->text(), QStringLiteral("Noch nicht verglichen."));
    saveGrab(sheet, QStringLiteral("DepartureCheckSheet"));
    // A check with single files needs more room: the sheet grows with it,
    // in the afternoon (three quick choices, the chips wrap) as late in the
    // evening (two).
    const int before = sheet->height();
    const struct {
        const char* name;
        QDateTime now;
    } clocks[]{{"afternoon", local(2026, 6, 10, 15)}, {"late evening", local(2026, 6, 10, 22)}};
    for (const auto& clock : clocks) {
        // Each clock starts again from the state without a comparison, so the change to a check
        // with single files happens in both passes.
        sheet->panel()->setPreview(std::nullopt);
        sheet->panel()->setClock([now = clock.now] { return now; }, berlin());
        sheet->panel()->setPreview(check(2, 4'000'000, 2e6, false));
        // The panel's height depends on its width because the chips wrap, so it is asked for the
        // full width. The sheet must hold at least that plus the Done button; margins may make it
        // taller.
        const auto fits = [sheet] {
            return sheet->height()
                >= sheet->panel()->heightForWidth(DepartureCheckPanel::fullWidth) + sheet->doneButton()->height();
        };
        // The new height may need several turns of the event loop, so it is waited for rather than
        // read at once. The message gives both heights to show how much is lacking.
        EXPECT_TRUE(waitFor(fits)) << clock.name << ": " << sheet->height() << " for a panel of "
                                   << sheet->panel()->heightForWidth(DepartureCheckPanel::fullWidth);
        EXPECT_GT(sheet->height(), before) << clock.name;
        saveGrab(sheet,
                 QStringLiteral("DepartureCheckSheet-single-") + QString::fromLatin1(clock.name).replace(' ', '-'));
    }
    // Closing has to reset the flag as well as remove the sheet, or the state would still claim
    // that it is shown.
    sheet->doneButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->windowState().showsDepartureCheck());
    EXPECT_EQ(window.sheets()->current(), nullptr);
}

TEST_F(DepartureCheckViewsTest, TheStoredRouteOpensTheDepartureSheetWhenTheWindowAppears)
{
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    // The route has to be stored before the window is created, as nothing in this test asks for
    // the sheet afterwards.
    defaults().setString(QStringLiteral("KelvastSelect"), QStringLiteral("abreise"));
    MainWindow window(model.get());
    window.show();
    QCoreApplication::processEvents();
    // A second round, because work that is queued while the first one runs may be left over for
    // the next.
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->windowState().showsDepartureCheck());
    EXPECT_TRUE(qobject_cast<DepartureCheckSheet*>(window.sheets()->current()));
}

} // namespace quorvel::testing
