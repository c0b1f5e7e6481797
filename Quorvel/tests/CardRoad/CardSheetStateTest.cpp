// What is said about a card: the state built from a card's facts (every
// situation in its order, every flow step, the checklist, the problem line,
// the wordings of one file), the facts gathered from the model's stores, and
// the destination rows of a planned import.

#include "Quorvel/CardRoad/CardSheetState.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CardRoad/CardRoadModel.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/RoadReports.h"

#include <QSignalBlocker>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_cardsheetstatetest {

using SheetKind = CardSheetState::Action::Kind;
using SheetMark = CardSheetState::ChecklistItem::Mark;
using SheetStep = kelvast::CardFlow::Step;
using SheetPlace = kelvast::CardFlow::SecondPlace;
using SheetAction = CardSheetState::Action;

// Dereferences the result of make without a check, so callers must pass text that make accepts as
// a relative path.
kelvast::RelativePath statePath(const QString& text)
{
    return *kelvast::RelativePath::make(text);
}

// Builds a card file below DCIM/100CANON/. The group is the lower-cased name up to the first dot,
// so A.ARW and A.XMP both land in group "a"; the model test below relies on this to have a photo
// and its sidecar counted as one recording.
kelvast::CardItem stateItem(const QString& name, kelvast::MediaKind kind = kelvast::MediaKind::photo,
                            qint64 size = 1000)
{
    kelvast::CardItem item;
    item.path = statePath(QStringLiteral("DCIM/100CANON/") + name);
    item.kind = kind;
    item.group = name.section(QLatin1Char('.'), 0, 0).toLower();
    item.size = size;
    // A fixed capture time in UTC keeps the item independent of the clock and time zone of the
    // machine running the tests.
    item.captured = QDateTime(QDate(2026, 5, 1), QTime(9, 0), QTimeZone::utc());
    return item;
}

/// A compared card of four recordings, all in the library and checked, two
/// of them twice; the library on "T7"; nothing running.
CardSheetFacts baseFacts()
{
    // Tests start from this state and change just the facts they are about. It would lead to
    // "Sicher auf T7. Noch nicht frei." with the button "Nach Backup sichern", so any other
    // expected wording comes from the facts a test sets itself.
    CardSheetFacts facts;
    facts.id = QStringLiteral("/media/u/EOS");
    facts.deviceName = QStringLiteral("Canon EOS R6");
    facts.vendorLabel = QStringLiteral("Canon");
    facts.volumeName = QStringLiteral("EOS_DIGITAL");
    facts.cardItems = 4;
    facts.cardRecordings = 4;
    facts.libraryFolder = QStringLiteral("/media/u/T7/Bibliothek");
    facts.libraryDrive = QStringLiteral("T7");
    facts.isChecked = true;
    // The order is total, in the library, in a second place, content checked. With {4, 4, 2, 4}
    // the checklist reads "alle 4 Aufnahmen", "alle 4 Aufnahmen" for the content and "2 von 4" for
    // the second copy. The last two numbers are easily swapped, because the checklist shows the
    // content check before the second copy.
    facts.standing = kelvast::CardSafety::Standing{4, 4, 2, 4};
    facts.flowStep = SheetStep::secureOnward;
    facts.secondPlace = SheetPlace::backup;
    // Clock and zone are facts as well, so wordings with a time can be tested exactly. 10:00 UTC
    // on this day is 12:00 in Berlin, which is two hours ahead in May.
    facts.now = QDateTime(QDate(2026, 5, 4), QTime(10, 0), QTimeZone::utc());
    facts.zone = QTimeZone("Europe/Berlin");
    return facts;
}

// Lifts the setters for copies and phase into public access, so that a test can put the protection
// into a state directly.
class StateProtection : public Protection {
public:
    using Protection::Protection;
    using Protection::setCopies;
    using Protection::setPhase;
    // Does nothing, so no comparison starts from here and the copy counts stay those a test passed
    // to setCopies.
    void startCompare() override {}
};

// Same approach as StateProtection: a test sets the run state and the pause by hand and needs no
// real night run.
class StateNight : public NightUploadService {
public:
    using NightUploadService::NightUploadService;
    using NightUploadService::setPausedUntil;
    using NightUploadService::setRunState;
};

// A session whose results, content checks and plan are set by the test. Importing and verifying do
// nothing, so no card has to exist at the mount path.
class StateSession : public CardSession {
public:
    using CardSession::CardSession;
    using CardSession::setContentChecks;
    using CardSession::setResults;
    void startImport() override {}
    void verify() override {}
    // Puts the session into the compared state without reading a card: it ends the comparison and
    // then records the library generation the results count for. Pass the store's current
    // generation.
    void compared(qint64 generation)
    {
        stopComparison();
        setCheckedGeneration(generation);
    }
    // Writes the member directly, so a test decides on its own which steps are planned and which
    // files are held back.
    void setPlan(const kelvast::ImportPlan& plan) { m_plan = plan; }
};

// Hands the model the test doubles above. The model owns what the factories return; the raw
// pointers here are just a way for tests to reach the objects afterwards. They are null until the
// matching factory has run and dangle once the owner has destroyed the object.
class StateServices : public AppServices {
public:
    ReadyLibrary* library = nullptr;
    StateProtection* protection = nullptr;
    StateNight* night = nullptr;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<SetVolumesMonitor>(); }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<ReadyLibrary>();
        // The pointer is noted before the unique_ptr is returned, because the local variable no
        // longer holds the object after that. The two factories below do the same.
        library = made.get();
        return made;
    }
    std::unique_ptr<Protection> makeProtection(LibraryStore& store, kelvast::OneDriveService& drive) override
    {
        auto made = std::make_unique<StateProtection>(store, drive);
        protection = made.get();
        return made;
    }
    std::unique_ptr<NightUploadService> makeNightUpload(Protection& owner) override
    {
        auto made = std::make_unique<StateNight>(owner);
        night = made.get();
        return made;
    }
    std::unique_ptr<CardSession> makeCardSession(const MountedVolume& volume, const kelvast::CameraCard& card,
                                                 LibraryStore& store) override
    {
        auto made = std::make_unique<StateSession>(volume, card, store);
        // The session counts as compared from the moment it is created, so the sheet does not stop
        // at "Ich vergleiche die Karte mit der Bibliothek …" before a test has set its results.
        made->compared(store.generation());
        return made;
    }
};

} // namespace detail_cardsheetstatetest

