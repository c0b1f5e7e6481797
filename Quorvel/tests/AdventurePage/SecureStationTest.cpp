// The back-up station of an adventure over a central model with a spy
// protection and a OneDrive the tests set: status, waiting band and the one
// button as one table, the button's actions, the place rows, the device
// list with its stored setting, the station on the adventure page, and the
// station in six states (each saved as PNG under the build folder).

#include "Quorvel/AdventurePage/SecureStation.h"
#include "KelvastCloud/CloudTargetsService.h"
#include "Quorvel/AdventurePage/AdventurePage.h"
#include "Quorvel/AdventurePage/SecureDevices.h"
#include "Quorvel/Components/AdventureStepper.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/tests/StatusTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/UsageMode.h"
#include "workflow/WorkflowStage.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_securestationtest {

using kelvast::Trip;
using StationPhase = Protection::Phase;
using StationStep = SecureStation::NextStep;
using StationWaiting = SecureStation::Waiting;

// Builds a library entry without a recording of its own on disk. The path must be one
// RelativePath::make() accepts, because the result is dereferenced without a check. The value 1000
// is the same for all entries and comes back as the first argument of the fingerprints in the
// place row test.
kelvast::LibraryFile secureStationFile(const QString& path)
{
    return kelvast::LibraryFile{*kelvast::RelativePath::make(path), 1000, std::nullopt};
}

/// "2026/Alpen" with three photos and one video, or the counts given.
Trip secureAlpen(int photos = 3, int videos = 1)
{
    Trip trip;
    trip.folder = QStringLiteral("2026/Alpen");
    trip.title = QStringLiteral("Alpen");
    // Numbering starts at 0, so the default trip holds p0.jpg, p1.jpg, p2.jpg and v0.mp4, four
    // files in all. A count of 0 skips its loop and leaves that list empty, which the last step of
    // the place row test relies on.
    for (int i = 0; i < photos; ++i)
        trip.photos.append(secureStationFile(trip.folder + QStringLiteral("/p%1.jpg").arg(i)));
    for (int i = 0; i < videos; ++i)
        trip.videos.append(secureStationFile(trip.folder + QStringLiteral("/v%1.mp4").arg(i)));
    return trip;
}

// A compare pass that is still running: `done` of `total` library files are through and the pass
// is not marked finished. secureComparing(3, 10) is what the table expects to read as "3 von 10
// Dateien" with a fraction of 0.3. With `first` set, the line starts with "Quorvel richtet sich
// ein."
Protection::CompareProgress secureComparing(qint64 done, qint64 total, bool first = false)
{
    Protection::CompareProgress progress;
    progress.library = {done, total, false};
    progress.libraryPlace = QStringLiteral("SSD");
    progress.isFirst = first;
    return progress;
}

/// A compare pass with nothing left to tell: its line is empty.
Protection::CompareProgress secureFinishedCompare(bool first)
{
    Protection::CompareProgress progress;
    // The total is 0 but the pass is marked finished, so there is nothing to divide. The table
    // expects a full track (fraction 1.0) for this input, not the spinner.
    progress.library = {0, 0, true};
    progress.isCloudFinished = true;
    progress.isFirst = first;
    return progress;
}

} // namespace detail_securestationtest

using namespace detail_securestationtest;

// Fixture for the tests that need a model. The helpers only change the fake services behind it,
// and the station under test has to pick the change up by itself. `model` and `services` come from
// the base class.
class SecureStationTest : public statustest::StatusModelTest {
protected:
    void SetUp() override
    {
        // The base has to run first, since the lines below already use `services`. The trip goes
        // into the library as well as into the member, so that the page and the model's own counts
        // see the same files the helpers use.
        StatusModelTest::SetUp();
        // With reduced motion, widgets take their final values at once, so tests can read them
        // without waiting. The bar and list tests that do wait say so themselves.
        ReduceMotion::setOn(true);
        readyLibrary();
        trip = secureAlpen();
        services->library->setTrips({trip});
    }
    void TearDown() override
    {
        // ReduceMotion is switched through a static setter, so the setting would outlast this
        // test. It is put back before the base takes its part down, in the reverse order of
        // SetUp().
        ReduceMotion::setOn(false);
        StatusModelTest::TearDown();
    }
    // The fake that tests drive through its setters. It also records what the station asked for:
    // `compares` counts the compare passes, `securing` keeps the pair of scopes of each securing.
    statustest::StatusProtection& protection() { return *services->protection; }
    /// `single` of the adventure's files lie once, the rest twice; absent: not compared.
    void setSingle(std::optional<int> single)
    {
        // Absent is not the same as 0. Absent clears the copies and gives "Noch nicht verglichen",
        // while 0 stores two copies for each file and gives "Zweimal gesichert".
        if (!single) {
            protection().setCopies(std::nullopt);
            return;
        }
        QHash<kelvast::RelativePath, qint64> copies;
        // Counts down over photos first, then videos. With setSingle(2) and the default four
        // files, `left` is read as 2, 1, 0, -1, which gives the copies 1, 1, 2, 2. A number above
        // the file count just makes all of them single. The files come from the current `trip`, so
        // assign a new trip before calling this.
        int left = *single;
        for (const kelvast::LibraryFile& file : trip.photos + trip.videos)
            copies.insert(file.path, left-- > 0 ? 1 : 2);
        protection().setCopies(copies);
    }
    // Sets or removes only the backup folder. OneDrive counts as a second place too, so
    // setSecond(false) leads to "Kein zweiter Ort" only while OneDrive is not connected.
    void setSecond(bool second)
    {
        protection().setBackupFolder(second ? std::optional<QString>(folder(QStringLiteral("Backup"))) : std::nullopt);
    }
    void connectOneDrive(bool connected)
    {
        // The state is set before the signal goes out, so a listener that reads the state in its
        // slot finds the new value. With the order turned round it would still read the old one.
        services->oneDrive->setState(connected ? kelvast::OneDriveService::State::connected
                                               : kelvast::OneDriveService::State::signedOut);
        emit services->oneDrive->stateChanged();
    }
    std::unique_ptr<SecureStation> station()
    {
        // The callback is what the station's "Weiter mit …" button runs. It passes the stage on to
        // AdventurePage::showStage(), the same call the page tests use, so a click ends up in the
        // model's workflow. It captures the fixture, so the station must not outlive the test
        // body; the returned unique_ptr sees to that.
        auto made =
            std::make_unique<SecureStation>(model->adventurePageFaces(), trip, [this](int index, const Trip& shown) {
                AdventurePage::showStage(index, shown, model->adventurePageFaces());
            });
        made->resize(900, made->sizeHint().height());
        // The station is shown and events are run before it is handed out, so a test starts from a
        // laid out widget that can take mouse clicks and whose hidden flags mean something.
        made->show();
        QCoreApplication::processEvents();
        return made;
    }

