// The today page's readings over plain facts: the status line in every row,
// the night-upload line, the problem lines, the next steps with an injected
// Berlin clock, the step details, the primary step and the card lines.

#include "Quorvel/AppModel/TodayReadings.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "core/PlatformWords.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <array>
#include <functional>

using namespace quorvel;
using kelvast::TodayAgenda::Step;
using Mark = TodayStatusLine::Mark;
using Quiet = TodayStatusLine::QuietKind;
using Verdict = kelvast::CopyStatus::Verdict;

namespace detail_todayreadingstest {

// Every fixed date below is built in this zone, and the calendar helper uses the same id, so a due
// time and a week boundary mean the same instant. The fixed dates run from 1 September to 19
// October 2026, all in summer time, so no clock change shifts an hour the tests expect.
const QTimeZone readingsZone("Europe/Berlin");

/// Wednesday 14 October 2026, 10:00 in Berlin.
QDateTime wednesday()
{
    // The tests hang on this instant: the Monday to Sunday week around it runs from 12 to 18
    // October, "gestern" is the 13th, and 20:00 still lies ahead. Moving it changes expected texts
    // and counts in several tests.
    return QDateTime(QDate(2026, 10, 14), QTime(10, 0), readingsZone);
}

kelvast::Calendar berlinCalendar()
{
    // The week limits come from this calendar while the due dates come from readingsZone. With two
    // different zones, an assignment at Monday 00:00 could land in the wrong week.
    return *kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
}

/// A ready library on the drive "T7" with a backup folder and OneDrive, nothing running.
TodayFacts readyFacts()
{
    // The table rows start from these facts and state only what differs, so a changed value here
    // reaches nearly every test. Fields not set keep their defaults; OneDrive, for one, counts as
    // not connected, which is why the plain safe row expects two copies and not three.
    TodayFacts facts;
    facts.library = LibraryStore::State::ready;
    // The drive name in the texts comes from this path: the folder below /media/anna gives "T7".
    // Paths such as /home/anna/Fotos or /srv/fotos yield no drive name and lead to other wording.
    facts.libraryFolder = QStringLiteral("/media/anna/T7/Fotos");
    facts.hasTrips = true;
    facts.hasSecondPlace = true;
    // On a different drive than the library, so texts about the backup say "Archiv" and can't be
    // confused with those about the library.
    facts.backupFolder = QStringLiteral("/media/anna/Archiv/Backup");
    facts.backupAvailable = true;
    facts.status.verdict = Verdict::safe;
    facts.now = wednesday();
    facts.zone = readingsZone;
    return facts;
}

// The defaults make an open assignment: planned and not archived. Posted or archived ones are left
// out of the overdue and due counts, so a row has to ask for either explicitly. The due time and
// the posting time are separate because the readings fall back on the posting time when there is
// no due time.
AssignmentSummary assignment(const QString& title, std::optional<QDateTime> due,
                             std::optional<QDateTime> postAt = std::nullopt,
                             AssignmentStatus status = AssignmentStatus::planned, bool archived = false)
{
    AssignmentSummary made;
    made.title = title;
    made.due = due;
    made.postAt = postAt;
    made.status = status;
    made.archived = archived;
    return made;
}

// Noon by default, well away from the day's limits; rows that test a limit pass hour 0 or build
// the time themselves.
QDateTime todayAt(int month, int day, int hour = 12)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0), readingsZone);
}

} // namespace detail_todayreadingstest

using namespace detail_todayreadingstest;