using namespace detail_cardsheetstatetest;

// Pins the precedence of the situations. Most rows set facts that fit more than one situation, and
// the expected texts show which of them wins. When a situation is added or moved in
// buildCardSheetState, the overlap with its neighbours belongs here as a row of its own.
TEST(CardSheetStateBuild, TheFirstMatchingSituationDecidesInItsOrder)
{
    struct Row {
        const char* name;
        std::function<void(CardSheetFacts&)> set;
        QString sentence;
        std::optional<QString> detail;
        std::optional<SheetAction> action;
    };
    const QList<Row> rows{
        {"no library folder comes before everything",
         [](CardSheetFacts& f) {
             // Four situations fit at once: no folder, library not reachable, released, importing.
             // The question for the folder must win, since nothing else can be said about a card
             // without a library to compare it with.
             f.libraryHasFolder = false, f.libraryReachable = false, f.isReleased = true, f.isImporting = true;
         },
         "Wohin gehören die Fotos?", QStringLiteral("Wähl einmal den Ordner auf deiner SSD."),
         SheetAction{QStringLiteral("Bibliothek wählen …"), SheetKind::chooseLibrary, false}},
        {"offline library before a recorded release",
         [](CardSheetFacts& f) { f.libraryReachable = false, f.isReleased = true; }, "Steck T7 an.",
         QStringLiteral("Dann vergleicht Quorvel die Karte mit der Bibliothek."), std::nullopt},
        {"release before import and content check",
         [](CardSheetFacts& f) {
             // Release, import and content check all apply here. The release decides, and so
             // neither "Sichere …" nor "1 von 2 Dateien" shows up.
             f.isReleased = true, f.isImporting = true, f.verifying = std::make_pair(qint64(1), qint64(2));
         },
         "Die Karte ist frei.", QStringLiteral("Formatieren tust du in der Kamera."),
         SheetAction{QStringLiteral("Fertig"), SheetKind::close, false}},
        {"import before the comparison",
         [](CardSheetFacts& f) {
             // Importing while not yet compared shows the import. The total of 1200 also checks
             // the German grouping: it has to come out as "1.200".
             f.isImporting = true, f.isChecked = false, f.importDoneFiles = 3, f.importTotalFiles = 1200;
             f.importedBytesText = QStringLiteral("3 MB von 1,2 GB");
         },
         "Sichere 3 von 1.200 Dateien …", QStringLiteral("3 MB von 1,2 GB"),
         SheetAction{QStringLiteral("Abbrechen"), SheetKind::cancel, true}},
        {"not compared", [](CardSheetFacts& f) { f.isChecked = false; },
         "Ich vergleiche die Karte mit der Bibliothek …", std::nullopt, std::nullopt},
        {"content check before the protection",
         [](CardSheetFacts& f) {
             // wantsRelease together with protectionBusy would be enough for "Ich sichere weiter
             // …", as the next row shows; the running content check comes first.
             f.verifying = std::make_pair(qint64(1), qint64(4)), f.wantsRelease = true, f.protectionBusy = true;
         },
         "Ich prüfe die Inhalte …", QStringLiteral("1 von 4 Dateien"),
         SheetAction{QStringLiteral("Abbrechen"), SheetKind::cancel, true}},
        {"securing onward while the protection copies",
         [](CardSheetFacts& f) {
             // The detail takes the first two counts, 2 of 9 files; the other two numbers do not
             // appear in the text. The place "both" is what makes the sentence name the backup and
             // OneDrive.
             f.wantsRelease = true, f.protectionBusy = true, f.phase = Protection::Phase::copying;
             f.phaseCounts = {2, 9, 500, 2000};
             f.secondPlace = SheetPlace::both;
         },
         "Ich sichere weiter ins Backup und nach OneDrive …", QStringLiteral("2 von 9 Dateien"), std::nullopt},
        {"the protection's work without the user's wish is the flow's",
         [](CardSheetFacts& f) { f.protectionBusy = true, f.phase = Protection::Phase::hashing; },
         "Sicher auf T7. Noch nicht frei.", std::nullopt,
         SheetAction{QStringLiteral("Nach Backup sichern"), SheetKind::secure}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Fresh facts for each row, so nothing a previous row has set can leak into the next.
        CardSheetFacts facts = baseFacts();
        row.set(facts);
        const CardSheetState state = buildCardSheetState(facts);
        EXPECT_EQ(state.sentence, row.sentence);
        EXPECT_EQ(state.detail, row.detail);
        // Items and recordings are both 4 in the base facts, hence "4 Dateien" and not
        // "Aufnahmen". The kicker must be the same in every row, whichever situation has won.
        EXPECT_EQ(state.action, row.action);
        // The kicker and the trail are always there.
        EXPECT_EQ(state.kicker, QStringLiteral("Canon EOS R6 · EOS_DIGITAL · 4 Dateien"));
    }
}

TEST(CardSheetStateBuild, ProgressWorkAndFlagsOfTheWorkingSituations)
{
    CardSheetFacts facts = baseFacts();
    facts.isImporting = true;
    facts.planSteps = 1;
    facts.importTotalFiles = 1;
    // No progress report yet: 0 of the plan's steps and an empty, present bar.
    CardSheetState state = buildCardSheetState(facts);
    EXPECT_EQ(state.sentence, QStringLiteral("Sichere 0 von einer Datei …"));
    // An empty optional does not equal 0.0, so this also proves that a progress is present.
    EXPECT_EQ(state.progress, 0.0);
    EXPECT_FALSE(state.showsReport);

    facts = baseFacts();
    facts.isChecked = false;
    state = buildCardSheetState(facts);
    EXPECT_TRUE(state.isWorking);
    EXPECT_FALSE(state.progress.has_value());

    // A total below 2 divides by 1.
    facts = baseFacts();
    // 1 of 1 gives 1 / 1 = 1.0. With 0 of 0 below, the divisor is raised to 1 and the result is 0
    // / 1 = 0.0 instead of a division by zero.
    facts.verifying = std::make_pair(qint64(1), qint64(1));
    EXPECT_EQ(buildCardSheetState(facts).progress, 1.0);
    facts.verifying = std::make_pair(qint64(0), qint64(0));
    EXPECT_EQ(buildCardSheetState(facts).progress, 0.0);

    facts = baseFacts();
    // While the protection is still listing there is no total to measure against: the sheet is
    // working but has no progress. As soon as the phase changes to copying, the same facts yield a
    // bar.
    facts.wantsRelease = true, facts.protectionBusy = true, facts.phase = Protection::Phase::listing;
    state = buildCardSheetState(facts);
    EXPECT_TRUE(state.isWorking);
    EXPECT_FALSE(state.progress.has_value());
    EXPECT_EQ(state.sentence, QStringLiteral("Ich sichere weiter ins Backup …"));
    // 1 of 4 and 500 of 2000 are both a quarter, so 0.25 is right for the file counts as well as
    // for the second pair.
    facts.phase = Protection::Phase::copying, facts.phaseCounts = {1, 4, 500, 2000};
    EXPECT_EQ(buildCardSheetState(facts).progress, 0.25);

    facts = baseFacts();
    // A released card is free and shows no checklist, although the base facts still say that two
    // recordings lack a second copy. The recorded release outweighs the standing.
    facts.isReleased = true;
    state = buildCardSheetState(facts);
    EXPECT_TRUE(state.isFree);
    EXPECT_FALSE(state.checklist.has_value());
}

// Runs through the flow steps and, where a night run changes the sheet, through both variants. At
// night a button for work the run does anyway is made quiet (checking contents) or dropped
// (securing onward, waiting for copies); a free card looks the same either way.
TEST(CardSheetStateBuild, EveryFlowStepWithAndWithoutANightRun)
{
    struct Row {
        const char* name;
        SheetStep step;
        bool night;
        QString sentence;
        std::optional<QString> detail;
        std::optional<SheetAction> action;
        bool checklist;
        bool free;
    };
    // The facts shared by the rows are set in the loop below. They keep entries (3) and plan steps
    // (2) apart on purpose: the copy row then says "3 Dateien gibt es nur auf der Karte." while
    // its button offers "2 Dateien sichern", since a file without a plan step cannot be copied.
    const QList<Row> rows{
        {"copy", SheetStep::copy, false, "3 Dateien gibt es nur auf der Karte.", std::nullopt,
         SheetAction{QStringLiteral("2 Dateien sichern"), SheetKind::secure}, false, false},
        {"check contents", SheetStep::checkContents, false, "Sicher auf T7. Noch nicht frei.", std::nullopt,
         SheetAction{QStringLiteral("Inhalt jetzt prüfen"), SheetKind::secure, false}, true, false},
        {"check contents at night: quiet", SheetStep::checkContents, true, "Sicher auf T7. Noch nicht frei.",
         std::nullopt, SheetAction{QStringLiteral("Inhalt jetzt prüfen"), SheetKind::secure, true}, true, false},
        {"secure onward", SheetStep::secureOnward, false, "Sicher auf T7. Noch nicht frei.", std::nullopt,
         SheetAction{QStringLiteral("Nach Backup sichern"), SheetKind::secure}, true, false},
        {"secure onward at night: no button", SheetStep::secureOnward, true, "Sicher auf T7. Noch nicht frei.",
         std::nullopt, std::nullopt, true, false},
        {"wait for copies", SheetStep::waitForCopies, false, "Sicher auf T7. Noch nicht frei.",
         QStringLiteral("OneDrive wartet auf WLAN, danach geht es weiter."),
         SheetAction{QStringLiteral("Nach Backup sichern"), SheetKind::secure}, true, false},
        {"wait for copies at night", SheetStep::waitForCopies, true, "Sicher auf T7. Noch nicht frei.",
         QStringLiteral("OneDrive wartet auf WLAN, danach geht es weiter."), std::nullopt, true, false},
        {"needs a second place", SheetStep::needsSecondPlace, false, "Die Karte ist noch nicht frei.",
         QStringLiteral("Für die zweite Kopie fehlt ein Backup."),
         SheetAction{QStringLiteral("Backup einrichten …"), SheetKind::setUpBackup}, false, false},
        {"stuck without a failed copy", SheetStep::stuck, false, "Die Karte ist noch nicht frei.",
         QStringLiteral("3 Einträge liegen nur auf der Karte. Sichere sie von Hand, bevor du die Karte formatierst."),
         SheetAction{QStringLiteral("Liste ansehen"), SheetKind::showReport}, false, false},
        {"free", SheetStep::free, true, "Die Karte ist frei.", std::nullopt,
         SheetAction{QStringLiteral("Fertig"), SheetKind::close}, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CardSheetFacts facts = baseFacts();
        facts.flowStep = row.step;
        facts.nightRunning = row.night;
        // Set for every row, although just the copy and stuck steps expect the number in their
        // texts. The others thereby show that they do not mention it.
        facts.entries = 3;
        facts.planSteps = 2;
        facts.newShots = 2;
        facts.destinationRows = 1;
        // Waiting for Wi-Fi applies to all rows, but the line about it is expected just where the
        // flow waits for copies.
        facts.cloudWaitsForWiFi = true;
        const CardSheetState state = buildCardSheetState(facts);
        EXPECT_EQ(state.sentence, row.sentence);
        EXPECT_EQ(state.detail, row.detail);
        EXPECT_EQ(state.action, row.action);
        EXPECT_EQ(state.checklist.has_value(), row.checklist);
        EXPECT_EQ(state.isFree, row.free);
        EXPECT_TRUE(state.showsReport);
        EXPECT_FALSE(state.problem.has_value());
    }
}

// The backup disk is unplugged and nothing else takes the second copy: the
// sheet names the disk and offers no button that could not act.
TEST(CardSheetStateBuild, AMissingBackupDiskIsNamedAndOffersNoButton)
{
    // Both rows have the same missing disk. The wish to release the card decides the wording:
    // without it the sheet simply asks for the disk, with it the sheet adds that the work goes on
    // by itself.
    struct Row {
        const char* name;
        SheetStep step;
        bool wantsRelease;
        std::optional<QString> detail;
    };
    const QList<Row> rows{
        {"not asked yet", SheetStep::secureOnward, false, QStringLiteral("Steck QBACKUP an.")},
        {"asked: goes on by itself", SheetStep::waitForCopies, true,
         QStringLiteral("Steck QBACKUP an. Dann sichert Quorvel von selbst weiter.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CardSheetFacts facts = baseFacts();
        facts.flowStep = row.step;
        facts.wantsRelease = row.wantsRelease;
        facts.secondPlace = SheetPlace::backup;
        // This one fact removes the button. The same steps offer "Nach Backup sichern" in the
        // table of flow steps, where no disk is missing.
        facts.backupDriveMissing = QStringLiteral("QBACKUP");
        const CardSheetState state = buildCardSheetState(facts);
        EXPECT_EQ(state.sentence, QStringLiteral("Sicher auf T7. Noch nicht frei."));
        EXPECT_EQ(state.detail, row.detail);
        // The sentence and the checklist stay as they are for a reachable backup; just the detail
        // and the button depend on the missing disk.
        EXPECT_FALSE(state.action.has_value());
        EXPECT_TRUE(state.checklist.has_value());
        EXPECT_TRUE(state.showsReport);
    }
}

// The backup disk is plugged in, but what is stored of it cannot tell it
// from another disk, or the backup is no second place (it lies on the
// library's disk or inside it): the sheet says so and offers to choose the
// backup again, never to plug in a disk that is plugged in, nor to secure
// onto a place that would fail with the library.
TEST(CardSheetStateBuild, ABackupThatCannotTakeTheSecondCopyIsNamedWithAnotherBackupToChoose)
{
    const QString unrecognized =
        QStringLiteral("QBACKUP ist angesteckt, lässt sich aber nicht sicher als dein Backup wiedererkennen.");
    const QString sameDisk =
        QStringLiteral("Der Ordner liegt auf derselben Platte wie die Bibliothek. Fällt sie aus, wären beide weg.");
    // Two steps times two reasons make four cases. The outcome must depend on the reason alone,
    // not on whether the user has already asked for the release.
    for (const SheetStep step : {SheetStep::secureOnward, SheetStep::waitForCopies}) {
        for (const bool secondPlace : {true, false}) {
            CardSheetFacts facts = baseFacts();
            facts.flowStep = step;
            facts.wantsRelease = step == SheetStep::waitForCopies;
            facts.secondPlace = SheetPlace::backup;
            // Exactly one of the two reasons is set in each pass, so each is shown to be enough
            // for the button on its own.
            if (secondPlace)
                facts.backupDiskUnrecognized = unrecognized;
            else
                facts.backupNotSecondPlace = sameDisk;
            const CardSheetState state = buildCardSheetState(facts);
            EXPECT_FALSE(state.isFree);
            // The text for an unrecognized disk gets the request to choose again appended. The
            // text for a backup on the library's own disk is shown unchanged.
            EXPECT_EQ(state.detail,
                      secondPlace ? unrecognized + QStringLiteral(" Wähl das Backup noch einmal.") : sameDisk);
            ASSERT_TRUE(state.action.has_value());
            EXPECT_EQ(state.action->title, QStringLiteral("Anderes Backup wählen …"));
            EXPECT_EQ(state.action->kind, CardSheetState::Action::Kind::setUpBackup);
        }
    }
}

// The library's folder lies on a disk that is plugged in but is not the one
// stored for the library: the sheet says so and offers to choose it again.
TEST(CardSheetStateBuild, AnUnrecognizedLibraryDiskIsNamedWithTheLibraryToChoose)
{
    CardSheetFacts facts = baseFacts();
    // An unreachable library alone leads to the request to plug the disk in. The text set below
    // overrides that, because the disk is already there and plugging it in would not help.
    facts.libraryReachable = false;
    facts.libraryDrive = QStringLiteral("QLIB");
    const QString said = QStringLiteral("QLIB ist angesteckt, lässt sich aber nicht sicher als deine Bibliothek "
                                        "wiedererkennen.");
    facts.libraryDiskUnrecognized = said;
    const CardSheetState state = buildCardSheetState(facts);
    EXPECT_FALSE(state.isFree);
    EXPECT_EQ(state.sentence, QStringLiteral("Wähl die Bibliothek noch einmal."));
    EXPECT_EQ(state.detail, said);
    ASSERT_TRUE(state.action.has_value());
    EXPECT_EQ(state.action->title, QStringLiteral("Bibliothek wählen …"));
    EXPECT_EQ(state.action->kind, CardSheetState::Action::Kind::chooseLibrary);
    // Away, it is asked for.
    facts.libraryDiskUnrecognized.reset();
    EXPECT_EQ(buildCardSheetState(facts).sentence, QStringLiteral("Steck QLIB an."));
}

// The place of the second copy has no room left: the sheet says why and
// what to do, and offers the other way instead of asking again in vain.
TEST(CardSheetStateBuild, APlaceWithoutRoomIsNamedWithWhatToDo)
{
    // The detail is the given reason followed by advice, and the place decides the advice and the
    // button. A full backup disk leads to "Anderes Backup wählen …"; a full OneDrive leads to
    // "Backup einrichten …", since the way out is then a backup.
    struct Row {
        const char* name;
        SheetStep step;
        SheetPlace place;
        const char* reason;
        const char* detail;
        const char* button;
    };
    const QList<Row> rows{
        {"full backup disk", SheetStep::secureOnward, SheetPlace::backup, "Auf „QBACKUP“ ist kein Platz mehr frei.",
         "Auf „QBACKUP“ ist kein Platz mehr frei. Mach dort Platz oder wähl ein anderes Backup.",
         "Anderes Backup wählen …"},
        {"full backup disk, asked", SheetStep::waitForCopies, SheetPlace::backup,
         "Auf „QBACKUP“ ist kein Platz mehr frei.",
         "Auf „QBACKUP“ ist kein Platz mehr frei. Mach dort Platz oder wähl ein anderes Backup.",
         "Anderes Backup wählen …"},
        {"full OneDrive", SheetStep::secureOnward, SheetPlace::oneDrive, "OneDrive ist voll.",
         "OneDrive ist voll. Mach dort Platz oder richte ein Backup ein.", "Backup einrichten …"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CardSheetFacts facts = baseFacts();
        facts.flowStep = row.step;
        facts.secondPlace = row.place;
        // The reason comes from a plain char array with German quotation marks, so it has to be
        // decoded as UTF-8 explicitly, like the expected texts below.
        facts.secondCopyNoRoom = QString::fromUtf8(row.reason);
        const CardSheetState state = buildCardSheetState(facts);
        EXPECT_EQ(state.sentence, QStringLiteral("Sicher auf T7. Noch nicht frei."));
        EXPECT_EQ(state.detail, QString::fromUtf8(row.detail));
        ASSERT_TRUE(state.action.has_value());
        EXPECT_EQ(state.action->title, QString::fromUtf8(row.button));
        // The button opens the setup of a backup in all rows. Offering to secure again would run
        // into the same full place.
        EXPECT_EQ(state.action->kind, CardSheetState::Action::Kind::setUpBackup);
    }
}

// One is written as a word in German ("eine Datei", "ein Eintrag") and takes a different verb
// form, so each sentence with a count needs its own case for one. Zero and missing names are
// covered along with it.
TEST(CardSheetStateBuild, OneFileAndEmptyWordings)
{
    CardSheetFacts facts = baseFacts();
    // One entry and one plan step: the sentence and the button each have to switch to the
    // singular.
    facts.flowStep = SheetStep::copy, facts.entries = 1, facts.planSteps = 1;
    CardSheetState state = buildCardSheetState(facts);
    EXPECT_EQ(state.sentence, QStringLiteral("Eine Datei gibt es nur auf der Karte."));
    EXPECT_EQ(state.action->title, QStringLiteral("Eine Datei sichern"));

    facts = baseFacts();
    // The total decides between singular and plural here, so 0 of 1 reads "0 von einer Datei".
    facts.isImporting = true, facts.importDoneFiles = 0, facts.importTotalFiles = 1;
    EXPECT_EQ(buildCardSheetState(facts).sentence, QStringLiteral("Sichere 0 von einer Datei …"));

    struct Kicker {
        const char* name;
        std::optional<QString> device;
        qint64 items;
        qint64 recordings;
        QString expected;
    };
    // The noun depends on whether there are more files than recordings. 2 items with 1 recording
    // give "eine Aufnahme"; 1 and 1 give "eine Datei"; 2500 and 1200 give "1.200 Aufnahmen",
    // counting recordings and not files. An empty card has equal counts and so reads "0 Dateien".
    // Without a device name the vendor label with "-Karte" takes its place.
    for (const Kicker& row : QList<Kicker>{
             {"one photo and its sidecar", std::nullopt, 2, 1, "Canon-Karte · EOS_DIGITAL · eine Aufnahme"},
             {"one photo alone", std::nullopt, 1, 1, "Canon-Karte · EOS_DIGITAL · eine Datei"},
             {"an empty card", std::nullopt, 0, 0, "Canon-Karte · EOS_DIGITAL · 0 Dateien"},
             {"recordings and sidecars", QStringLiteral("R6"), 2500, 1200, "R6 · EOS_DIGITAL · 1.200 Aufnahmen"},
         }) {
        SCOPED_TRACE(row.name);
        facts = baseFacts();
        facts.deviceName = row.device;
        facts.cardItems = row.items;
        facts.cardRecordings = row.recordings;
        EXPECT_EQ(buildCardSheetState(facts).kicker, row.expected);
    }

    // Stuck with one entry and a failed copy.
    facts = baseFacts();
    // The failed copy still has a plan step, so it can be repeated: the detail warns about
    // formatting and the button tries again.
    facts.flowStep = SheetStep::stuck, facts.entries = 1, facts.planSteps = 1, facts.copyFailed = true;
    state = buildCardSheetState(facts);
    EXPECT_EQ(state.detail,
              QStringLiteral("Ein Eintrag liegt nur auf der Karte. Formatierst du die Karte, ist er weg."));
    EXPECT_EQ(state.action, (SheetAction{QStringLiteral("Noch einmal versuchen"), SheetKind::secure, false}));
    // A failed copy without plan steps cannot be tried again: the list.
    facts.planSteps = 0;
    state = buildCardSheetState(facts);
    EXPECT_EQ(
        state.detail,
        QStringLiteral("Ein Eintrag liegt nur auf der Karte. Sichere ihn von Hand, bevor du die Karte formatierst."));
    // Nothing is planned any more, so another attempt would have no file to copy. The user gets
    // the list and the advice to save the entry by hand.
    EXPECT_EQ(state.action->kind, SheetKind::showReport);

    facts = baseFacts();
    // With no entries left on the card the detail begins with "Alles liegt in der Bibliothek.";
    // the table of flow steps has 3 entries and lacks that beginning.
    facts.flowStep = SheetStep::needsSecondPlace, facts.entries = 0;
    EXPECT_EQ(buildCardSheetState(facts).detail,
              QStringLiteral("Alles liegt in der Bibliothek. Für die zweite Kopie fehlt ein Backup."));
}

// The destination line needs new shots. The target rows appear when one line cannot tell the whole
// story: with two rows, or with a single row but no new shots to give the line. 5 shots in 1 row
// show the line alone, 5 shots in 2 rows show both, 0 shots in 1 row show the rows alone.
TEST(CardSheetStateBuild, CopyStepShowsDestinationTargetsAndOtherFiles)
{
    struct Row {
        const char* name;
        qint64 newShots;
        qint64 rows;
        qint64 others;
        bool destination;
        bool targets;
        std::optional<QString> detail;
    };
    for (const Row& row : QList<Row>{
             {"one adventure: the line alone", 5, 1, 0, true, false, std::nullopt},
             {"two folders: line and rows", 5, 2, 0, true, true, std::nullopt},
             {"no new shots: the rows only", 0, 1, 1, false, true,
              QStringLiteral("Darunter eine andere Datei: „LOG.TXT“. Sie kommt nach „sonstiges“.")},
             {"several other files", 5, 1, 3, true, false,
              QStringLiteral("Darunter 3 andere Dateien, z. B. „LOG.TXT“. Sie kommen nach „sonstiges“.")},
         }) {
        SCOPED_TRACE(row.name);
        CardSheetFacts facts = baseFacts();
        facts.flowStep = SheetStep::copy, facts.entries = 5, facts.planSteps = 5;
        facts.newShots = row.newShots, facts.destinationRows = row.rows;
        // The name is set even when there are no other files; the first two rows show that the
        // count decides about the detail. One file is named outright, while several are counted
        // and the first is given as an example.
        facts.otherFiles = row.others, facts.firstOtherName = QStringLiteral("LOG.TXT");
        const CardSheetState state = buildCardSheetState(facts);
        EXPECT_EQ(state.showsDestination, row.destination);
        EXPECT_EQ(state.showsTargets, row.targets);
        EXPECT_EQ(state.detail, row.detail);
    }
}

// Compares whole checklists, so the order of the items, their titles, details and marks are all
// fixed. The night run adds its suffix to open items; finished ones stay without it.
TEST(CardSheetStateBuild, ChecklistMarksDetailsAndNightSuffixes)
{
    struct Row {
        const char* name;
        kelvast::CardSafety::Standing standing;
        std::function<void(CardSheetFacts&)> set;
        QString sentence;
        QList<CardSheetState::ChecklistItem> items;
    };
    // The standing reads total, in the library, second place, checked. Take {4, 3, 0, 0}: copied
    // is "3 von 4", the content is "0 von 3" because a file can be compared just once it is in the
    // library, and the second copy is "0 von 4" against the whole card. With {0, 0, 0, 0} copying
    // counts as done, but the other two items stay open, so an empty card never looks finished.
    const QList<Row> rows{
        {"all in the library and checked, half twice",
         {4, 4, 2, 4},
         [](CardSheetFacts&) {},
         "Sicher auf T7. Noch nicht frei.",
         {{"Auf T7 kopiert", "alle 4 Aufnahmen", SheetMark::done},
          {"Inhalt geprüft", "alle 4 Aufnahmen", SheetMark::done},
          {"In zweiter Kopie", "2 von 4", SheetMark::open}}},
        {"one recording missing, nothing checked, at night",
         {4, 3, 0, 0},
         [](CardSheetFacts& f) { f.nightRunning = true; },
         "Noch nicht alles liegt auf T7.",
         {{"Auf T7 kopiert", "3 von 4", SheetMark::open},
          {"Inhalt geprüft", "0 von 3 · Karte und T7 Byte für Byte, macht die Nacht", SheetMark::open},
          {"In zweiter Kopie", "0 von 4 · lädt mit dem Nacht-Lauf", SheetMark::open}}},
        {"a single recording, all done, OneDrive",
         {1, 1, 1, 1},
         [](CardSheetFacts& f) { f.secondPlace = SheetPlace::oneDrive; },
         "Sicher auf T7. Noch nicht frei.",
         {{"Auf T7 kopiert", "die Aufnahme", SheetMark::done},
          {"Inhalt geprüft", "die Aufnahme", SheetMark::done},
          {"In OneDrive", "die Aufnahme", SheetMark::done}}},
        {"no recordings, no library folder word",
         {0, 0, 0, 0},
         [](CardSheetFacts& f) { f.libraryFolder.reset(); },
         "Sicher auf der SSD. Noch nicht frei.",
         {{"Auf der SSD kopiert", "0 von 0", SheetMark::done},
          {"Inhalt geprüft", "0 von 0 · Karte und der SSD Byte für Byte vergleichen", SheetMark::open},
          {"In zweiter Kopie", "0 von 0", SheetMark::open}}},
        {"paused until the evening: the clock",
         {4, 4, 2, 4},
         [](CardSheetFacts& f) {
             f.nightRunning = true;
             // 18:00 UTC is 20:00 in Berlin on the same day as the facts' current time, so the
             // clock alone is enough: "lädt ab 20:00".
             f.nightPausedUntil = QDateTime(QDate(2026, 5, 4), QTime(18, 0), QTimeZone::utc());
         },
         "Sicher auf T7. Noch nicht frei.",
         {{"Auf T7 kopiert", "alle 4 Aufnahmen", SheetMark::done},
          {"Inhalt geprüft", "alle 4 Aufnahmen", SheetMark::done},
          {"In zweiter Kopie", "2 von 4 · lädt ab 20:00", SheetMark::open}}},
        {"paused for two days: weekday and clock",
         {4, 4, 2, 4},
         [](CardSheetFacts& f) {
             f.nightRunning = true;
             // Two days later the clock alone would be misread as tonight, so the weekday is
             // added: 6 May 2026 is a Wednesday, "Mi., 20:00".
             f.nightPausedUntil = QDateTime(QDate(2026, 5, 6), QTime(18, 0), QTimeZone::utc());
         },
         "Sicher auf T7. Noch nicht frei.",
         {{"Auf T7 kopiert", "alle 4 Aufnahmen", SheetMark::done},
          {"Inhalt geprüft", "alle 4 Aufnahmen", SheetMark::done},
          {"In zweiter Kopie", "2 von 4 · lädt ab Mi., 20:00", SheetMark::open}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CardSheetFacts facts = baseFacts();
        // The content step is one of those that show a checklist; a step such as copy would leave
        // it empty whatever the standing says.
        facts.flowStep = SheetStep::checkContents;
        facts.standing = row.standing;
        // Runs after the standing and the step are set, so a row could still override either of
        // them.
        row.set(facts);
        const CardSheetState state = buildCardSheetState(facts);
        EXPECT_EQ(state.sentence, row.sentence);
        ASSERT_TRUE(state.checklist.has_value());
        EXPECT_EQ(*state.checklist, row.items);
        EXPECT_FALSE(state.detail.has_value());
    }
}

// A failed copy outranks the sentence from the report. The report's sentence is handed over as a
// function, so that it is worked out just when it is needed, and the test counts the calls to hold
// buildCardSheetState to that.
TEST(CardSheetStateBuild, ProblemLineFromAFailedCopyOrTheReportsRemainder)
{
    int asked = 0;
    // Captures the counter by reference and would return a sentence on every call. An absent
    // problem line below therefore means that the function was not asked, not that it had nothing
    // to say.
    const auto remainder = [&asked]() -> std::optional<QString> {
        ++asked;
        return QStringLiteral("Eine Datei bleibt auf der Karte.");
    };
    CardSheetFacts facts = baseFacts();
    facts.failedImports = 2;
    // The line break in the middle has to come out as the visible sign U+240A, so that a system
    // message with several lines still fits into one problem line.
    facts.firstImportFailure = QStringLiteral("Kein Platz\nmehr");
    facts.heldOnCard = 1;
    facts.remainderSentence = remainder;
    EXPECT_EQ(buildCardSheetState(facts).problem,
              QStringLiteral("2 Dateien wurden nicht kopiert: Kein Platz\u240Amehr"));
    facts.failedImports = 1;
    EXPECT_EQ(buildCardSheetState(facts).problem,
              QStringLiteral("Eine Datei wurde nicht kopiert: Kein Platz\u240Amehr"));
    // Two states have been built with a held-back file present, and still the report was not
    // asked: the failed copy had already settled the line.
    EXPECT_EQ(asked, 0);

    facts.failedImports = 0;
    EXPECT_EQ(buildCardSheetState(facts).problem, QStringLiteral("Eine Datei bleibt auf der Karte."));
    facts.heldOnCard = 0;
    // Either a held-back file or a mismatch is enough to ask for the report. With both at zero no
    // problem is shown, even though the function is still set.
    facts.mismatches = 1;
    EXPECT_EQ(buildCardSheetState(facts).problem, QStringLiteral("Eine Datei bleibt auf der Karte."));
    facts.mismatches = 0;
    EXPECT_FALSE(buildCardSheetState(facts).problem.has_value());
    // The report is asked only for the card's own flow step.
    asked = 0;
    facts.mismatches = 1;
    // The mismatch alone would produce the line, as shown above. The card that is not yet compared
    // is in another situation, and the report is not even asked.
    facts.isChecked = false;
    EXPECT_FALSE(buildCardSheetState(facts).problem.has_value());
    EXPECT_EQ(asked, 0);
}

// Full counts get words, partial ones get numbers. 0 of 0 stays "0 von 0", because "alle 0" would
// say nothing. More done than total, as in 6 of 5, is treated as complete and names the total:
// "alle 5 Aufnahmen".
TEST(CardSheetStateBuild, CountWords)
{
    struct Row {
        qint64 done;
        qint64 total;
        const char* text;
    };
    for (const Row& row : QList<Row>{{3, 5, "3 von 5"},
                                     {0, 0, "0 von 0"},
                                     {1, 1, "die Aufnahme"},
                                     {1200, 1200, "alle 1.200 Aufnahmen"},
                                     {6, 5, "alle 5 Aufnahmen"}})
        EXPECT_EQ(countWords(row.done, row.total), QString::fromUtf8(row.text)) << row.done << "/" << row.total;
}

TEST(CardSheetDestinationRows, GroupsCountsAndOrders)
{
    // Takes the file name from the last part of the destination, so a row has to state the path
    // just once. The item itself lies in the card folder of stateItem; the rows are formed from
    // the destination.
    const auto step = [](const QString& destination, qint64 size, kelvast::MediaKind kind = kelvast::MediaKind::photo) {
        kelvast::CardItem item = stateItem(destination.section(QLatin1Char('/'), -1), kind, size);
        return kelvast::ImportStep{item, statePath(destination)};
    };
    // Decimal gigabytes, in keeping with the size texts checked below, where 1'500'000 bytes are
    // "1,5 MB".
    constexpr qint64 GB = 1'000'000'000;
    struct Row {
        const char* name;
        QList<kelvast::ImportStep> steps;
        QList<kelvast::ImportPreview::Outside> outside;
        QList<CardTargetRow> rows;
    };
    // Files below fotos and videos of one adventure fall into a single row: 10 + 20 bytes become 2
    // recordings with 30 bytes. A folder that receives nothing but sidecars gets no row. Folders
    // outside the travel time are listed last, so 9 GB comes after 5 GB and 2 GB although it is
    // the largest. A path without a folder stands for itself.
    const QList<Row> rows{
        {"one adventure: one row",
         {step(QStringLiteral("2026/Lofoten/fotos/A.JPG"), 10), step(QStringLiteral("2026/Lofoten/videos/B.MP4"), 20)},
         {},
         {{QStringLiteral("2026/Lofoten"), {}, 2, 30, false}}},
        {"no steps: none", {}, {}, {}},
        {"a folder of sidecars only: none",
         {step(QStringLiteral("2026/Lofoten/A.JPG"), 10),
          step(QStringLiteral("2026/Andere/A.XMP"), 5, kelvast::MediaKind::sidecar)},
         {},
         {{QStringLiteral("2026/Lofoten"), {}, 1, 10, false}}},
        {"5, 2 inside and 9 outside list as 5, 2, 9",
         {step(QStringLiteral("2026/Zwei/A.JPG"), 2 * GB), step(QStringLiteral("2026/Fuenf/B.JPG"), 5 * GB),
          step(QStringLiteral("2026/Lofoten/Mai/C.JPG"), 9 * GB)},
         {{QStringLiteral("2026/Lofoten/Mai"), 1, 9 * GB}},
         {{QStringLiteral("2026/Fuenf"), {}, 1, 5 * GB, false},
          {QStringLiteral("2026/Zwei"), {}, 1, 2 * GB, false},
          {QStringLiteral("2026/Lofoten/Mai"), {}, 1, 9 * GB, true}}},
        {"a single-part path", {step(QStringLiteral("A.JPG"), 7)}, {}, {{QStringLiteral("A.JPG"), {}, 1, 7, false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        kelvast::ImportPlan plan;
        plan.steps = row.steps;
        EXPECT_EQ(destinationRows(plan, row.outside), row.rows);
    }
    // One recording is written as a word and the outside flag adds the explanation. The row below
    // has neither, and its size of zero comes out as "Null kB".
    EXPECT_EQ((CardTargetRow{QStringLiteral("2026/X"), {}, 1, 1'500'000, true}).detail(),
              QStringLiteral("eine Aufnahme · 1,5 MB · nicht in der Reisezeit (mehr als drei Tage daneben), deshalb "
                             "eigener Ordner"));
    EXPECT_EQ((CardTargetRow{QStringLiteral("2026/X"), {}, 3, 0, false}).detail(),
              QStringLiteral("3 Aufnahmen · Null kB"));
}

// Builds a real AppModel on the test services, so that gathering the facts from the stores is
// tested together with the wording.
class CardSheetStateModelTest : public AppCoreTest {
protected:
    // The order matters: the base class first, then the services, then the model that uses them.
    // The library pointer is filled while the model is being constructed, which is why ready can
    // be called right afterwards. The event loop is then run once to deliver what is pending
    // before a test begins.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        services = std::make_unique<StateServices>();
        model = std::make_unique<AppModel>(services.get());
        services->library->ready(tempPath(QStringLiteral("Bibliothek")), 1);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The model goes before the services, since it was given a plain pointer to them and does
        // not keep them alive.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    // Reports one mounted card with the given items and returns the session the model has made for
    // it. The reference belongs to the model's session and is valid as long as the model keeps
    // that session.
    StateSession& mount(const QList<kelvast::CardItem>& items)
    {
        kelvast::CameraCard card;
        card.vendor = kelvast::CameraVendor::sony;
        card.items = items;
        reportVolumes(*model,
                      {MountedVolume{QStringLiteral("/media/u/KARTE"), QStringLiteral("Untitled"),
                                     QStringLiteral("UUID-K"), false, card, std::nullopt, std::nullopt}});
        // The cast holds because StateServices creates each session as a StateSession. first()
        // requires that the report has already led to a session.
        return *static_cast<StateSession*>(model->cardRoad().cardSessions().first());
    }

    // Declared before the model, so the members would also be destroyed in the right order without
    // TearDown.
    std::unique_ptr<StateServices> services;
    std::unique_ptr<AppModel> model;
};

// Follows one photo and its sidecar from the session and the stores to the finished sheet, then
// changes the copy counts and the night run and reads the facts again.
TEST_F(CardSheetStateModelTest, GathersTheFactsOfTheSessionAndTheStores)
{
    const kelvast::CardItem photo = stateItem(QStringLiteral("A.ARW"));
    const kelvast::CardItem sidecar = stateItem(QStringLiteral("A.XMP"), kelvast::MediaKind::sidecar);
    StateSession& session = mount({photo, sidecar});
    const kelvast::RelativePath inLibrary = statePath(QStringLiteral("2026/Mai/A.ARW"));
    session.setResults(
        {kelvast::ImportCheckResult::alreadyThere(photo, inLibrary),
         kelvast::ImportCheckResult::alreadyThere(sidecar, statePath(QStringLiteral("2026/Mai/A.XMP")))});
    // Just the photo has a content check. The expected tick below thus shows that the sidecar does
    // not hold the recording back.
    session.setContentChecks({{photo.path, kelvast::CardSafety::ContentCheck::identical}});
    // Marks the results as belonging to the library's present generation, so that the sheet speaks
    // about the flow and not about a comparison still to come.
    session.compared(services->library->generation());

    CardSheetState state = model->cardRoad().cardSheetState(session);
    // Without a device name the vendor is used, and "Untitled" is not shown as a volume name but
    // replaced by "SD-Karte". Two files with one recording read "eine Aufnahme".
    EXPECT_EQ(state.kicker, QStringLiteral("Sony-Karte · SD-Karte · eine Aufnahme"));
    EXPECT_EQ(state.trail, model->cardProgress(session));
    // The content check counts: the checked tick stands.
    ASSERT_TRUE(state.checklist.has_value()) << state.sentence.toStdString();
    EXPECT_EQ(state.checklist->at(1),
              (CardSheetState::ChecklistItem{QStringLiteral("Inhalt geprüft"), QStringLiteral("die Aufnahme"),
                                             SheetMark::done}));
    // No copy counts have been set so far, so the second copy is missing.
    EXPECT_EQ(state.checklist->at(2).detail, QStringLiteral("0 von 1"));

    // New copy counts are read at once: the memo follows the changed list.
    services->protection->setCopies(QHash<kelvast::RelativePath, qint64>{{inLibrary, 2}});
    state = model->cardRoad().cardSheetState(session);
    EXPECT_EQ(state.checklist->at(2).detail, QStringLiteral("die Aufnahme"));

    // A night run that pauses until later today.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const kelvast::NightLog log(now.addSecs(-600), 1, 1000);
    services->night->setRunState(log, 0, QString());
    services->night->setPausedUntil(now.addSecs(3600));
    services->protection->setCopies(QHash<kelvast::RelativePath, qint64>{{inLibrary, 1}});
    // Calls the gathering function directly instead of going through the model, because the test
    // wants to pass its own time. The same call with a later time shows below that a pause of one
    // hour has ended after two.
    const CardSheetFacts facts =
        cardSheetFacts(session, model->cardFlows(), model->cardRoad().cardNight(), now, QTimeZone::systemTimeZone());
    EXPECT_TRUE(facts.nightRunning);
    EXPECT_EQ(facts.nightPausedUntil, now.addSecs(3600));
    // Just the beginning is compared, since what follows depends on the local zone and on whether
    // the hour ahead crosses midnight.
    EXPECT_TRUE(buildCardSheetState(facts).checklist->at(2).detail.startsWith(QStringLiteral("0 von 1 · lädt ab ")));
    // A pause that lies in the past says nothing.
    EXPECT_FALSE(cardSheetFacts(session, model->cardFlows(), model->cardRoad().cardNight(), now.addSecs(7200),
                                QTimeZone::systemTimeZone())
                     .nightPausedUntil);
}

// One file can be copied and one is held back by a name clash. The sheet has to offer the copy and
// still mention the file that stays behind.
TEST_F(CardSheetStateModelTest, ProblemLineFromTheReportOfAHeldBackFile)
{
    const kelvast::CardItem a = stateItem(QStringLiteral("A.JPG"));
    const kelvast::CardItem b = stateItem(QStringLiteral("B.JPG"));
    StateSession& session = mount({a, b});
    const auto clash = kelvast::ImportCheckResult::nameClash(b, statePath(QStringLiteral("2026/Mai/B.JPG")));
    session.setResults({kelvast::ImportCheckResult::missing(a), clash});
    kelvast::ImportPlan plan;
    // The plan has a step for A alone, while B is held back. That matches the results above: A is
    // missing from the library, and B meets a file of the same name there.
    plan.steps.append(kelvast::ImportStep{a, statePath(QStringLiteral("2026/Mai/A.JPG"))});
    plan.heldBack.append(clash);
    session.setPlan(plan);
    session.compared(services->library->generation());
    const CardSheetState state = model->cardRoad().cardSheetState(session);
    // Checked first because the report is consulted for the card's own flow step; in another
    // situation the problem line would be absent for a different reason.
    ASSERT_EQ(model->cardFlowStep(session), SheetStep::copy);
    // Both files count, the planned one and the held-back one, although the plan has just one
    // step.
    EXPECT_EQ(state.sentence, QStringLiteral("2 Dateien gibt es nur auf der Karte."));
    EXPECT_EQ(state.problem, model->cardRoad().cardReport(session).remainderSentence());
    // Needed next to the comparison above, which would also hold if both sides were empty.
    EXPECT_TRUE(state.problem.has_value());
}

} // namespace quorvel::testing
