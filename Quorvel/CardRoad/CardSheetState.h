#pragma once

// What is said about one inserted camera card: its kicker, trail, sentence,
// the lines under it, its progress, its securing checklist and its one main
// button. The card sheet draws it; the today page's card table and the
// app-wide status line read the same value, so none of them ever words a card
// differently. Worked out afresh from the live stores on every call; the
// per-file figures come from the session's memo (`CardFileFacts`), which is
// made again as soon as a list it was made from is another one.

#include "Quorvel/CardRoad/CardFileFacts.h"
#include "Quorvel/Protection/Protection.h"
#include "core/Trail.h"
#include "ingest/CardFlow.h"
#include "ingest/CardSafety.h"
#include "ingest/ImportPlanner.h"
#include "ingest/ImportPreview.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace quorvel {

class CardFlows;
class CardSession;

struct CardSheetState {
    /// One tick of the securing checklist.
    struct ChecklistItem {
        enum class Mark { done, running, open };
        QString title;
        QString detail;
        Mark mark = Mark::open;
        bool operator==(const ChecklistItem&) const = default;
    };

    struct Action {
        /// What the button does.
        enum class Kind { secure, cancel, chooseLibrary, setUpBackup, showReport, close };
        QString title;
        Kind kind = Kind::secure;
        /// Drawn as a secondary button without the Return key.
        bool isQuiet = false;
        bool operator==(const Action&) const = default;
    };

    /// Card name, volume name and file count.
    QString kicker;
    kelvast::Trail trail;
    QString sentence;
    std::optional<QString> detail;
    /// A warning line.
    std::optional<QString> problem;
    /// 0 … 1.
    std::optional<double> progress;
    bool isWorking = false;
    /// The card may be formatted.
    bool isFree = false;
    /// Show the destination line.
    bool showsDestination = false;
    /// Show the destination rows.
    bool showsTargets = false;
    /// Offer the backup report.
    bool showsReport = false;
    std::optional<Action> action;
    std::optional<QList<ChecklistItem>> checklist;

    bool operator==(const CardSheetState&) const = default;
};

size_t qHash(const CardSheetState::ChecklistItem& item, size_t seed = 0);

/// "3 von 5" while not all are done (or nothing is to be done), else "die
/// Aufnahme" for one and "alle 5 Aufnahmen" for more.
QString countWords(qint64 done, qint64 total);

/// What the card's state is decided from; gathered from the stores by
/// `cardSheetFacts`, or set by hand in tests.
struct CardSheetFacts {
    QString id;
    std::optional<QString> deviceName;
    QString vendorLabel;
    /// The display name of the card's volume.
    QString volumeName;
    qint64 cardItems = 0;
    qint64 cardRecordings = 0;
    kelvast::Trail trail;
    bool libraryHasFolder = true;
    bool libraryReachable = true;
    std::optional<QString> libraryFolder;
    bool isReleased = false;
    bool isImporting = false;
    QString importedBytesText;
    std::optional<double> importFraction;
    bool isChecked = false;
    std::optional<kelvast::CardSafety::Standing> standing;
    std::optional<std::pair<qint64, qint64>> verifying;
    bool wantsRelease = false;
    bool protectionBusy = false;
    kelvast::CardFlow::Step flowStep = kelvast::CardFlow::Step::copy;
    qint64 entries = 0;
    qint64 planSteps = 0;
    bool copyFailed = false;
    kelvast::CardFlow::SecondPlace secondPlace = kelvast::CardFlow::SecondPlace::none;
    /// A night run is under way (its log has no outcome yet).
    bool nightRunning = false;
    /// The end of the night run's pause, when it pauses.
    std::optional<QDateTime> nightPausedUntil;
    /// The library folder's drive name.
    QString libraryDrive;
    /// The library folder lies on this computer and no disk is stored for
    /// it (a folder from earlier settings), so it is not taken as the
    /// library until it is chosen again.
    bool libraryNeedsChoice = false;
    /// While the library folder lies on a plugged-in disk that is not the
    /// one stored for it (`LibraryStore::diskUnrecognized`): what is said of
    /// that disk (`LibraryStore::unrecognizedDiskSentence`).
    std::optional<QString> libraryDiskUnrecognized;
    /// Files of the running import; while it reports nothing yet, 0 of the plan's steps.
    qint64 importDoneFiles = 0;
    qint64 importTotalFiles = 0;
    /// The protection controller's phase and its counts.
    Protection::Phase phase = Protection::Phase::idle;
    ProtectionPhaseCounts phaseCounts;
    bool cloudWaitsForWiFi = false;
    /// The drive name of the backup folder while its disk is not plugged in
    /// and nothing else could take the second copy; absent otherwise.
    std::optional<QString> backupDriveMissing;
    /// While the backup disk is plugged in but cannot be told from another
    /// disk by what is stored of it: what is said of that disk
    /// (`BackupInventory::unrecognizedDiskSentence`).
    std::optional<QString> backupDiskUnrecognized;
    /// Why the backup folder is no second place for the library
    /// (`Protection::backupNotSecondPlace`), while it is the only place that
    /// could take the second copy.
    std::optional<QString> backupNotSecondPlace;
    /// Why the second copy cannot be made as things are: the place it goes
    /// to has no room left (`noRoomForSecondCopy`); absent otherwise.
    std::optional<QString> secondCopyNoRoom;
    /// Files the last import could not copy, and the first one's reason.
    qint64 failedImports = 0;
    QString firstImportFailure;
    /// Held-back and blocked entries of the plan, and content mismatches.
    qint64 heldOnCard = 0;
    qint64 mismatches = 0;
    /// The card report's sentence on what stays on the card; asked only
    /// when the problem line needs it (it reads every file of the card).
    std::function<std::optional<QString>()> remainderSentence;
    qint64 newShots = 0;
    qint64 destinationRows = 0;
    qint64 otherFiles = 0;
    QString firstOtherName;
    // The clock, for the pause time.
    QDateTime now;
    QTimeZone zone = QTimeZone::systemTimeZone();
};

