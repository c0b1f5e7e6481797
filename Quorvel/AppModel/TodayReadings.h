#pragma once

// What the today page says: the status line with its mark and quiet action,
// the compare and night-upload lines, the problem lines, the next steps with
// their details and symbols, the primary step, and one line per inserted
// card. Each reading is a pure function of a plain record of facts, so it is
// tested without widgets and without live stores; `TodaySurface` gathers the
// facts from the stores and offers the readings. `TodayWatch` tells a page when to read again.

#include "Quorvel/AppModel/LibraryServices.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/CardRoad/CardSheetState.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "Quorvel/Protection/Protection.h"
#include "core/Calendar.h"
#include "core/LibraryFile.h"
#include "ingest/CardFlow.h"
#include "ingest/CardReleaseBook.h"
#include "library/TripCatalog.h"
#include "sync/CopyStatus.h"
#include "sync/NightCheck.h"
#include "sync/NightLog.h"
#include "sync/SyncScope.h"
#include "workflow/CoverPicker.h"
#include "workflow/CropPlanner.h"
#include "workflow/TodayAgenda.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace quorvel {

class CardReleaseStore;
class CardRoad;
class ExportWatchStore;
class NightUploadService;

/// The status line of the today page (and the base of the app-wide status).
struct TodayStatusLine {
    /// The status mark: in how many places everything lies, a progress, the
    /// logo or nothing yet.
    struct Mark {
        enum class Kind { copies, filling, logo, empty };
        Kind kind = Kind::empty;
        int copies = 0;
        double fraction = 0;
        static Mark ofCopies(int n) { return {Kind::copies, n, 0}; }
        static Mark filling(double f) { return {Kind::filling, 0, f}; }
        static Mark empty() { return {Kind::empty, 0, 0}; }
        bool operator==(const Mark&) const = default;
    };
    /// What a quiet action does; the today surface runs it (`TodaySurface::runQuietAction`).
    enum class QuietKind { cancelCompare, pauseCopy, pauseNight, resumeNight };
    struct QuietAction {
        QString title;
        QuietKind kind = QuietKind::pauseCopy;
        bool operator==(const QuietAction&) const = default;
    };

    Mark mark;
    QString title;
    QString detail;
    bool needsLibrary = false;
    /// The line asks for another backup ("Anderes Backup wählen …").
    bool needsBackup = false;
    std::optional<QuietAction> quietAction;

    bool operator==(const TodayStatusLine&) const = default;
};

/// A night run under way, as the status line reads it.
struct TodayNightFacts {
    qint64 plannedBytes = 0;
    qint64 uploadedBytes = 0;
    double progress = 0;
    std::optional<QDateTime> pausedUntil;
    std::optional<QString> finishEstimate;
    QString activity;
};

/// Everything the status line, the problem lines and the next steps read.
struct TodayFacts {
    // The library store.
    LibraryStore::State library = LibraryStore::State::notChosen;
    std::optional<QString> libraryFolder;
    /// The library folder lies on this computer and no disk is stored for
    /// it (from earlier settings): it waits to be chosen again.
    bool libraryNeedsChoice = false;
    /// The library folder lies on a plugged-in disk that is not the one
    /// stored for it (`LibraryStore::diskUnrecognized`).
    bool libraryDiskUnrecognized = false;
    bool needsAccess = false;
    bool hasTrips = false;
    std::optional<QString> scanProblem;
    // The night run; present while one is under way.
    std::optional<TodayNightFacts> night;
    // The protection controller.
    Protection::Phase phase = Protection::Phase::idle;
    QString phasePlace;
    ProtectionPhaseCounts phaseCounts;
    bool hasCompareProgress = false;
    bool compareIsFirst = false;
    qint64 compareLibraryDone = 0;
    qint64 compareLibraryTotal = 0;
    /// The compare progress's own line (`CompareProgress::line`).
    QString compareText;
    std::optional<double> remaining;
    std::optional<Protection::Interruption> interruption;
    QStringList missingDrives;
    bool hasSecondPlace = false;
    kelvast::CopyStatus status;
    std::optional<QString> backupFolder;
    bool backupAvailable = false;
    bool backupOnOtherDisk = false;
    /// The backup disk is plugged in, but what is stored of it cannot tell
    /// it from another disk (`Protection::backupDiskUnrecognized`).
    bool backupDiskUnrecognized = false;
    /// Why the backup folder is no second place for the library
    /// (`Protection::backupNotSecondPlace`).
    std::optional<QString> backupNotSecondPlace;
    bool oneDriveConnected = false;
    bool oneDriveExpired = false;
    std::optional<QDateTime> lastChecked;
    /// Uploads from the library planned for the backup (when it is there) and for OneDrive.
    qint64 pendingBackupUploads = 0;
    /// The backup disk or OneDrive had no room for the last run's copies
    /// (`noRoomForSecondCopy`); absent otherwise.
    std::optional<QString> backupNoRoom;
    std::optional<QString> cloudNoRoom;
    qint64 pendingCloudUploads = 0;
    std::optional<QString> backupProblem;
    std::optional<QString> oneDriveProblem;
    qint64 failedCopies = 0;
    QString firstCopyFailure;
    qint64 failedTransfers = 0;
    QString firstTransferFailure;
    bool cloudWaitsForWiFi = false;
    // The next steps.
    bool hasPendingTransfers = false;
    bool cloudHeld = false;
    qint64 onlyInOneDrive = 0;
    std::optional<kelvast::DepartureCheck> departure;
    QStringList tripFolders;
    kelvast::SyncScope cloudScope;
    kelvast::SyncScope backupScope;
    bool showsAssignments = false;
    QList<AssignmentSummary> assignments;
    bool hasActiveBrand = false;
    qint64 unplannedExports = 0;
    // The clock.
    QDateTime now;
    QTimeZone zone = QTimeZone::utc();
};