    // The adventure the helpers and station() work with. Assigning a new one does not change the
    // library; tests that need both to agree call setTrips() as well.
    Trip trip;
};

// One station lives through the whole table, so the rows also test the change from one state to
// the next. Each row sets all the inputs again, which keeps a row independent of the one before
// it. The status and the waiting line are checked twice: as computed by the static functions and
// as shown by the widgets.
TEST_F(SecureStationTest, StatusWaitingAndButtonFollowTheCountTheSecondPlaceTheCompareAndThePhase)
{
    using kelvast::UsageMode;
    const struct {
        const char* what;
        // Absent: not compared. Without a second place the count makes no difference: absent, 0
        // and 3 all give "Kein zweiter Ort" and the setup button.
        std::optional<int> single;
        bool second;
        // Absent: no compare pass is running and the band follows the phase alone. With a pass
        // running, the wording depends on `single`: absent gives "Ich vergleiche …", 2 gives
        // "Sichern wartet auf den Vergleich", and 0 gives no band at all, because nothing is left
        // that would have to wait.
        std::optional<Protection::CompareProgress> compare;
        StationPhase phase;
        QString place;
        // Files done, files in total, bytes done, bytes in total. Hashing takes its fraction from
        // the files, so 5 of 20 gives 0.25. Copying takes it from the bytes: {3, 1234, 500, 1000}
        // reads "3 von 1.234 Dateien" but fills the track to 500 / 1000 = 0.5. A total of 0 in the
        // pair that counts means no fraction and thus the spinner, whereas 0 of 1 file is a real
        // fraction of 0.0.
        ProtectionPhaseCounts counts;
        // Seconds. 290 is shown as "noch etwa 5 Min" and 7200 as "noch etwa 2 Std.". The listing
        // row passes 600 and expects no time in its line, so the value is ignored in that phase.
        std::optional<double> remaining;
        // In this table the mode only matters once everything lies twice. Solo and team have a
        // stage to go on to and show "Weiter mit Auswählen"; backupOnly has one station, so the
        // button goes away.
        UsageMode mode;
        QString label;
        QString button; ///< empty: no button shown
        // Absent: the band is hidden. Present without a fraction: the band shows the spinner.
        // Present with a fraction: it shows the track.
        std::optional<StationWaiting> waiting;
        // Picks the accessible name expected on the track, "Quorvel richtet sich ein" or "Sichern
        // wartet". It is only looked at when the row has a waiting value. It is true for compare
        // passes before the adventure was compared, not for a securing that runs in that state.
        bool settingUp;
    } cases[] = {
        {"not compared, second place",
         std::nullopt,
         true,
         std::nullopt,
         StationPhase::idle,
         {},
         {},
         std::nullopt,
         UsageMode::solo,
         "Noch nicht verglichen",
         "Prüfen",
         std::nullopt,
         false},
        {"not compared, no second place",
         std::nullopt,
         false,
         std::nullopt,
         StationPhase::idle,
         {},
         {},
         std::nullopt,
         UsageMode::solo,
         "Kein zweiter Ort",
         "Backup einrichten …",
         std::nullopt,
         false},
        {"first compare running",
         std::nullopt,
         true,
         secureComparing(3, 10),
         StationPhase::hashing,
         "SSD",
         {3, 10, 0, 0},
         std::nullopt,
         UsageMode::solo,
         "Noch nicht verglichen",
         "",
         StationWaiting{"Ich vergleiche … 3 von 10 Dateien", 0.3},
         true},
        {"very first compare, empty line, nothing to hash",
         std::nullopt,
         true,
         secureFinishedCompare(true),
         StationPhase::listing,
         "OneDrive",
         {},
         std::nullopt,
         UsageMode::solo,
         "Noch nicht verglichen",
         "",
         StationWaiting{"Quorvel richtet sich ein. ", 1.0},
         true},
        {"compare with time left",
         std::nullopt,
         true,
         secureComparing(1, 4),
         StationPhase::hashing,
         "SSD",
         {1, 4, 0, 0},
         290.0,
         UsageMode::solo,
         "Noch nicht verglichen",
         "",
         StationWaiting{"Ich vergleiche … 1 von 4 Dateien · noch etwa 5 Min", 0.25},
         true},
        {"a compare after the adventure was compared does not take the band back",
         2,
         true,
         secureComparing(3, 10),
         StationPhase::hashing,
         "SSD",
         {3, 10, 0, 0},
         std::nullopt,
         UsageMode::solo,
         "Nur einmal: 2",
         "",
         StationWaiting{"Sichern wartet auf den Vergleich: 3 von 10 Dateien", 0.3},
         false},
        {"securing waits for a compare with an empty line",
         2,
         true,
         secureFinishedCompare(false),
         StationPhase::listing,
         "OneDrive",
         {},
         std::nullopt,
         UsageMode::solo,
         "Nur einmal: 2",
         "",
         StationWaiting{"Sichern wartet auf den Vergleich …", 1.0},
         false},
        {"compare after everything lies twice: no band",
         0,
         true,
         secureComparing(3, 10),
         StationPhase::hashing,
         "SSD",
         {3, 10, 0, 0},
         std::nullopt,
         UsageMode::solo,
         "Zweimal gesichert",
         "Weiter mit Auswählen",
         std::nullopt,
         false},
        {"twice with one station: no button",
         0,
         true,
         std::nullopt,
         StationPhase::idle,
         {},
         {},
         std::nullopt,
         UsageMode::backupOnly,
         "Zweimal gesichert",
         "",
         std::nullopt,
         false},
        {"twice in a mode with four stations",
         0,
         true,
         std::nullopt,
         StationPhase::idle,
         {},
         {},
         std::nullopt,
         UsageMode::team,
         "Zweimal gesichert",
         "Weiter mit Auswählen",
         std::nullopt,
         false},
        {"hashing before securing",
         2,
         true,
         std::nullopt,
         StationPhase::hashing,
         "Backup",
         {5, 20, 0, 0},
         290.0,
         UsageMode::solo,
         "Nur einmal: 2",
         "",
         StationWaiting{"Sichern wartet auf den Vergleich: 5 von 20 Dateien · noch etwa 5 Min", 0.25},
         false},
        {"hashing one file",
         2,
         true,
         std::nullopt,
         StationPhase::hashing,
         "Backup",
         {0, 1, 0, 0},
         std::nullopt,
         UsageMode::solo,
         "Nur einmal: 2",
         "",
         StationWaiting{"Sichern wartet auf den Vergleich: 0 von einer Datei", 0.0},
         false},
        {"hashing with nothing counted: spinner",
         2,
         true,
         std::nullopt,
         StationPhase::hashing,
         "Backup",
         {0, 0, 0, 0},
         std::nullopt,
         UsageMode::solo,
         "Nur einmal: 2",
         "",
         StationWaiting{"Sichern wartet auf den Vergleich: 0 von 0 Dateien", std::nullopt},
         false},
        {"listing: no time left shown",
         2,
         true,
         std::nullopt,
         StationPhase::listing,
         "OneDrive",
         {},
         600.0,
         UsageMode::solo,
         "Nur einmal: 2",
         "",
         StationWaiting{"Sichern wartet, bis OneDrive gelesen ist …", std::nullopt},
         false},
        {"copying one file without bytes: spinner",
         1,
         true,
         std::nullopt,
         StationPhase::copying,
         "Backup",
         {1, 1, 0, 0},
         std::nullopt,
         UsageMode::solo,
         "Nur einmal: 1",
         "",
         StationWaiting{"Sichert gerade 1 von einer Datei · Backup", std::nullopt},
         false},
        {"copying with bytes and time left",
         2,
         true,
         std::nullopt,
         StationPhase::copying,
         "Backup",
         {3, 1234, 500, 1000},
         7200.0,
         UsageMode::solo,
         "Nur einmal: 2",
         "",
         StationWaiting{"Sichert gerade 3 von 1.234 Dateien · Backup · noch etwa 2 Std.", 0.5},
         false},
        {"not compared while securing hashes",
         std::nullopt,
         true,
         std::nullopt,
         StationPhase::copying,
         "Backup",
         {1, 2, 10, 40},
         std::nullopt,
         UsageMode::solo,
         "Noch nicht verglichen",
         "",
         StationWaiting{"Sichert gerade 1 von 2 Dateien · Backup", 0.25},
         false},
        {"single copies, idle",
         2,
         true,
         std::nullopt,
         StationPhase::idle,
         {},
         {},
         std::nullopt,
         UsageMode::solo,
         "Nur einmal: 2",
         "2 sichern",
         std::nullopt,
         false},
        {"count with no second place",
         0,
         false,
         std::nullopt,
         StationPhase::copying,
         "Backup",
         {1, 2, 10, 40},
         std::nullopt,
         UsageMode::solo,
         "Kein zweiter Ort",
         "Backup einrichten …",
         std::nullopt,
         false},
        {"single copies with no second place",
         3,
         false,
         std::nullopt,
         StationPhase::idle,
         {},
         {},
         std::nullopt,
         UsageMode::solo,
         "Kein zweiter Ort",
         "Backup einrichten …",
         std::nullopt,
         false},
    };
    std::unique_ptr<SecureStation> shown = station();
    for (const auto& c : cases) {
        model->setUsageMode(c.mode);
        setSingle(c.single);
        setSecond(c.second);
        protection().setCompare(c.compare);
        protection().setPhase(c.phase, c.place, c.counts);
        protection().setRemaining(c.remaining);
        // Lets queued updates of the station run before its widgets are read; otherwise a row
        // could be checked against what the row before it left on screen.
        QCoreApplication::processEvents();

        EXPECT_EQ(SecureStation::status(model->adventurePageFaces(), trip).label(), c.label) << c.what;
        EXPECT_EQ(shown->pill()->text(), c.label) << c.what;
        // The accessible name puts "Stand: " in front of the visible text, so a screen reader says
        // what the short label is about.
        EXPECT_EQ(shown->pill()->accessibleName(), QStringLiteral("Stand: ") + c.label) << c.what;
        EXPECT_EQ(SecureStation::waiting(model->adventurePageFaces(), trip), c.waiting) << c.what;
        EXPECT_EQ(shown->shownWaiting(), c.waiting) << c.what;
        EXPECT_EQ(shown->band()->isHidden(), !c.waiting) << c.what;
        if (c.waiting) {
            EXPECT_EQ(shown->band()->line()->text(), c.waiting->line) << c.what;
            // Together with the next check this asks for exactly one of spinner and track: the
            // spinner is hidden when there is a fraction, the track is hidden when there is none.
            EXPECT_EQ(shown->band()->spinner()->isHidden(), c.waiting->fraction.has_value()) << c.what;
            EXPECT_EQ(shown->band()->track()->isHidden(), !c.waiting->fraction.has_value()) << c.what;
            if (c.waiting->fraction) {
                EXPECT_DOUBLE_EQ(shown->band()->track()->fraction(), *c.waiting->fraction) << c.what;
            }
            EXPECT_EQ(shown->band()->track()->accessibleName(),
                      c.settingUp ? QStringLiteral("Quorvel richtet sich ein") : QStringLiteral("Sichern wartet"))
                << c.what;
            // The full waiting line is repeated as the track's description, so the progress can
            // also be read out in words.
            EXPECT_EQ(shown->band()->track()->accessibleDescription(), c.waiting->line) << c.what;
        }
        // An empty text in the table stands for a hidden button. Its text is then left unchecked,
        // since a hidden button may still carry an older one.
        EXPECT_EQ(shown->nextButton()->isHidden(), c.button.isEmpty()) << c.what;
        if (!c.button.isEmpty()) {
            EXPECT_EQ(shown->nextButton()->text(), c.button) << c.what;
        }
    }
}