// The rows run from the strongest reason to the weakest: library state, running work,
// interruption, missing second place, then the verdict. Many rows leave the verdict at safe on
// purpose, so they also show that a stronger reason wins over it.
TEST(TodayReadingsTest, StatusLineRowsInOrder)
{
    // The defaults describe a line with an empty mark, no quiet action and no request to choose a
    // folder again. A row spells out the trailing values only as far as it needs them, so the
    // order of the members matters to the aggregate initialisation.
    struct Case {
        const char* name;
        std::function<void(TodayFacts&)> set;
        QString title;
        QString detail;
        Mark mark = Mark::empty();
        std::optional<Quiet> quiet = std::nullopt;
        bool needsLibrary = false;
        bool needsBackup = false;
    };
    // Serves both as the injected fact and as the expected detail, which shows that the reason is
    // passed through word for word. The lambdas capture it by reference, so it has to be declared
    // before the table and outlive it.
    const QString sameDisk =
        QStringLiteral("Der Ordner liegt auf derselben Platte wie die Bibliothek. Fällt sie aus, wären beide weg.");
    const QList<Case> cases{
        {"no library",
         [](TodayFacts& f) {
             f.library = LibraryStore::State::notChosen;
             f.libraryFolder.reset();
         },
         "Wo liegen deine Fotos?", "Wähl den Ordner auf deiner SSD.", Mark::empty(), std::nullopt, true},
        {"needs access",
         [](TodayFacts& f) {
             // The folder still lies on T7, yet the line asks for access instead of asking to plug
             // the drive in: missing access is checked before the drive name.
             f.library = LibraryStore::State::offline;
             f.needsAccess = true;
         },
         "Erlaub Quorvel deine Bibliothek.", "Bis dahin siehst du den letzten Stand.", Mark::empty()},
        {"offline on a drive", [](TodayFacts& f) { f.library = LibraryStore::State::offline; },
         "T7 ist nicht angesteckt.", "Du siehst den letzten Stand.", Mark::empty()},
        {"offline on this computer",
         [](TodayFacts& f) {
             f.library = LibraryStore::State::offline;
             // No drive name can be read from a home path, so the title falls back on "Die SSD".
             // The next row expects the same title with no folder at all.
             f.libraryFolder = QStringLiteral("/home/anna/Fotos");
         },
         "Die SSD ist nicht angesteckt.", "Du siehst den letzten Stand.", Mark::empty()},
        {"offline without a folder",
         [](TodayFacts& f) {
             f.library = LibraryStore::State::offline;
             f.libraryFolder.reset();
         },
         "Die SSD ist nicht angesteckt.", "Du siehst den letzten Stand.", Mark::empty()},
        {"offline on this computer, no disk stored for it",
         [](TodayFacts& f) {
             f.library = LibraryStore::State::offline;
             f.libraryFolder = QStringLiteral("/home/anna/Fotos");
             // Changes the title and sets needsLibrary, while the detail stays the usual one for
             // an offline library. Compare the row with the same folder but without this flag,
             // which just says the SSD is not plugged in.
             f.libraryNeedsChoice = true;
         },
         "Wähl die Bibliothek noch einmal.", "Du siehst den letzten Stand.", Mark::empty(), std::nullopt, true},
        {"offline on a plugged-in disk that is not the one stored",
         [](TodayFacts& f) {
             // The library is offline although its disk is there, so "nicht angesteckt" would be
             // untrue. The detail names the drive from the path, here QLIB, and the line asks for
             // the library to be chosen again.
             f.library = LibraryStore::State::offline;
             f.libraryFolder = QStringLiteral("/media/anna/QLIB/Bibliothek");
             f.libraryDiskUnrecognized = true;
         },
         "Wähl die Bibliothek noch einmal.",
         "QLIB ist angesteckt, lässt sich aber nicht sicher als deine Bibliothek wiedererkennen.", Mark::empty(),
         std::nullopt, true},
        {"the same, on a disk without a drive name",
         [](TodayFacts& f) {
             f.library = LibraryStore::State::offline;
             // With no drive name to use, the sentence describes the disk by the last part of the
             // path: /srv/fotos/Bibliothek becomes the folder „Bibliothek“.
             f.libraryFolder = QStringLiteral("/srv/fotos/Bibliothek");
             f.libraryDiskUnrecognized = true;
         },
         "Wähl die Bibliothek noch einmal.",
         "Der Datenträger mit dem Ordner „Bibliothek“ ist angesteckt, lässt sich aber nicht sicher als deine "
         "Bibliothek wiedererkennen.",
         Mark::empty(), std::nullopt, true},
        {"first scan",
         [](TodayFacts& f) {
             // A scan while no trips are known yet has nothing older to show, so the line speaks
             // of reading the library and has no detail and no quiet action.
             f.library = LibraryStore::State::scanning;
             f.hasTrips = false;
         },
         "Ich lese deine Bibliothek …", "", Mark::empty()},
        {"comparing without progress", [](TodayFacts& f) { f.phase = Protection::Phase::hashing; }, "Ich vergleiche …",
         "", Mark::filling(0.9), Quiet::cancelCompare},
        {"first compare",
         [](TodayFacts& f) {
             // With progress the mark is the share of the library done, 25 of 100 or 0.25; the row
             // before, without progress, expects a fixed 0.9. compareIsFirst changes the title,
             // and compareText becomes the detail unchanged.
             f.phase = Protection::Phase::listing;
             f.hasCompareProgress = true;
             f.compareIsFirst = true;
             f.compareLibraryDone = 25;
             f.compareLibraryTotal = 100;
             f.compareText = QStringLiteral("Bibliothek 25 von 100");
         },
         "Quorvel richtet sich ein.", "Bibliothek 25 von 100", Mark::filling(0.25), Quiet::cancelCompare},
        {"compare of an empty library",
         [](TodayFacts& f) {
             // The library totals stay at their defaults, so there is nothing to divide by; the
             // mark is expected full rather than the result of a division by zero. The remaining
             // 90 seconds read as "2 Min", not 1.
             f.phase = Protection::Phase::hashing;
             f.hasCompareProgress = true;
             f.remaining = 90;
         },
         "Ich vergleiche …", "noch etwa 2 Min", Mark::filling(1.0), Quiet::cancelCompare},
        {"copying one file",
         [](TodayFacts& f) {
             // The counts are files done, files in total, bytes done and bytes in total. The mark
             // follows the bytes: 500000 of 1000000 gives 0.5 although 0 of 1 files are finished.
             // A total of one is written out as "einer Datei", and the sizes use decimal units.
             f.phase = Protection::Phase::copying;
             f.phasePlace = QStringLiteral("Archiv");
             f.phaseCounts = {0, 1, 500000, 1000000};
         },
         "Sichere 0 von einer Datei · Archiv", "500 kB von 1 MB", Mark::filling(0.5), Quiet::pauseCopy},
        {"copying many files",
         [](TodayFacts& f) {
             // A total of zero bytes has to give an empty mark instead of a division by zero. The
             // large file count shows the German thousands point, and 7200 seconds read as two
             // hours, joined to the sizes with a middle dot.
             f.phase = Protection::Phase::copying;
             f.phasePlace = QStringLiteral("OneDrive");
             f.phaseCounts = {12, 1234, 0, 0};
             f.remaining = 7200;
         },
         "Sichere 12 von 1.234 Dateien · OneDrive", "Null kB von Null kB · noch etwa 2 Std.", Mark::filling(0),
         Quiet::pauseCopy},
        {"interrupted, two drives missing",
         [](TodayFacts& f) {
             // A missing drive turns the title into a request to plug it in, and two names are
             // joined with "und". The file counts of the interruption stay in the detail. The mark
             // shows one copy even though the verdict in the facts is still safe.
             f.interruption = Protection::Interruption{Protection::Interruption::Paused{}, 3, 10, {}};
             f.missingDrives = {QStringLiteral("T7"), QStringLiteral("Archiv")};
         },
         "Steck T7 und Archiv an.", "3 von 10 Dateien sind drüben.", Mark::ofCopies(1)},
        {"interrupted, paused",
         [](TodayFacts& f) {
             // Without missing drives there is nothing to plug in, so the title just says that the
             // backup is paused.
             f.interruption = Protection::Interruption{Protection::Interruption::Paused{}, 0, 1, {}};
         },
         "Sicherung pausiert.", "0 von einer Datei sind drüben.", Mark::ofCopies(1)},
        {"no second place",
         [](TodayFacts& f) {
             // The verdict is still safe here, but without a second place it can't hold: the line
             // warns of a single copy. Clearing the folder as well keeps the two facts consistent.
             f.hasSecondPlace = false;
             f.backupFolder.reset();
         },
         "Deine Bibliothek liegt nur auf T7.", "Fällt die SSD aus, ist alles weg.", Mark::ofCopies(1)},
        {"no second place for a library on this computer",
         [](TodayFacts& f) {
             f.hasSecondPlace = false;
             f.backupFolder.reset();
             // A library in the home folder lies on the computer itself, so both sentences have to
             // speak of the computer; naming an SSD would blame the wrong disk.
             f.libraryFolder = QStringLiteral("/home/anna/Fotos");
         },
         "Deine Bibliothek liegt nur auf diesem Rechner.", "Fällt dieser Rechner aus, ist alles weg.",
         Mark::ofCopies(1)},
        {"one single copy",
         [](TodayFacts& f) {
             // One file takes the singular sentence. The detail stays empty because no upload to
             // either place is pending.
             f.status.verdict = Verdict::singleCopies;
             f.status.singleFiles = 1;
         },
         "Eine Datei gibt es nur einmal.", "", Mark::ofCopies(1)},
        {"one file not compared",
         [](TodayFacts& f) {
             // Uncompared files have their own counter, apart from singleFiles. Until they are
             // compared the mark stays at one copy.
             f.status.verdict = Verdict::notFullyCompared;
             f.status.uncomparedFiles = 1;
         },
         "Eine Datei ist noch nicht verglichen.", "Bis dahin zählt sie nicht als gesichert.", Mark::ofCopies(1)},
        {"safe with backup only", [](TodayFacts&) {}, "Alles liegt mindestens zweimal.", "", Mark::ofCopies(2)},
        {"safe with both, checked yesterday",
         [](TodayFacts& f) {
             // Library, backup and OneDrive make three copies in the mark, while the title still
             // promises just "mindestens zweimal". The time of the last check is set relative to
             // the injected clock, so the word "gestern" doesn't depend on the day the test runs.
             f.oneDriveConnected = true;
             f.lastChecked = f.now.addDays(-1);
         },
         "Alles liegt mindestens zweimal.", "Zuletzt geprüft gestern.", Mark::ofCopies(3)},
        {"safe with OneDrive only",
         [](TodayFacts& f) {
             // The mark counts the places in use, not the backup as such: library plus OneDrive
             // gives two, the same as library plus backup.
             f.backupFolder.reset();
             f.oneDriveConnected = true;
         },
         "Alles liegt mindestens zweimal.", "", Mark::ofCopies(2)},
        {"backup drive missing",
         [](TodayFacts& f) {
             // The drive name comes from the backup folder's path. missingDrives is left empty, so
             // the request doesn't need an interrupted run.
             f.status.verdict = Verdict::notCompared;
             f.backupAvailable = false;
         },
         "Steck Archiv an.", "Dann prüft Quorvel, was zweimal liegt.", Mark::ofCopies(1)},
        {"backup drive plugged in but not recognised",
         [](TodayFacts& f) {
             // The disk is plugged in, so asking to plug it in would lead nowhere. The line asks
             // for the backup to be chosen again and sets needsBackup for it, where the row before
             // leaves that flag off.
             f.status.verdict = Verdict::notCompared;
             f.backupAvailable = false;
             f.backupDiskUnrecognized = true;
         },
         "Archiv ist angesteckt, lässt sich aber nicht sicher als dein Backup wiedererkennen.",
         "Wähl das Backup noch einmal.", Mark::ofCopies(1), std::nullopt, false, true},
        {"backup folder on this computer's disk, not recognised",
         [](TodayFacts& f) {
             // As for the library above, a path without a drive name makes the sentence name the
             // last folder instead, here „Sicherung“.
             f.status.verdict = Verdict::notCompared;
             f.backupAvailable = false;
             f.backupDiskUnrecognized = true;
             f.backupFolder = QStringLiteral("/home/anna/Sicherung");
         },
         "Der Datenträger mit dem Ordner „Sicherung“ ist angesteckt, lässt sich aber nicht sicher als dein Backup "
         "wiedererkennen.",
         "Wähl das Backup noch einmal.", Mark::ofCopies(1), std::nullopt, false, true},
        {"interrupted, the backup disk there but not recognised",
         [](TodayFacts& f) {
             // Archiv is listed as missing, yet the title must not ask to plug it in, because the
             // disk is there and merely not recognised. That reason takes the title, and the
             // counts of the interrupted run keep the detail.
             f.interruption = Protection::Interruption{Protection::Interruption::Paused{}, 3, 10, {}};
             f.backupAvailable = false;
             f.backupDiskUnrecognized = true;
             f.missingDrives = {QStringLiteral("Archiv")};
         },
         "Archiv ist angesteckt, lässt sich aber nicht sicher als dein Backup wiedererkennen.",
         "3 von 10 Dateien sind drüben.", Mark::ofCopies(1), std::nullopt, false, true},
        {"the backup on the library's disk, nothing else holds a copy",
         [&sameDisk](TodayFacts& f) {
             // A folder on the same disk is no second copy, so the title is the one for a library
             // without any second place, even though hasSecondPlace is still true. The reason
             // takes the detail, and needsBackup offers a new choice.
             f.status.verdict = Verdict::notCompared;
             f.backupNotSecondPlace = sameDisk;
         },
         "Deine Bibliothek liegt nur auf T7.", sameDisk, Mark::ofCopies(1), std::nullopt, false, true},
        {"the backup on the library's disk, files only once",
         [&sameDisk](TodayFacts& f) {
             // Here the verdict keeps the title with the number of files, and the reason moves
             // into the detail, where the pending uploads would otherwise stand.
             f.status.verdict = Verdict::singleCopies;
             f.status.singleFiles = 2;
             f.backupNotSecondPlace = sameDisk;
         },
         "2 Dateien gibt es nur einmal.", sameDisk, Mark::ofCopies(1), std::nullopt, false, true},
        {"safe through OneDrive, the backup on the library's disk",
         [&sameDisk](TodayFacts& f) {
             // The backup folder is set but doesn't count: library plus OneDrive gives two copies,
             // not three. Nothing is lost right away, so the detail stays empty, but needsBackup
             // is still set.
             f.oneDriveConnected = true;
             f.backupNotSecondPlace = sameDisk;
         },
         "Alles liegt mindestens zweimal.", "", Mark::ofCopies(2), std::nullopt, false, true},
        {"backup folder on this computer missing",
         [](TodayFacts& f) {
             // A folder on the computer's own disk can't be plugged in, so the line says that
             // Quorvel doesn't reach it and names the folder.
             f.status.verdict = Verdict::notCompared;
             f.backupAvailable = false;
             f.backupFolder = QStringLiteral("/home/anna/Sicherung");
         },
         "Quorvel erreicht den Backup-Ordner „Sicherung“ nicht.", "Dann prüft Quorvel, was zweimal liegt.",
         Mark::ofCopies(1)},
        {"interrupted, backup folder on this computer missing",
         [](TodayFacts& f) {
             f.interruption = Protection::Interruption{Protection::Interruption::Paused{}, 3, 10, {}};
             f.backupFolder = QStringLiteral("/home/anna/Sicherung");
             // Asking driveOf for the root gives the very name the code uses for the computer's
             // own disk, whatever it is. The status line has to recognise it and speak of the
             // folder, not tell the reader to plug in their computer.
             f.missingDrives = {LibraryLocation::driveOf(QStringLiteral("/"))};
         },
         "Quorvel erreicht den Backup-Ordner „Sicherung“ nicht.", "3 von 10 Dateien sind drüben.", Mark::ofCopies(1)},
        {"interrupted, a disk and this computer missing",
         [](TodayFacts& f) {
             f.interruption = Protection::Interruption{Protection::Interruption::Paused{}, 3, 10, {}};
             f.backupFolder = QStringLiteral("/home/anna/Sicherung");
             // Of the two missing entries only T7 can be plugged in, so the computer's own disk is
             // dropped from the request and no "und" appears.
             f.missingDrives = {QStringLiteral("T7"), LibraryLocation::driveOf(QStringLiteral("/"))};
         },
         "Steck T7 an.", "3 von 10 Dateien sind drüben.", Mark::ofCopies(1)},
        {"not compared", [](TodayFacts& f) { f.status.verdict = Verdict::notCompared; }, "Noch nicht verglichen.", "",
         Mark::ofCopies(1)},
    };
    // Each row gets fresh facts, so nothing one row sets can leak into the next. The row's name is
    // added to every check, because the line number alone would not tell which row failed.
    for (const Case& c : cases) {
        TodayFacts facts = readyFacts();
        c.set(facts);
        const TodayStatusLine line = TodayReadings::statusLine(facts);
        EXPECT_EQ(line.title, c.title) << c.name;
        EXPECT_EQ(line.detail, c.detail) << c.name;
        EXPECT_EQ(line.mark, c.mark) << c.name;
        EXPECT_EQ(line.needsLibrary, c.needsLibrary) << c.name;
        EXPECT_EQ(line.needsBackup, c.needsBackup) << c.name;
        // Only the kind of the quiet action is compared here, with nullopt for none; its wording
        // is tested with the night run.
        EXPECT_EQ(line.quietAction ? std::optional<Quiet>(line.quietAction->kind) : std::nullopt, c.quiet) << c.name;
    }
}