namespace TodayReadings {

// The card sheet's words for a count of files and a folder's drive.
using CardSheetWords::driveWord;
using CardSheetWords::fileCount;

TodayStatusLine statusLine(const TodayFacts& facts);
/// The compare progress's text and, with a remaining time, "noch …", joined with " · ".
QString compareLine(const QString& progressText, std::optional<double> remaining);
/// The line of a night run under way, at `now` in `zone`.
TodayStatusLine nightUploadLine(const TodayNightFacts& night, const QDateTime& now, const QTimeZone& zone);
/// "Pause bis 20:00" during a night run, else "Pause".
TodayStatusLine::QuietAction pauseAction(bool nightRunning);
QString singleCopiesDetail(const TodayFacts& facts);
QStringList problemLines(const TodayFacts& facts);

/// The input of the next-step rules.
kelvast::TodayAgenda::Input agendaInput(const TodayFacts& facts, const kelvast::Calendar& calendar);
/// The steps: none unless the library is ready.
QList<kelvast::TodayAgenda::Step> steps(const TodayFacts& facts, const kelvast::Calendar& calendar);
/// The titles of the open overdue or due-this-week assignments, the first
/// three joined with " · " (and " · …" for more); absent for other steps.
std::optional<QString> stepDetail(const kelvast::TodayAgenda::Step& step, const QList<AssignmentSummary>& assignments,
                                  const QDateTime& now, const kelvast::Calendar& calendar);
/// The symbol name of a step.
QString symbolName(const kelvast::TodayAgenda::Step& step);
/// The transfers that go from the library to the other side; 0 without a plan.
qint64 uploadsFromLibrary(const std::optional<QList<kelvast::Transfer>>& transfers);
/// The adventures a stored scope leaves out.
qint64 excludedAdventures(const QStringList& folders, const kelvast::SyncScope& cloudScope,
                          const kelvast::SyncScope& backupScope);

/// The step the status block offers: the first step when it is one of
/// secure, resume, set up backup or compare and no card is shown.
std::optional<kelvast::TodayAgenda::Step> primaryStep(const QList<kelvast::TodayAgenda::Step>& steps, bool hasCards);
/// The steps of the list: all but the primary one, in order.
QList<kelvast::TodayAgenda::Step> listedSteps(const QList<kelvast::TodayAgenda::Step>& steps, bool hasCards);

} // namespace TodayReadings

/// What a card line reads of one card session: the facts of its card state.
using TodayCardFacts = CardSheetFacts;

namespace TodayReadings {
/// The card's sentence, lines, progress and button, decided from its facts.
CardSheetState cardSheetState(const TodayCardFacts& facts);
} // namespace TodayReadings

/// Tells the today page when to read again: `changed()` at most once per
/// event-loop turn after any store it reads changed, and `progressChanged()`
/// for a copy-progress tick that changes nothing else.
class TodayWatch : public QObject {
    Q_OBJECT
public:
    /// What the watch follows; each outlives it.
    struct Sources {
        LibraryStore& library;
        Protection& protection;
        CardReleaseStore& releases;
        CardRoad& cardRoad;
        NightUploadService& nightUpload;
        ExportWatchStore& exportWatch;
        /// Calls `changed` in `context` after each change the model tells
        /// beyond these stores.
        std::function<void(QObject* context, std::function<void()> changed)> followModel;
    };

    explicit TodayWatch(const Sources& sources, QObject* parent = nullptr);
    /// How often `changed()` was sent.
    int changes() const { return m_changes; }
    /// Also sends `changed()` after the sender's signal, coalesced with every
    /// other change of the same event-loop turn.
    template <typename Sender, typename Signal> void follow(Sender* sender, Signal signal)
    {
        connect(sender, signal, this, &TodayWatch::schedule);
    }
    /// Asks for one `changed()` in the next event-loop turn.
    void request() { schedule(); }

signals:
    void changed();
    void progressChanged();

private:
    void schedule();
    bool m_pending = false;
    int m_changes = 0;
    int m_phase = 0;
    QString m_place;
};

} // namespace quorvel