TEST_F(SecureStationTest, TheSecureButtonsHelpCountsTheFilesThatLieOnce)
{
    // One file is written out as "Eine Datei", larger numbers use the German thousands point, as
    // in 1234 to "1.234". The button title keeps the digit for one file too: "1 sichern".
    EXPECT_EQ(SecureStation::help(StationStep::secure, 1),
              QStringLiteral("Eine Datei nach Backup und OneDrive kopieren, die es nur einmal gibt"));
    EXPECT_EQ(SecureStation::help(StationStep::secure, 1234),
              QStringLiteral("1.234 Dateien nach Backup und OneDrive kopieren, die es nur einmal gibt"));
    EXPECT_EQ(SecureStation::title(StationStep::secure, 1234), QStringLiteral("1.234 sichern"));

    setSecond(true);
    setSingle(1);
    std::unique_ptr<SecureStation> shown = station();
    EXPECT_EQ(shown->nextButton()->text(), QStringLiteral("1 sichern"));
    // Only the start of the tool tip is compared. That is enough to tell that the live button
    // passes its count of 1 on to the help text.
    EXPECT_TRUE(shown->nextButton()->toolTip().startsWith(QStringLiteral("Eine Datei ")));
}

// The same station is led through the four steps in the order a user meets them: set up, compare,
// secure, go on. The records in the fake add up over the test, so checking that an earlier counter
// stayed the same shows that a click did its own step and no other.
TEST_F(SecureStationTest, EachButtonDoesItsOneStep)
{
    model->setUsageMode(kelvast::UsageMode::solo);
    std::unique_ptr<SecureStation> shown = station();
    // An ASSERT inside a lambda only leaves the lambda. If the button is hidden, no click is sent,
    // the failure is recorded and the test goes on to the checks that follow.
    const auto click = [&] {
        ASSERT_FALSE(shown->nextButton()->isHidden());
        QTest::mouseClick(shown->nextButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
    };

    // No second place: the backup setup sheet.
    EXPECT_EQ(shown->nextButton()->text(), QStringLiteral("Backup einrichten …"));
    click();
    // The button does not open a window itself. It leaves the wanted sheet in the window state,
    // which is why the test can check the action without a dialog.
    EXPECT_EQ(model->windowState().setupSheet(), SetupSheet::backup());
    EXPECT_EQ(protection().compares, 0);

    // Not compared: a compare pass.
    setSecond(true);
    // The test runs no events between the setter and this check, so the button has to follow the
    // new second place without waiting for a later turn of the event loop.
    EXPECT_EQ(shown->nextButton()->text(), QStringLiteral("Prüfen"));
    click();
    EXPECT_EQ(protection().compares, 1);
    EXPECT_TRUE(protection().securing.isEmpty());

    // Single copies: securing of exactly the adventure's folder, uploads only, on both sides.
    setSingle(2);
    EXPECT_EQ(shown->nextButton()->text(), QStringLiteral("2 sichern"));
    click();
    // An ASSERT, because the next lines read entry 0, which does not exist if the click started
    // nothing.
    ASSERT_EQ(protection().securing.size(), 1);
    // The set names just this adventure's folder. A wider scope would secure other adventures from
    // this station, and a direction other than uploadOnly could bring in more than the copying the
    // button promises.
    const kelvast::SyncScope expected(kelvast::SyncScope::Direction::uploadOnly, QSet<QString>{trip.folder});
    EXPECT_EQ(protection().securing[0].first, expected);
    EXPECT_EQ(protection().securing[0].second, expected);
    EXPECT_EQ(protection().compares, 1);

    // Twice: the second stage of the profile for this adventure.
    setSingle(0);
    EXPECT_EQ(shown->nextButton()->text(), QStringLiteral("Weiter mit Auswählen"));
    click();
    // The stage is stored per adventure folder. The click gets here through the callback that
    // station() hands over.
    EXPECT_EQ(model->workflow().shownStage().value(trip.folder), kelvast::WorkflowStage::select);
    EXPECT_EQ(protection().securing.size(), 1);
}

// The row index runs through the whole test: 0 is the library, 1 the backup, 2 OneDrive, and a
// further destination or the work side comes at 3. The steps build on each other, so each extra
// row is taken away again before the next step counts rows.
TEST_F(SecureStationTest, PlaceRowsOfferTheSetupThatIsMissingAndTheLibraryAlwaysHoldsEverything)
{
    // Turns a row into one line: the name, then percent and count if there is a coverage or else
    // the detail text, then the offer if there is one. A compared backup becomes "Backup | 75 % 3
    // von 4", an unconnected OneDrive "OneDrive | nicht verbunden | Verbinden …".
    const auto summary = [](const QList<PlaceRows::Row>& rows) {
        QStringList lines;
        for (const PlaceRows::Row& row : rows)
            lines << row.name + QStringLiteral(" | ")
                    + (row.coverage ? row.coverage->percentLabel() + QStringLiteral(" ") + row.coverage->countLabel()
                                    : row.detail)
                    + (row.offer.isEmpty() ? QString() : QStringLiteral(" | ") + row.offer);
        return lines;
    };

    // Neither a backup folder nor OneDrive: the backup row says so without
    // an offer (the station's own button offers it); OneDrive still offers.
    std::unique_ptr<SecureStation> shown = station();
    EXPECT_EQ(summary(shown->placeRows()->shownRows()),
              (QStringList{"Bibliothek | 100 % 4", "Backup | noch nicht eingerichtet",
                           "OneDrive | nicht verbunden | Verbinden …"}));
    // A row without an offer has no button, so the accessor gives null. The OneDrive button is
    // asserted before it is clicked further down.
    EXPECT_EQ(shown->placeRows()->offerButton(1), nullptr);
    ASSERT_NE(shown->placeRows()->offerButton(2), nullptr);
    EXPECT_EQ(shown->placeRows()->rowWidgets()[2]->toolTip(), QStringLiteral("OneDrive: nicht verbunden"));
    // A row with coverage shows its bar. A row without one hides the bar and shows the missing
    // part in its place.
    EXPECT_FALSE(shown->placeRows()->rowWidgets()[0]->bar()->isHidden());
    EXPECT_TRUE(shown->placeRows()->rowWidgets()[2]->bar()->isHidden());
    EXPECT_FALSE(shown->placeRows()->rowWidgets()[2]->missingPart()->isHidden());
    QTest::mouseClick(shown->placeRows()->offerButton(2), Qt::LeftButton);
    EXPECT_EQ(model->windowState().setupSheet(), SetupSheet::oneDrive());

    // A further destination is a row of its own, after OneDrive.
    kelvast::CloudConnection target;
    target.id = QStringLiteral("weitere");
    target.placeName = QStringLiteral("Dropbox");
    target.folder = QStringLiteral("Fotos");
    model->cloudTargets().save(target);
    // An ASSERT, since index 3 is read next. The station has to add the row when the target is
    // saved; the trip itself is not touched.
    ASSERT_EQ(shown->placeRows()->shownRows().size(), 4);
    EXPECT_EQ(shown->placeRows()->shownRows()[3].name, QStringLiteral("Dropbox"));
    model->cloudTargets().remove(target.id);
    ASSERT_EQ(shown->placeRows()->shownRows().size(), 3);

    // The work side is a row too once a target and the routing send the
    // adventure there; without a listing it says why, as soon as it knows.
    kelvast::CloudRouting routing = kelvast::CloudRouting::standard();
    // The standard routing does not bring up the work row here, so the work realm is added to the
    // default one. The row needs both this routing and the chosen target from the next call.
    routing.defaultRealms = kelvast::RealmSet{kelvast::Realm::personal, kelvast::Realm::work};
    model->workCloud().setRouting(routing);
    model->workCloud().choose(QStringLiteral("work-1"), kelvast::DriveLocation::personal(), QStringLiteral("Team"),
                              std::nullopt);
    ASSERT_EQ(shown->placeRows()->shownRows().size(), 4);
    EXPECT_EQ(shown->placeRows()->shownRows()[3].name, QStringLiteral("Arbeit"));
    EXPECT_FALSE(shown->placeRows()->shownRows()[3].coverage);
    model->workCloud().refresh({}); // no work account is signed in
    EXPECT_EQ(summary(shown->placeRows()->shownRows())[3],
              QStringLiteral("Arbeit | Das Arbeitskonto ist nicht angemeldet."));
    // Forgets the target and restores the routing, so the row goes away and the checks below again
    // find three rows.
    model->workCloud().forget(QStringLiteral("work-1"));
    model->workCloud().setRouting(kelvast::CloudRouting::standard());
    ASSERT_EQ(shown->placeRows()->shownRows().size(), 3);

    // The rows' setup offer follows the second place: with OneDrive
    // connected but no backup folder, the backup row offers "Einrichten …".
    connectOneDrive(true);
    QCoreApplication::processEvents();
    // The static function and the shown station have to agree on the backup row. At the start of
    // the test, without a second place, the same row had no offer. Now OneDrive is the second
    // place, the station's own button is no longer the setup button, and the row has to offer it.
    EXPECT_EQ(summary(PlaceRows::rows(model->adventurePageFaces(), trip, true))[1],
              QStringLiteral("Backup | noch nicht eingerichtet | Einrichten …"));
    EXPECT_EQ(summary(shown->placeRows()->shownRows())[1],
              QStringLiteral("Backup | noch nicht eingerichtet | Einrichten …"));
    // The earlier click left the OneDrive sheet in the window state. Clearing it makes sure that
    // the sheet found below was put there by this click.
    model->windowState().setSetupSheet(std::nullopt);
    QTest::mouseClick(shown->placeRows()->offerButton(1), Qt::LeftButton);
    EXPECT_EQ(model->windowState().setupSheet(), SetupSheet::backup());

    // A backup folder and OneDrive signed out: OneDrive offers to connect.
    connectOneDrive(false);
    setSecond(true);
    QCoreApplication::processEvents();
    const QStringList rows = summary(shown->placeRows()->shownRows());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], QStringLiteral("Bibliothek | 100 % 4"));
    // Only the absence of the setup offer is checked. The rest of the text depends on a compare,
    // which comes in the next step.
    EXPECT_FALSE(rows[1].contains(QStringLiteral("Einrichten"))) << rows[1].toStdString();
    EXPECT_EQ(rows[2], QStringLiteral("OneDrive | nicht verbunden | Verbinden …"));

    // Compared: the backup row shows its coverage, with percent and count.
    kelvast::Listing inventory;
    QSet<kelvast::Fingerprint> onBackup;
    int i = 0;
    for (const kelvast::LibraryFile& file : trip.photos + trip.videos) {
        // The counter is padded with zeros to 40 digits, so each file gets a different
        // fingerprint. It is raised before use and runs from 1 to 4; the first three go to the
        // backup, and 3 of 4 gives the 75 % expected below.
        const kelvast::Fingerprint print(1000, QStringLiteral("%1").arg(++i, 40, 10, QLatin1Char('0')));
        inventory.insert(file.path, print);
        if (i <= 3)
            onBackup.insert(print);
    }
    // The inventory maps paths to fingerprints, while the backup is only a set of fingerprints.
    // Coverage therefore comes from matching content and not from matching paths. Both are needed
    // for the backup row to show numbers.
    protection().setLibraryInventory(inventory);
    protection().setBackupContents(onBackup);
    QCoreApplication::processEvents();
    EXPECT_EQ(summary(shown->placeRows()->shownRows())[1], QStringLiteral("Backup | 75 % 3 von 4"));
    CoverageRow* backup = shown->placeRows()->rowWidgets()[1];
    EXPECT_EQ(backup->percentLabel()->text(), QStringLiteral("75 %"));
    // 75 % is drawn in plain ink. The green of Palette::ok() is kept for a full row, as the
    // library row shows a few lines down.
    EXPECT_EQ(backup->percentLabel()->colour(), Palette::ink());
    EXPECT_EQ(backup->countLabel()->text(), QStringLiteral("3 von 4"));
    EXPECT_DOUBLE_EQ(backup->bar()->fraction(), 0.75);
    EXPECT_EQ(shown->placeRows()->rowWidgets()[0]->percentLabel()->colour(), Palette::ok());

    // An adventure without recordings: the library row is empty, in ink.
    trip = secureAlpen(0, 0);
    // The station is given the empty trip directly. With 0 of 0 files the share must come out as 0
    // and not as a full or undefined value, so the row does not turn green although nothing is
    // missing.
    shown->setTrip(trip);
    CoverageRow* library = shown->placeRows()->rowWidgets()[0];
    EXPECT_EQ(library->percentLabel()->text(), QStringLiteral("0 %"));
    EXPECT_EQ(library->percentLabel()->colour(), Palette::ink());
    EXPECT_EQ(library->countLabel()->text(), QStringLiteral("0 von 0"));
    EXPECT_DOUBLE_EQ(library->bar()->fraction(), 0.0);
}