TEST(TodayReadingsTest, NightRunStandsAboveProtectionAndPausesByTheEvening)
{
    // Number and percent sign are joined by a non-breaking space, which looks like a plain one in
    // a failure message. Building it from its code point keeps the difference visible.
    const QString percent50 = QStringLiteral("50") + QChar(0x00A0) + QStringLiteral("%");
    TodayFacts facts = readyFacts();
    // A copy to the backup runs at the same time; without the night facts the title would be
    // "Sichere …". The night run has to win.
    facts.phase = Protection::Phase::copying;
    // The order is bytes in total, bytes done, share done, pause end, finishing time and current
    // work. Total and done are easily swapped: 2'000'000'000 and 1'000'000'000 read as "1 GB von 2
    // GB".
    facts.night = TodayNightFacts{2'000'000'000,
                                  1'000'000'000,
                                  0.5,
                                  std::nullopt,
                                  QStringLiteral("fertig gegen 05:30"),
                                  QStringLiteral("Lädt Norwegen")};
    TodayStatusLine line = TodayReadings::statusLine(facts);
    EXPECT_EQ(line.title, QStringLiteral("Lädt nach OneDrive · ") + percent50);
    EXPECT_EQ(line.detail, QStringLiteral("1 GB von 2 GB in OneDrive · fertig gegen 05:30 · Lädt Norwegen"));
    EXPECT_EQ(line.mark, Mark::filling(0.5));
    ASSERT_TRUE(line.quietAction);
    // At 10:00 the evening still lies ahead, so the offer names the time the pause would end.
    EXPECT_EQ(line.quietAction->title, QStringLiteral("Pause bis 20:00"));

    // Paused less than 20 hours ahead: the clock time only.
    facts.night->pausedUntil = facts.now.addSecs(3 * 3600);
    line = TodayReadings::statusLine(facts);
    EXPECT_EQ(line.title, QStringLiteral("Pausiert bis 13:00."));
    // While paused, the finishing time and the current work drop out of the detail, and the
    // percentage moves in from the title. The word for the computer is taken from PlatformWords,
    // so the expected text follows the platform the test runs on.
    EXPECT_EQ(line.detail,
              QStringLiteral("1 GB von 2 GB in OneDrive · ") + percent50
                  + QStringLiteral(". Dann lädt Quorvel von selbst weiter; lass den ")
                  + kelvast::PlatformWords::word(QStringLiteral("Mac")) + QStringLiteral(" dafür an."));
    ASSERT_TRUE(line.quietAction);
    // The whole action is compared, because a resume title with the kind for pausing would turn
    // the button into its opposite.
    EXPECT_EQ(*line.quietAction, (TodayStatusLine::QuietAction{QStringLiteral("Jetzt weiter"), Quiet::resumeNight}));
    // More than 20 hours ahead: the weekday before the time.
    facts.night->pausedUntil = facts.now.addSecs(30 * 3600);
    // Wednesday 10:00 plus 30 hours is Thursday 16:00. A bare "16:00" would read as this
    // afternoon.
    EXPECT_EQ(TodayReadings::statusLine(facts).title, QStringLiteral("Pausiert bis Do., 16:00."));

    // A log that plans nothing reads zero percent.
    const TodayStatusLine empty = TodayReadings::nightUploadLine(
        TodayNightFacts{0, 0, 0, std::nullopt, std::nullopt, {}}, facts.now, readingsZone);
    // The missing finishing time and the empty current work must leave no stray middle dots
    // behind, and the sizes read as zero. The function is called directly, with the clock and the
    // zone handed in.
    EXPECT_EQ(empty.title, QStringLiteral("Lädt nach OneDrive · 0") + QChar(0x00A0) + QStringLiteral("%"));
    EXPECT_EQ(empty.detail, QStringLiteral("Null kB von Null kB in OneDrive"));
    // Passing false gives the title without a time, in contrast to "Pause bis 20:00" above.
    EXPECT_EQ(TodayReadings::pauseAction(false).title, QStringLiteral("Pause"));
}