/// "Auf „<drive>“ ist kein Platz mehr frei." (or the errno text) when the
/// last securing run found no room on the backup disk and the room is still
/// not there (with `backup`, `Protection::backupNoRoom`), "OneDrive ist
/// voll." when OneDrive refused an upload for its full storage (without);
/// absent otherwise, and once a new run starts.
std::optional<QString> noRoomForSecondCopy(Protection& protection, bool backup);

/// The card's state from its facts.
CardSheetState buildCardSheetState(const CardSheetFacts& facts);
/// What the night run tells of itself to a card: whether it runs, and until
/// when it pauses (asked only while it runs).
struct CardNight {
    bool running = false;
    std::optional<QDateTime> pausedUntil;
};

/// The facts of the session from the card flow's stores and the night run now.
CardSheetFacts cardSheetFacts(const CardSession& session, const CardFlows& flows, const CardNight& night,
                              const QDateTime& now = QDateTime::currentDateTimeUtc(),
                              const QTimeZone& zone = QTimeZone::systemTimeZone());
/// The card's state from the card flow's stores and the night run now.
CardSheetState buildCardSheetState(const CardSession& session, const CardFlows& flows, const CardNight& night);

namespace CardSheetWords {

/// "Eine Datei" / "eine Datei" for one, else German digits and " Dateien"
/// (the nominative; after "von" and "mit" the dative of
/// `GermanFormat::files`).
QString fileCount(qint64 count, bool sentenceStart);
/// The drive word of a folder ("der SSD" without one).
QString driveWord(const std::optional<QString>& folder);
/// The card table's head of the second copy: "OneDrive" when OneDrive is the
/// only second place, else "Zweite Kopie".
QString secondName(kelvast::CardFlow::SecondPlace place);

} // namespace CardSheetWords

/// One line of the today page's card table.
struct TodayCardLine {
    enum class Status { action, free, working, night, notFree };
    /// What the card's own button would do.
    using ActionKind = CardSheetState::Action::Kind;
    struct Place {
        std::optional<QString> name;
        double fraction = 0;
        bool operator==(const Place&) const = default;
    };

    QString id;
    QString device;
    QString card;
    std::optional<qint64> shots;
    Place library;
    Place second;
    Status status = Status::notFree;
    /// The button title of `action`.
    QString actionTitle;
    /// The kind of the card's action when it has one (`perform` secures first for `secure`).
    std::optional<ActionKind> actionKind;
    /// Copy progress of the card (0 … 1) while it is copied.
    std::optional<double> progress;

    bool operator==(const TodayCardLine&) const = default;
};

/// A card line's device, figures, places and state, decided from the card's facts.
TodayCardLine todayCardLine(const CardSheetFacts& facts);

} // namespace quorvel