TEST(SecurePillTest, GreenWhenTwiceGreyBeforeTheCompareRedOtherwise)
{
    using kelvast::SecureStatus;
    // Dot and text have separate colours. They are equal for the good and the unchecked state, but
    // a warning uses the signal colour for the dot and the alert colour for the text.
    const struct {
        SecureStatus status;
        QColor dot;
        QColor text;
    } cases[] = {{SecureStatus::twice(), Palette::ok(), Palette::ok()},
                 {SecureStatus::unchecked(), Palette::inkMuted(), Palette::inkMuted()},
                 {SecureStatus::single(3), Palette::signal(), Palette::alert()},
                 {SecureStatus::noSecondPlace(), Palette::signal(), Palette::alert()}};
    for (const auto& c : cases) {
        EXPECT_EQ(SecurePill::dotColour(c.status), c.dot) << c.status.label().toStdString();
        EXPECT_EQ(SecurePill::textColour(c.status), c.text) << c.status.label().toStdString();
    }
    SecurePill pill;
    pill.setStatus(SecureStatus::single(1234));
    EXPECT_EQ(pill.text(), QStringLiteral("Nur einmal: 1.234"));
    EXPECT_EQ(pill.accessibleName(), QStringLiteral("Stand: Nur einmal: 1.234"));
    EXPECT_EQ(pill.sizeHint().height(), 28);
}