TEST(TodayReadingsTest, SingleCopiesDetailNamesEachPlace)
{
    TodayFacts facts = readyFacts();
    facts.status.verdict = Verdict::singleCopies;
    facts.status.singleFiles = 42;
    // 42 single files alone say nothing about where copies will go; with no pending upload the
    // text is empty.
    EXPECT_EQ(TodayReadings::singleCopiesDetail(facts), QString());
    facts.pendingBackupUploads = 12;
    // The name in brackets is read from the folder's path. That T7 also holds the library changes
    // nothing here, since backupNotSecondPlace is what reports a shared disk.
    facts.backupFolder = QStringLiteral("/media/anna/T7/Backup");
    EXPECT_EQ(TodayReadings::singleCopiesDetail(facts), QStringLiteral("12 kommen ins Backup (T7)."));
    facts.oneDriveConnected = true;
    facts.pendingCloudUploads = 30;
    // Read through statusLine to show that the line uses this same text as its detail. The verb
    // stands once, with the backup, and the OneDrive part joins after a comma.
    EXPECT_EQ(TodayReadings::statusLine(facts).detail, QStringLiteral("12 kommen ins Backup (T7), 30 nach OneDrive."));
    // The 12 pending files remain in the facts, but a backup out of reach is not promised, so just
    // the OneDrive part is left.
    facts.backupAvailable = false;
    EXPECT_EQ(TodayReadings::singleCopiesDetail(facts), QStringLiteral("30 nach OneDrive."));
}