TEST(CoverageBarTest, TheFillIsAtLeastFourPixelsOnceAboveZeroAndNeverWiderThanTheTrack)
{
    // The fraction is held between 0 and 1, multiplied by the width, raised to 4 if it is above
    // zero, and cut to the track last. 0.001 of 200 is 0.2 and becomes 4. 0.01 of a 3 wide track
    // is also raised to 4 but ends at 3, so the cut has to come after the minimum.
    const struct {
        double fraction;
        double width;
        double fill;
    } cases[] = {{0, 200, 0},   {-0.5, 200, 0},  {0.001, 200, 4}, {0.5, 200, 100},
                 {1, 200, 200}, {1.5, 200, 200}, {0.01, 3, 3}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CoverageBar::fillWidth(c.fraction, c.width), c.fill) << c.fraction << " of " << c.width;
}

TEST_F(SecureStationTest, UnderReduceMotionTheBarTakesItsWidthAtOnceOtherwiseItMoves)
{
    CoverageBar bar(0);
    bar.resize(200, 6);
    bar.show();
    bar.setFraction(0.5);
    EXPECT_DOUBLE_EQ(bar.shownFraction(), 0.5) << "reduce motion is on";
    // From here on the bar is animated. Nothing has to be restored, because TearDown() switches
    // reduced motion off anyway.
    ReduceMotion::setOn(false);
    bar.setFraction(1.0);
    // Read straight after the call, before the event loop could move the animation to its end. The
    // wait below runs the event loop and needs the bar to land on exactly 1.0, not just near it.
    EXPECT_LT(bar.shownFraction(), 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.shownFraction() == 1.0; }, kelvast::testing::defaultWaitMs));
}

// ---- device list ----------------------------------------------------------------

namespace detail_securestationtest {

/// The adventure with the camera of each file as given (photos first; an
/// empty name: no facts).
Trip secureWithCameras(int photos, int videos, const QStringList& cameras)
{
    Trip trip = secureAlpen(photos, videos);
    const QList<kelvast::LibraryFile> files = trip.photos + trip.videos;
    // Stops at the shorter of the two lists. Files beyond the camera names get no facts, and
    // surplus names are ignored. Three names for three photos and one video thus leave the video
    // unnamed.
    for (qsizetype i = 0; i < cameras.size() && i < files.size(); ++i) {
        // Skips the entry altogether instead of storing facts with an empty camera. Such a file
        // ends up in the row "Ohne Gerät".
        if (cameras[i].isEmpty())
            continue;
        kelvast::MediaFacts facts;
        facts.camera = cameras[i];
        trip.facts.insert(files[i].path, facts);
    }
    return trip;
}

} // namespace detail_securestationtest

TEST_F(SecureStationTest, TheDeviceListCountsNamedDevicesAndShowsCoverageOnceCompared)
{
    const struct {
        const char* what;
        Trip trip;
        bool compared;
        // The list appears only when at least one device has a name. The first case still has a
        // row "Ohne Gerät", but the whole widget stays hidden.
        bool shown;
        // Counts named devices only. X-T5 together with unnamed recordings is "1 Gerät", although
        // two rows are listed.
        QString count;
        QStringList rows; ///< name | symbol | counts text or percent and count
    } cases[] = {
        {"only unnamed recordings: hidden",
         secureWithCameras(2, 1, {}),
         false,
         false,
         "0 Geräte",
         {"Ohne Gerät | camera | 2 Fotos · 1 Video"}},
        {"one named device plus unnamed",
         secureWithCameras(3, 0, {"X-T5", "", "X-T5"}),
         false,
         true,
         "1 Gerät",
         {"X-T5 | camera | 2 Fotos", "Ohne Gerät | camera | 1 Foto"}},
        {"equal counts sorted by name",
         secureWithCameras(2, 0, {"Zeta", "Alpha"}),
         false,
         true,
         "2 Geräte",
         {"Alpha | camera | 1 Foto", "Zeta | camera | 1 Foto"}},
        {"more videos than photos: the video symbol",
         secureWithCameras(1, 2, {"Pocket", "Pocket", "Pocket"}),
         false,
         true,
         "1 Gerät",
         {"Pocket | video | 1 Foto · 2 Videos"}},
        {"compared: 100 % only when all lie twice",
         secureWithCameras(3, 1, {"A7", "A7", "Mini", "Mini"}),
         true,
         true,
         "2 Geräte",
         {"A7 | camera | 100 % 2", "Mini | camera | 50 % 1 von 2"}},
    };
    SecureDevices::setOpen(true);
    for (const auto& c : cases) {
        // The new trip goes into both the fixture and the library before the copies are set, so
        // paths and copies belong to the same adventure.
        trip = c.trip;
        services->library->setTrips({trip});
        if (c.compared) {
            // The first file of the trip lies once, the others twice.
            QHash<kelvast::RelativePath, qint64> copies;
            const QList<kelvast::LibraryFile> files = trip.photos + trip.videos;
            // Index 2 gets one copy. In the compared case the files are p0, p1 (A7), p2 and v0
            // (Mini), so their copies are 2, 2, 1, 2. A7 is complete with "100 % 2", Mini has one
            // of two files twice and shows "50 % 1 von 2".
            for (qsizetype i = 0; i < files.size(); ++i)
                copies.insert(files[i].path, i == 2 ? 1 : 2);
            protection().setCopies(copies);
        } else {
            protection().setCopies(std::nullopt);
        }
        // Declared inside the loop, so each case gets a fresh host. The host owns the device list
        // made next and deletes it at the end of the turn.
        QWidget host;
        auto* devices = new SecureDevices(&model->recordingCopies(), trip, &host);
        // A Qt child widget counts as hidden until its parent is shown. Without this call
        // isHidden() would be true for each case and say nothing about the list's own choice.
        host.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(!devices->isHidden(), c.shown) << c.what;
        EXPECT_EQ(devices->header()->count(), c.count) << c.what;
        QStringList rows;
        for (qsizetype i = 0; i < devices->shownRows().size(); ++i) {
            const kelvast::TripDevices::Row& row = devices->shownRows()[i];
            CoverageRow* widget = devices->rowWidgets()[i];
            QString shown;
            // With a coverage the widget shows bar, percent and count. Without one it has no bar,
            // and the counts of photos and videos have to appear in the tool tip and in the
            // accessible name.
            if (widget->coverage()) {
                EXPECT_FALSE(widget->bar()->isHidden()) << c.what;
                shown = widget->percentLabel()->text() + QStringLiteral(" ") + widget->countLabel()->text();
            } else {
                EXPECT_TRUE(widget->bar()->isHidden()) << c.what;
                shown = kelvast::countsText(row.photos, row.videos);
                EXPECT_EQ(widget->toolTip(), shown) << c.what;
                EXPECT_EQ(widget->accessibleName(), SecureDevices::name(row) + QStringLiteral(", ") + shown) << c.what;
            }
            rows << SecureDevices::name(row) + QStringLiteral(" | ") + SecureDevices::symbol(row)
                    + QStringLiteral(" | ") + shown;
        }
        // The order is part of the check: the device with more recordings comes first, and equal
        // counts go by name, so Alpha stands before Zeta.
        EXPECT_EQ(rows, c.rows) << c.what;
    }
}