// A place without room promises nothing: it says that it is full.
TEST(TodayReadingsTest, SingleCopiesDetailSaysWhichPlaceIsFull)
{
    TodayFacts facts = readyFacts();
    facts.status.verdict = Verdict::singleCopies;
    facts.status.singleFiles = 2;
    facts.backupFolder = QStringLiteral("/media/anna/QBACKUP/Backup");
    facts.pendingBackupUploads = 2;
    // The sentence for a full place replaces its count: 2 files are still pending, but they are
    // not announced.
    facts.backupNoRoom = QStringLiteral("Auf „QBACKUP“ ist kein Platz mehr frei.");
    EXPECT_EQ(TodayReadings::singleCopiesDetail(facts), QStringLiteral("Auf „QBACKUP“ ist kein Platz mehr frei."));
    facts.oneDriveConnected = true;
    facts.pendingCloudUploads = 3;
    // What can still be uploaded comes first and the full place after it, although the backup is
    // otherwise named before OneDrive.
    EXPECT_EQ(TodayReadings::singleCopiesDetail(facts),
              QStringLiteral("3 nach OneDrive. Auf „QBACKUP“ ist kein Platz mehr frei."));
    facts.cloudNoRoom = QStringLiteral("OneDrive ist voll.");
    // With both places full no promise is left, and the two sentences follow each other, backup
    // first.
    EXPECT_EQ(TodayReadings::singleCopiesDetail(facts),
              QStringLiteral("Auf „QBACKUP“ ist kein Platz mehr frei. OneDrive ist voll."));
    // The pending count was kept all along, so the backup's promise returns as soon as the place
    // has room again.
    facts.backupNoRoom.reset();
    EXPECT_EQ(TodayReadings::singleCopiesDetail(facts),
              QStringLiteral("2 kommen ins Backup (QBACKUP). OneDrive ist voll."));
}

TEST(TodayReadingsTest, ProblemLinesInOrder)
{
    TodayFacts facts = readyFacts();
    EXPECT_TRUE(TodayReadings::problemLines(facts).isEmpty());
    const QString sameDisk =
        QStringLiteral("Der Ordner liegt auf derselben Platte wie die Bibliothek. Fällt sie aus, wären beide weg.");
    // The list gives the order on the page and is paired by index with the setters below. A new
    // problem line needs its text and its setter at the same position in both.
    const QStringList all{
        QStringLiteral("Die Bibliothek ist nicht lesbar."),
        sameDisk,
        QStringLiteral("Das Backup ist voll."),
        QStringLiteral("Unter „Archiv“ hängt eine andere Platte als dein Backup. Quorvel schreibt nicht darauf."),
        QStringLiteral("3 Dateien kamen nicht aufs Backup: Kein Platz."),
        QStringLiteral("Eine Datei kam nicht durch OneDrive: Zeitüberschreitung."),
        QStringLiteral("OneDrive ist voll."),
        QStringLiteral("OneDrive wartet auf WLAN."),
    };
    const QList<std::function<void(TodayFacts&)>> setters{
        [](TodayFacts& f) { f.scanProblem = QStringLiteral("Die Bibliothek ist nicht lesbar."); },
        [&sameDisk](TodayFacts& f) { f.backupNotSecondPlace = sameDisk; },
        [](TodayFacts& f) { f.backupProblem = QStringLiteral("Das Backup ist voll."); },
        [](TodayFacts& f) { f.backupOnOtherDisk = true; },
        [](TodayFacts& f) {
            // The reason already ends in a full stop and is appended after the count, so the line
            // must not add a second one.
            f.failedCopies = 3;
            f.firstCopyFailure = QStringLiteral("Kein Platz.");
        },
        [](TodayFacts& f) {
            f.failedTransfers = 1;
            f.firstTransferFailure = QStringLiteral("Zeitüberschreitung.");
        },
        [](TodayFacts& f) { f.oneDriveProblem = QStringLiteral("OneDrive ist voll."); },
        [](TodayFacts& f) { f.cloudWaitsForWiFi = true; },
    };
    for (qsizetype i = 0; i < setters.size(); ++i) {
        // Each problem is first checked alone, which proves that its line depends on no other
        // fact. The setters then pile up on the shared facts, so the check after the loop sees
        // them together and tests the order.
        TodayFacts alone = readyFacts();
        setters[i](alone);
        EXPECT_EQ(TodayReadings::problemLines(alone), QStringList{all[i]}) << i;
        setters[i](facts);
    }
    EXPECT_EQ(TodayReadings::problemLines(facts), all);

    // Where the status line says why the backup is no second place, the
    // problem lines do not say it again.
    TodayFacts told = readyFacts();
    // In the ready facts the verdict is safe and the status line stays silent about the shared
    // disk, so the problem lines carry the reason, as checked above. With notCompared the status
    // line says it, and the problem line has to go.
    told.status.verdict = Verdict::notCompared;
    told.backupNotSecondPlace = sameDisk;
    // This has to hold for the next check to mean anything: an empty problem list is right only
    // when the sentence stands in the status line. Hence an assertion that stops the test.
    ASSERT_EQ(TodayReadings::statusLine(told).detail, sameDisk);
    EXPECT_TRUE(TodayReadings::problemLines(told).isEmpty());
}