TEST_F(SecureStationTest, TheStoredSettingOpensAndClosesTheListOfEveryAdventure)
{
    trip = secureWithCameras(2, 0, {"X-T5", "X-T5"});
    Trip other = secureWithCameras(1, 0, {"A7"});
    // A different folder makes this a second adventure. The setting is shared, so its list has to
    // follow although only the other one is clicked.
    other.folder = QStringLiteral("2025/Lofoten");
    QWidget host;
    auto* first = new SecureDevices(&model->recordingCopies(), trip, &host);
    auto* second = new SecureDevices(&model->recordingCopies(), other, &host);
    host.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(SecureDevices::isOpen()) << "closed by default";
    EXPECT_TRUE(first->list()->isHidden());
    EXPECT_EQ(first->header()->toolTip(), QStringLiteral("Zeigt je Gerät, wie viel schon zweimal liegt"));
    EXPECT_FALSE(first->header()->isChecked());

    QTest::mouseClick(first->header(), Qt::LeftButton);
    // The setting is read back from the store right after the click, before the test runs events,
    // so saving must not be put off.
    EXPECT_EQ(defaults().boolean(SecureDevices::openKey), true) << "stored at once";
    EXPECT_FALSE(first->list()->isHidden());
    EXPECT_FALSE(second->list()->isHidden()) << "every adventure's list follows";
    EXPECT_EQ(second->header()->toolTip(), QStringLiteral("Geräte zuklappen"));
    EXPECT_TRUE(second->header()->isChecked());

    // A station made later opens as stored.
    auto* third = new SecureDevices(&model->recordingCopies(), other, &host);
    // The host is already visible, and Qt does not show a child that is added afterwards, so this
    // one needs its own show().
    third->show();
    EXPECT_FALSE(third->list()->isHidden());

    // Closing fades the lists out (0.2 s under reduce motion), then hides them.
    QTest::mouseClick(second->header(), Qt::LeftButton);
    // The stored value changes with the click, while the lists are still fading. Only the hiding
    // is waited for below.
    EXPECT_EQ(defaults().boolean(SecureDevices::openKey), false);
    for (SecureDevices* devices : {first, second, third})
        EXPECT_TRUE(
            QTest::qWaitFor([devices] { return devices->list()->isHidden(); }, kelvast::testing::defaultWaitMs));
    EXPECT_FALSE(first->header()->isChecked());
}

// ---- the station on the adventure page --------------------------------------------

TEST_F(SecureStationTest, TheAdventurePageShowsTheStationWhileTheStageSichernIsChosen)
{
    model->setUsageMode(kelvast::UsageMode::solo);
    setSecond(true);
    setSingle(2);
    // The stage is chosen before the page exists, so the page has to open with the station from
    // the stored stage.
    AdventurePage::showStage(0, trip, model->adventurePageFaces());
    AdventurePage page(model->adventurePageFaces(), trip);
    page.resize(1000, 800);
    page.show();
    QCoreApplication::processEvents();
    ASSERT_NE(page.secureStation(), nullptr);
    // The page holds one station at a time, so the summit station must not exist beside this one.
    EXPECT_EQ(page.summitStation(), nullptr);
    EXPECT_EQ(page.secureStation()->pill()->text(), QStringLiteral("Nur einmal: 2"));
    EXPECT_EQ(page.secureStation()->nextButton()->text(), QStringLiteral("2 sichern"));

    // Secured: "Weiter mit Auswählen" takes the page to the second stage.
    setSingle(0);
    QCoreApplication::processEvents();
    QTest::mouseClick(page.secureStation()->nextButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.stepper()->selected(), 1);
    // The click removed the station the button belonged to. A pointer kept from before would
    // dangle, which is why this test asks the page again each time.
    EXPECT_EQ(page.secureStation(), nullptr);

    // A new recording of the adventure reaches the station.
    AdventurePage::showStage(0, trip, model->adventurePageFaces());
    Trip grown = trip;
    grown.photos.append(secureStationFile(trip.folder + QStringLiteral("/neu.jpg")));
    // The copies set earlier cover only the four old files. The new photo has no entry there and
    // counts as lying once, which gives "Nur einmal: 1". The folder is unchanged, and that is how
    // the page knows it is the same adventure.
    services->library->setTrips({grown});
    QCoreApplication::processEvents();
    ASSERT_NE(page.secureStation(), nullptr);
    EXPECT_EQ(page.secureStation()->pill()->text(), QStringLiteral("Nur einmal: 1"));
    // The change of stage runs through a graphics effect on the step section. The picture is taken
    // after the effect is gone, so it does not show a half finished change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.stepSection()->graphicsEffect() == nullptr; },
                                kelvast::testing::defaultWaitMs));
    saveGrab(&page, QStringLiteral("AdventurePageSecureStation"), QSize(1000, 800));
}

// ---- six states, saved for a person to look at ------------------------------------

TEST_F(SecureStationTest, TheStationInSixStates)
{
    // Three names for four files: two photos of one camera, one of another, and the video without
    // a device. The pictures thus show named rows and the unnamed one. The list is opened so that
    // these rows are visible.
    trip = secureWithCameras(3, 1, {"ILCE-7M4", "ILCE-7M4", "DJI Mini 4 Pro"});
    services->library->setTrips({trip});
    SecureDevices::setOpen(true);
    std::unique_ptr<SecureStation> shown = station();
    // Runs events first so that the picture shows the new state, and asks for the height each time
    // because band and button come and go. A failed picture is only recorded, so the remaining
    // states are still saved.
    const auto grabbed = [&](const QString& name) {
        QCoreApplication::processEvents();
        const QImage image = saveGrab(shown.get(), name, QSize(900, shown->sizeHint().height()));
        EXPECT_FALSE(image.isNull()) << name.toStdString();
    };

    setSecond(true);
    grabbed(QStringLiteral("SecureStationNotCompared"));
    EXPECT_EQ(shown->nextButton()->text(), QStringLiteral("Prüfen"));

    protection().setCompare(secureComparing(120, 480, true));
    protection().setPhase(StationPhase::hashing, QStringLiteral("SSD"), {120, 480, 0, 0});
    grabbed(QStringLiteral("SecureStationFirstCompare"));
    EXPECT_TRUE(shown->band()->line()->text().startsWith(QStringLiteral("Quorvel richtet sich ein.")));

    // The compare and the phase are both cleared before the copies are set. If either were left
    // running, the band would wait for it and the button "2 sichern" would stay hidden.
    protection().setCompare(std::nullopt);
    protection().setPhase(StationPhase::idle);
    setSingle(2);
    grabbed(QStringLiteral("SecureStationSingleCopies"));
    EXPECT_EQ(shown->nextButton()->text(), QStringLiteral("2 sichern"));

    // The track fills by bytes here, 300 of 1000, while the line counts files, 1 of 2.
    protection().setPhase(StationPhase::copying, QStringLiteral("Backup"), {1, 2, 300, 1000});
    protection().setRemaining(45);
    grabbed(QStringLiteral("SecureStationSecuring"));
    EXPECT_TRUE(shown->nextButton()->isHidden());

    protection().setPhase(StationPhase::idle);
    // The time left is set apart from the phase, so it is cleared by hand.
    protection().setRemaining(std::nullopt);
    setSingle(0);
    grabbed(QStringLiteral("SecureStationTwice"));
    // Only the pill is checked. Whether a button follows depends on the usage mode, which this
    // test does not set.
    EXPECT_EQ(shown->pill()->text(), QStringLiteral("Zweimal gesichert"));

    // The copies still say that everything lies twice. Losing the second place outranks that, so
    // the station goes back to offering the backup setup.
    setSecond(false);
    grabbed(QStringLiteral("SecureStationNoSecondPlace"));
    EXPECT_EQ(shown->nextButton()->text(), QStringLiteral("Backup einrichten …"));
    EXPECT_EQ(shown->accessibleName(), QStringLiteral("Sicherung"));
}

} // namespace quorvel::testing