// Every sentence that joins a count with a verb agrees in number, for
// none, one, two and many.
TEST(TodayReadingsTest, CountSentencesAgreeInNumber)
{
    // A row sets its count and names the reading that turns it into text, so sentences from
    // different functions share one loop.
    struct Sentence {
        const char* name;
        std::function<void(TodayFacts&, qint64)> set;
        std::function<QString(const TodayFacts&)> read;
        /// The texts for 0 (empty: none shown), 1, 2 and 1234.
        std::array<const char*, 4> expected;
    };
    // Joining gives an empty string when no line is shown, and an unexpected second line would
    // show up after the bar.
    const auto problems = [](const TodayFacts& f) { return TodayReadings::problemLines(f).join(QLatin1Char('|')); };
    // Title and detail are joined because both change with the number: "zählt sie" goes with one
    // file, "zählen sie" with two. An empty detail leaves the bar at the end.
    const auto status = [](const TodayFacts& f) {
        const TodayStatusLine line = TodayReadings::statusLine(f);
        return line.title + QLatin1Char('|') + line.detail;
    };
    const QList<Sentence> sentences{
        {"failed backup copies",
         [](TodayFacts& f, qint64 n) {
             f.failedCopies = n;
             f.firstCopyFailure = QStringLiteral("„QLIB“ ist nicht mehr da.");
         },
         problems,
         {"", "Eine Datei kam nicht aufs Backup: „QLIB“ ist nicht mehr da.",
          "2 Dateien kamen nicht aufs Backup: „QLIB“ ist nicht mehr da.",
          "1.234 Dateien kamen nicht aufs Backup: „QLIB“ ist nicht mehr da."}},
        {"failed OneDrive transfers",
         [](TodayFacts& f, qint64 n) {
             f.failedTransfers = n;
             f.firstTransferFailure = QStringLiteral("Zeitüberschreitung.");
         },
         problems,
         {"", "Eine Datei kam nicht durch OneDrive: Zeitüberschreitung.",
          "2 Dateien kamen nicht durch OneDrive: Zeitüberschreitung.",
          "1.234 Dateien kamen nicht durch OneDrive: Zeitüberschreitung."}},
        {"files not compared",
         [](TodayFacts& f, qint64 n) {
             // Zero uncompared files belong with the safe verdict, so for none the row expects the
             // all-safe title instead of a sentence about no files.
             f.status.verdict = n > 0 ? Verdict::notFullyCompared : Verdict::safe;
             f.status.uncomparedFiles = n;
         },
         status,
         {"Alles liegt mindestens zweimal.|",
          "Eine Datei ist noch nicht verglichen.|Bis dahin zählt sie nicht als gesichert.",
          "2 Dateien sind noch nicht verglichen.|Bis dahin zählen sie nicht als gesichert.",
          "1.234 Dateien sind noch nicht verglichen.|Bis dahin zählen sie nicht als gesichert."}},
        {"files still to the backup",
         [](TodayFacts& f, qint64 n) {
             f.status.verdict = Verdict::singleCopies;
             // The verdict says that single files exist, so their number stays at least 1. The
             // count under test is the pending one, and at 0 that has to give an empty text.
             f.status.singleFiles = std::max<qint64>(n, 1);
             f.pendingBackupUploads = n;
             f.backupFolder = QStringLiteral("/media/anna/T7/Backup");
         },
         [](const TodayFacts& f) { return TodayReadings::singleCopiesDetail(f); },
         {"", "1 kommt ins Backup (T7).", "2 kommen ins Backup (T7).", "1.234 kommen ins Backup (T7)."}},
    };
    // 1 and 2 stand on either side of the change from singular to plural; 1234 adds the thousands
    // point.
    const std::array<qint64, 4> counts{0, 1, 2, 1234};
    for (const Sentence& sentence : sentences) {
        for (std::size_t i = 0; i < counts.size(); ++i) {
            TodayFacts facts = readyFacts();
            sentence.set(facts, counts[i]);
            // The expected texts are narrow literals with umlauts and German quotation marks, so
            // they are decoded explicitly as UTF-8.
            EXPECT_EQ(sentence.read(facts), QString::fromUtf8(sentence.expected[i]))
                << sentence.name << ", " << counts[i];
        }
    }
}

TEST(TodayReadingsTest, NextStepsFromTheLiveState)
{
    const kelvast::Calendar calendar = berlinCalendar();
    struct Case {
        const char* name;
        std::function<void(TodayFacts&)> set;
        QList<Step> expected;
    };
    // An empty expected list means that nothing is offered. Two rows show it at the start: a
    // library that is still scanning, whatever else holds, and one where everything is safe.
    const QList<Case> cases{
        {"library not ready", [](TodayFacts& f) { f.library = LibraryStore::State::scanning; }, {}},
        {"all safe", [](TodayFacts&) {}, {}},
        {"no second place",
         [](TodayFacts& f) {
             // Nothing is compared either, but with no second place there is nothing to compare
             // with, so setting up a backup is the one step expected.
             f.hasSecondPlace = false;
             f.backupFolder.reset();
             f.status.verdict = Verdict::notCompared;
         },
         {Step::setUpBackup()}},
        // A backup on the library's disk is no second place: comparing it
        // cannot help, setting one up can.
        {"the backup on the library's disk",
         [](TodayFacts& f) {
             f.status.verdict = Verdict::notCompared;
             f.backupNotSecondPlace = QStringLiteral(
                 "Der Ordner liegt auf derselben Platte wie die Bibliothek. Fällt sie aus, wären beide weg.");
         },
         {Step::setUpBackup()}},
        {"single copies to secure",
         [](TodayFacts& f) {
             // The number in the step is the count of single files, and pending transfers give the
             // step something to do.
             f.status.verdict = Verdict::singleCopies;
             f.status.singleFiles = 5;
             f.hasPendingTransfers = true;
         },
         {Step::secure(5)}},
        {"single copies while the backup drive is away",
         [](TodayFacts& f) {
             // Securing would need the drive, so the request to plug in Archiv takes the place of
             // the secure step.
             f.status.verdict = Verdict::singleCopies;
             f.status.singleFiles = 5;
             f.backupAvailable = false;
         },
         {Step::plugIn(QStringLiteral("Archiv"))}},
        // The computer's own disk is never one to plug in: nothing is offered.
        {"not compared while the backup folder on this computer is away",
         [](TodayFacts& f) {
             f.status.verdict = Verdict::notCompared;
             f.backupAvailable = false;
             f.backupFolder = QStringLiteral("/home/anna/Sicherung");
         },
         {}},
        {"single copies while the backup folder on this computer is away",
         [](TodayFacts& f) {
             f.status.verdict = Verdict::singleCopies;
             f.status.singleFiles = 5;
             f.backupAvailable = false;
             f.backupFolder = QStringLiteral("/home/anna/Sicherung");
             // Even listed as missing, the computer's own disk must not become a step to plug in.
             f.missingDrives = {LibraryLocation::driveOf(QStringLiteral("/"))};
         },
         {}},
        {"interrupted: resume", [](TodayFacts& f) { f.interruption = Protection::Interruption{}; }, {Step::resume()}},
        {"night pause with a stored interruption is no paused backup",
         [](TodayFacts& f) {
             // The interruption alone would offer to resume, as in the row before. The paused
             // night run explains it and has its own resume action in the status line, so no step
             // appears.
             f.interruption = Protection::Interruption{};
             // The night facts have to exist before the pause can be set through the arrow on the
             // next line.
             f.night = TodayNightFacts{};
             f.night->pausedUntil = f.now.addSecs(3600);
         },
         {}},
        {"an empty folder set excludes every adventure",
         [](TodayFacts& f) {
             // Both trips lie outside an explicitly empty set, so the step counts 2. An empty set
             // is a choice of nothing, not the absence of a choice.
             f.tripFolders = {QStringLiteral("2026/A"), QStringLiteral("2026/B")};
             f.cloudScope.folders = QSet<QString>{};
         },
         {Step::excluded(2)}},
        {"assignments count only when the profile shows them",
         [](TodayFacts& f) { f.assignments = {assignment(QStringLiteral("Alt"), todayAt(10, 1))}; },
         {}},
        {"overdue and due this week (Monday to Sunday)",
         [](TodayFacts& f) {
             f.showsAssignments = true;
             // Overdue are "Alt" and "Montag", both before Wednesday 10:00. Due this week are
             // "Sonntag spät", still inside at 23:30, and "Nur gepostet am", counted by its
             // posting time on the 16th. "Nächster Montag" at 00:00 is already the next week, so
             // its start is excluded; the undated, archived and posted ones don't count.
             f.assignments = {
                 assignment(QStringLiteral("Alt"), todayAt(10, 1)),
                 assignment(QStringLiteral("Montag"), todayAt(10, 12, 0)),
                 assignment(QStringLiteral("Sonntag spät"),
                            QDateTime(QDate(2026, 10, 18), QTime(23, 30), readingsZone)),
                 assignment(QStringLiteral("Nächster Montag"),
                            QDateTime(QDate(2026, 10, 19), QTime(0, 0), readingsZone)),
                 assignment(QStringLiteral("Nur gepostet am"), std::nullopt, todayAt(10, 16)),
                 assignment(QStringLiteral("Ohne Datum"), std::nullopt),
                 assignment(QStringLiteral("Archiviert"), todayAt(10, 15), std::nullopt, AssignmentStatus::planned,
                            true),
                 assignment(QStringLiteral("Gepostet"), todayAt(10, 15), std::nullopt, AssignmentStatus::posted),
             };
         },
         {Step::overdue(2), Step::dueThisWeek(2)}},
        {"new exports need an active brand",
         [](TodayFacts& f) {
             // Assignments must be shown, a brand must be active, and the step then carries the
             // number of unplanned exports.
             f.showsAssignments = true;
             f.unplannedExports = 4;
             f.hasActiveBrand = true;
         },
         {Step::newExports(4)}},
        {"files only in OneDrive, not while busy",
         [](TodayFacts& f) { f.onlyInOneDrive = 7; },
         {Step::fetchFromOneDrive(7)}},
        {"a long departure upload",
         [](TodayFacts& f) {
             f.oneDriveConnected = true;
             f.departure = kelvast::DepartureCheck{3, 8'000'000'000, 2'000'000, false};
         },
         {Step::departureCheck()}},
    };
    for (const Case& c : cases) {
        TodayFacts facts = readyFacts();
        c.set(facts);
        // Comparing whole lists checks the order and the absence of further steps along with the
        // steps themselves.
        EXPECT_EQ(TodayReadings::steps(facts, calendar), c.expected) << c.name;
    }
    // The "Montag" assignment (Monday 00:00 ... noon is past) is overdue, so it is not due this week.
    TodayFacts facts = readyFacts();
    facts.showsAssignments = true;
    // Due at 09:59 on the same day, one minute before the injected time. The comparison goes by
    // the moment, not the day, and an overdue assignment is not counted a second time under this
    // week.
    facts.assignments = {assignment(QStringLiteral("Heute"), facts.now.addSecs(-60))};
    const kelvast::TodayAgenda::Input input = TodayReadings::agendaInput(facts, calendar);
    EXPECT_EQ(input.overdue, 1);
    EXPECT_EQ(input.dueThisWeek, 0);
}

TEST(TodayReadingsTest, StepDetailsListThreeTitlesByDate)
{
    const kelvast::Calendar calendar = berlinCalendar();
    const QDateTime now = wednesday();
    // Deliberately out of order, so that the result "A · B · C" can come only from sorting by
    // date.
    const QList<AssignmentSummary> three{
        assignment(QStringLiteral("C"), todayAt(10, 3)),
        assignment(QStringLiteral("A"), todayAt(10, 1)),
        assignment(QStringLiteral("B"), todayAt(10, 2)),
    };
    EXPECT_EQ(TodayReadings::stepDetail(Step::overdue(3), three, now, calendar), QStringLiteral("A · B · C"));
    QList<AssignmentSummary> four = three;
    // With a fourth title the earliest three remain, and an ellipsis stands for the rest: Z from 1
    // September moves to the front and C drops out.
    four.append(assignment(QStringLiteral("Z"), todayAt(9, 1)));
    EXPECT_EQ(TodayReadings::stepDetail(Step::overdue(4), four, now, calendar), QStringLiteral("Z · A · B · …"));
    // "Donnerstag" has just a posting time, the 15th, and still sorts before Friday's due time on
    // the 16th. "Ohne" has neither and is left out.
    const QList<AssignmentSummary> week{
        assignment(QStringLiteral("Freitag"), todayAt(10, 16)),
        assignment(QStringLiteral("Donnerstag"), std::nullopt, todayAt(10, 15)),
        assignment(QStringLiteral("Ohne"), std::nullopt),
    };
    EXPECT_EQ(TodayReadings::stepDetail(Step::dueThisWeek(2), week, now, calendar),
              QStringLiteral("Donnerstag · Freitag"));
    // A step that isn't about assignments gets no detail, even when assignments are handed in.
    EXPECT_EQ(TodayReadings::stepDetail(Step::secure(3), three, now, calendar), std::nullopt);
    // No matching titles give nullopt rather than an empty text, so a caller can tell that there
    // is no detail to show.
    EXPECT_EQ(TodayReadings::stepDetail(Step::dueThisWeek(1), {}, now, calendar), std::nullopt);
}

TEST(TodayReadingsTest, PrimaryStepAndSymbols)
{
    // The primary step and the listed steps divide the list between them: what becomes primary
    // leaves the list, so no step appears twice. When a card takes the place, nothing is primary
    // and the list has to stay complete.
    const QList<Step> secureFirst{Step::secure(3), Step::excluded(1)};
    EXPECT_EQ(TodayReadings::primaryStep(secureFirst, false), Step::secure(3));
    EXPECT_EQ(TodayReadings::listedSteps(secureFirst, false), QList<Step>{Step::excluded(1)});
    EXPECT_EQ(TodayReadings::primaryStep(secureFirst, true), std::nullopt) << "a card takes the place";
    EXPECT_EQ(TodayReadings::listedSteps(secureFirst, true), secureFirst);
    // These kinds may take the prominent place, as secure did above. The kinds in the second loop
    // stay in the list even when they come first.
    for (const Step& first : {Step::resume(), Step::setUpBackup(), Step::compare()})
        EXPECT_EQ(TodayReadings::primaryStep({first}, false), first);
    for (const Step& first : {Step::plugIn(QStringLiteral("T7")), Step::excluded(2), Step::departureCheck()})
        EXPECT_EQ(TodayReadings::primaryStep({first}, false), std::nullopt);

    // The names have to match character for character, since a symbol is looked up by its string.
    EXPECT_EQ(TodayReadings::symbolName(Step::plugIn(QStringLiteral("T7"))),
              QStringLiteral("externaldrive.badge.exclamationmark"));
    EXPECT_EQ(TodayReadings::symbolName(Step::secure(1)), QStringLiteral("externaldrive.badge.checkmark"));
    EXPECT_EQ(TodayReadings::symbolName(Step::dueThisWeek(1)), QStringLiteral("rectangle.3.group"));
    EXPECT_EQ(TodayReadings::symbolName(Step::departureCheck()), QStringLiteral("airplane.departure"));
}

TEST(TodayReadingsTest, CardLines)
{
    using Status = TodayCardLine::Status;
    using FlowStep = kelvast::CardFlow::Step;
    // A compared card whose next step is to make the second copy. It is a function so that each
    // case starts from fresh facts.
    const auto base = [] {
        TodayCardFacts facts;
        facts.id = QStringLiteral("/media/anna/SD");
        facts.vendorLabel = QStringLiteral("Sony");
        facts.volumeName = QStringLiteral("SD-Karte");
        facts.libraryFolder = QStringLiteral("/media/anna/T7/Fotos");
        facts.isChecked = true;
        // The third number counts second copies: 2 of 4 gives the half-filled second place checked
        // further down, while the library with 4 of 4 is full.
        facts.standing = kelvast::CardSafety::Standing{4, 4, 2, 4};
        facts.flowStep = FlowStep::secureOnward;
        facts.secondPlace = kelvast::CardFlow::SecondPlace::backup;
        return facts;
    };
    struct Case {
        const char* name;
        std::function<void(TodayCardFacts&)> set;
        Status status;
        QString actionTitle;
    };
    // The action title stays empty unless the status is action. Released and library offline keep
    // the base's flow step and still give free and not free, so both facts outrank the step the
    // flow would offer.
    const QList<Case> cases{
        {"not compared", [](TodayCardFacts& f) { f.isChecked = false; }, Status::working, {}},
        {"secure onward", [](TodayCardFacts&) {}, Status::action, "Nach Backup sichern"},
        {"copy",
         [](TodayCardFacts& f) {
             // One planned file gives the singular title; the night row below, with three, gives
             // the plural.
             f.flowStep = FlowStep::copy;
             f.planSteps = 1;
         },
         Status::action, "Eine Datei sichern"},
        {"importing while the sheet offers an action",
         [](TodayCardFacts& f) {
             // The flow step still offers to secure onward, but while an import runs no button may
             // appear beside it.
             f.isImporting = true;
             f.importedBytesText = QStringLiteral("1 GB von 4 GB");
         },
         Status::working,
         {}},
        {"night run past copying", [](TodayCardFacts& f) { f.nightRunning = true; }, Status::night, {}},
        {"night run still copying",
         [](TodayCardFacts& f) {
             // The night run doesn't take over the copying from the card, so the reader's action
             // stays, whereas the row before, past copying, shows the night status.
             f.nightRunning = true;
             f.flowStep = FlowStep::copy;
             f.planSteps = 3;
         },
         Status::action, "3 Dateien sichern"},
        {"night run but a backup is missing",
         [](TodayCardFacts& f) {
             // A running night can't replace a missing second place, so the request to set up a
             // backup stays in view.
             f.nightRunning = true;
             f.flowStep = FlowStep::needsSecondPlace;
         },
         Status::action, "Backup einrichten …"},
        {"content check running",
         [](TodayCardFacts& f) {
             f.nightRunning = false;
             f.flowStep = FlowStep::checkContents;
             // One of four recordings is verified. A check in progress reads as working and has no
             // button. The explicit qint64 casts give the pair the element type of the counts.
             f.verifying = std::make_pair(qint64(1), qint64(4));
         },
         Status::working,
         {}},
        {"free", [](TodayCardFacts& f) { f.flowStep = FlowStep::free; }, Status::free, {}},
        {"released", [](TodayCardFacts& f) { f.isReleased = true; }, Status::free, {}},
        {"library offline", [](TodayCardFacts& f) { f.libraryReachable = false; }, Status::notFree, {}},
    };
    for (const Case& c : cases) {
        TodayCardFacts facts = base();
        c.set(facts);
        const TodayCardLine line = todayCardLine(facts);
        EXPECT_EQ(line.status, c.status) << c.name;
        EXPECT_EQ(line.actionTitle, c.actionTitle) << c.name;
    }

    TodayCardFacts facts = base();
    facts.isImporting = true;
    facts.importedBytesText = QStringLiteral("1 GB von 4 GB");
    // During the import the amount copied takes the place of the volume's name, which returns
    // below once the facts are reset.
    EXPECT_EQ(todayCardLine(facts).card, QStringLiteral("1 GB von 4 GB"));
    facts = base();
    TodayCardLine line = todayCardLine(facts);
    EXPECT_EQ(line.device, QStringLiteral("Sony"));
    EXPECT_EQ(line.card, QStringLiteral("SD-Karte"));
    EXPECT_EQ(line.shots, 4);
    // The library place takes its name from the drive in the folder's path and pairs it with the
    // share that has arrived there.
    EXPECT_EQ(line.library, (TodayCardLine::Place{QStringLiteral("T7"), 1.0}));
    EXPECT_EQ(line.second, (TodayCardLine::Place{QStringLiteral("Zweite Kopie"), 0.5}));
    // 0 and 1 recordings; no library folder; OneDrive as the only second place.
    facts.standing = kelvast::CardSafety::Standing{0, 0, 0, 0};
    line = todayCardLine(facts);
    EXPECT_EQ(line.shots, 0);
    EXPECT_FALSE(line.library.name);
    EXPECT_FALSE(line.second.name);
    // One recording in the library and no second copy give the shares 1.0 and 0.0, so an empty
    // second place is shown with its name as soon as there is something to copy.
    facts.standing = kelvast::CardSafety::Standing{1, 1, 0, 1};
    // Without a folder there is no drive to name, and the place is called "SSD".
    facts.libraryFolder.reset();
    facts.secondPlace = kelvast::CardFlow::SecondPlace::oneDrive;
    line = todayCardLine(facts);
    EXPECT_EQ(line.library, (TodayCardLine::Place{QStringLiteral("SSD"), 1.0}));
    EXPECT_EQ(line.second, (TodayCardLine::Place{QStringLiteral("OneDrive"), 0.0}));
    facts.isChecked = false;
    // The standing still holds one recording, but before the comparison that number isn't
    // reported: nullopt means unknown, unlike the 0 of an empty card.
    EXPECT_EQ(todayCardLine(facts).shots, std::nullopt);
}
