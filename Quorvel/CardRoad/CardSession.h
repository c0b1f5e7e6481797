#pragma once

// The state of one mounted camera card, from its recognition until its
// volume goes away: the comparison with the library (once per library
// generation), the preview of what an import would bring, the verified
// import, the content check of the files the library already holds, and
// the user's wish to have the card released. Bound to the GUI thread; every
// observed property has its own change signal, emitted only when the value
// really changes.
//
// Ownership: the card road owns its sessions as children and deletes a
// released one with deleteLater(). Work a session starts (comparison,
// import, content check, device-name read) never keeps the session alive:
// each run holds its own shared state, reaches the session only through a
// QPointer and only on the GUI thread, and does what concerns things outside
// the session (copies, the fingerprint cache, the library refresh) whether
// the session still exists or not.

#include "Quorvel/CardRoad/CardReleaseStore.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/CancelFlag.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"
#include "core/DateRange.h"
#include "core/QuickXorHash.h"
#include "core/RelativePath.h"
#include "files/BatchCopier.h"
#include "ingest/CardSafety.h"
#include "ingest/ImportCheck.h"
#include "ingest/ImportPlanner.h"
#include "ingest/ImportPreview.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace quorvel {

class CardFileMemo;

class CardSession : public QObject {
    Q_OBJECT
public:
    /// The verdict of the content check of one card file.
    using Verification = kelvast::CardSafety::ContentCheck;

    /// Progress of a running content check.
    struct VerifyProgress {
        qint64 done = 0;
        qint64 total = 0;
        bool operator==(const VerifyProgress&) const = default;
    };

    /// What the session reaches besides the library and the disks; tests
    /// hold the comparison or watch the copies through it.
    struct Environment {
        /// The time zone the preview groups days in.
        std::function<QTimeZone()> timeZone;
        /// Called on the comparison's worker thread before the preview is
        /// computed, with the library generation it works on.
        std::function<void(qint64 generation)> beforeComparison;
        /// Called on the pool thread before the figures of a finished
        /// comparison are made, with the library generation compared.
        std::function<void(qint64 generation)> beforeFigures;
        /// Called on the copy thread after each ended copy.
        std::function<void(const kelvast::BatchProgress&)> copied;

        static Environment standard();
    };

    CardSession(const MountedVolume& volume, const kelvast::CameraCard& card, LibraryStore& library);
    CardSession(const MountedVolume& volume, const kelvast::CameraCard& card, LibraryStore& library,
                Environment environment);
    ~CardSession() override;

    // Constant from creation.
    MountedVolume volume;
    kelvast::CameraCard card;
    /// Shared, not owned.
    LibraryStore* library;
    /// How this card is recognised again.
    CardIdentity identity;

    // ---- observed ------------------------------------------------------------
    /// The last applied comparison, one entry per card item.
    const QList<kelvast::ImportCheckResult>& results() const { return m_results; }
    /// The camera's readable name, read from the card's first files.
    const std::optional<QString>& deviceName() const { return m_deviceName; }
    /// What an import would copy.
    const kelvast::ImportPlan& plan() const { return m_plan; }
    /// The card files new to the library.
    const QList<kelvast::CardItem>& newShots() const { return m_newShots; }
    /// The trip folder the engine proposes for the new shots.
    const std::optional<QString>& suggestedFolder() const { return m_suggestedFolder; }
    /// The trip folder the user chose for this import.
    const std::optional<QString>& chosenTripFolder() const { return m_chosenTripFolder; }
    /// The content check's verdicts, by card path.
    const kelvast::CardSafety::Contents& contentChecks() const { return m_contentChecks; }
    /// Present while a content check runs.
    const std::optional<VerifyProgress>& verifyProgress() const { return m_verifyProgress; }
    bool isImporting() const { return m_isImporting; }
    /// The last import ended because the card left its volume.
    bool cardPulledDuringImport() const { return m_cardPulledDuringImport; }
    /// The user wants this card brought to its release.
    bool wantsRelease() const { return m_wantsRelease; }
    /// The second copies of this card were requested.
    bool securedOnward() const { return m_securedOnward; }
    /// Progress of the running import.
    const std::optional<kelvast::BatchProgress>& importProgress() const { return m_importProgress; }
    /// The report of the last finished import.
    const std::optional<kelvast::BatchCopyReport>& lastImport() const { return m_lastImport; }
    /// The last import failed.
    bool copyFailed() const { return m_copyFailed; }
    /// Card files this session copied with a verified copy.
    const QSet<kelvast::RelativePath>& copiedVerified() const { return m_copiedVerified; }
    /// The library generation whose comparison was last applied; -1 = never.
    qint64 checkedGeneration() const { return m_checkedGeneration; }
    /// The trip folder the current plan copies into.
    const QString& tripFolder() const { return m_tripFolder; }
    /// New shots the preview places outside the trip folder.
    const QList<kelvast::ImportPreview::Outside>& outside() const { return m_outside; }
    /// Earliest to latest capture date of the new shots.
    const std::optional<kelvast::DateRange>& newShotsDateRange() const { return m_newShotsDateRange; }

    // Set by the card flow and the card sheet.
    void setWantsRelease(bool wants);
    void setSecuredOnward(bool secured);
    void setCopyFailed(bool failed);
    void setChosenTripFolder(const std::optional<QString>& folder);

    // ---- plain state -----------------------------------------------------------
    /// Where an identical copy of a card file is known to lie in the library.
    const QHash<kelvast::RelativePath, kelvast::RelativePath>& knownPlaces() const { return m_knownPlaces; }
    /// When a card file was last proven.
    const QHash<kelvast::RelativePath, QDateTime>& checkedAt() const { return m_checkedAt; }
    /// The fingerprint of each verified copy, by its library path.
    const QHash<kelvast::RelativePath, kelvast::Fingerprint>& copiedFingerprints() const
    {
        return m_copiedFingerprints;
    }
    /// The library generation the running comparison works on; -1 = none runs.
    qint64 refreshingGeneration() const { return m_refreshingGeneration; }
    /// The running content check's cancel flag (kept until the next cancel).
    const std::shared_ptr<CancelFlag>& verifyTask() const { return m_verifyTask; }
    /// The running import's cancel flag; present exactly while it runs.
    const std::shared_ptr<CancelFlag>& importCancel() const { return m_importCancel; }
    /// Whether a comparison runs.
    bool hasRefreshTask() const { return m_refreshTask != nullptr; }

    /// Called on the GUI thread after each applied comparison.
    std::function<void()> onChecked;
    /// The copy counts the card's figures are made with (the protection's),
    /// read on the GUI thread; without it, none are known.
    std::function<kelvast::CardSafety::Copies()> copiesNow;
    /// Called on the GUI thread after each content-check verdict that is
    /// not `identical`, and once more when a content check ends.
    std::function<void()> onVerified;

    // ---- derived -----------------------------------------------------------------
    /// The library is ready and its generation is the one compared.
    bool isChecked() const;
    /// Verified copies count as identical; content-check verdicts win.
    kelvast::CardSafety::Contents contents() const;
    static kelvast::CardSafety::Contents mergedContents(const QSet<kelvast::RelativePath>& copiedVerified,
                                                        const kelvast::CardSafety::Contents& contentChecks);
    /// The per-file figures kept for this session (read through
    /// `CardFileFacts::of`).
    CardFileMemo& fileMemo() const;
    /// `alreadyThere` results without any content verdict.
    qint64 uncheckedAlreadyThere() const;
    /// The results whose content check found something other than identical.
    QList<kelvast::ImportCheckResult> mismatches() const;
    /// The sum of the card's file sizes.
    qint64 cardBytes() const;
    /// "<done> von <planned total>" in the German byte wording.
    QString importedBytesText() const;

    // ---- operations ---------------------------------------------------------------
    /// Compares the card with the library unless its current generation was
    /// compared already or is being compared.
    virtual void refresh();
    /// Recomputes the preview at once from the current state.
    void replan();
    /// Imports the plan with verified copies, two at a time.
    virtual void startImport();
    /// Checks every `alreadyThere` result byte for byte against the library.
    virtual void verify();
    /// Stops the running content check.
    void cancelVerify();

    /// Whether a finished import counts as failed: never when it was stopped
    /// through its flag; otherwise when a copy failed or nothing was copied.
    static bool importFailed(const kelvast::BatchCopyReport& report, bool stopped);
    /// The stop test of an import, asked before each copy: stopped through
    /// the flag, or the card or the library folder no longer lies on the
    /// volume it lay on when the import started (an unplugged disk leaves
    /// its empty mount point behind, which a plain existence test takes for
    /// the disk).
    static bool importShouldStop(const CancelFlag& flag, const kelvast::ChosenFolder& cardRoot,
                                 const kelvast::ChosenFolder& libraryRoot);
    /// Compares one card file with its candidates in order (Verification,
    /// and the library path of the matching candidate).
    static std::pair<Verification, std::optional<kelvast::RelativePath>>
    compareCardFile(const QString& cardFile, const QList<std::pair<kelvast::RelativePath, QString>>& candidates);

signals:
    void resultsChanged();
    void deviceNameChanged();
    void planChanged();
    void newShotsChanged();
    void suggestedFolderChanged();
    void chosenTripFolderChanged();
    void contentChecksChanged();
    void verifyProgressChanged();
    void isImportingChanged();
    void wantsReleaseChanged();
    void securedOnwardChanged();
    void importProgressChanged();
    void lastImportChanged();
    void copyFailedChanged();
    void copiedVerifiedChanged();
    void checkedGenerationChanged();
    void tripFolderChanged();
    void outsideChanged();
    void newShotsDateRangeChanged();

protected:
    // The session's own assignments; tests of the card road drive them.
    void setResults(const QList<kelvast::ImportCheckResult>& results);
    void setContentChecks(const kelvast::CardSafety::Contents& checks);
    void setVerifyProgress(const std::optional<VerifyProgress>& progress);
    void setImporting(bool importing);
    void setCheckedGeneration(qint64 generation);
    /// A progress report of the copy thread, arrived on the GUI thread: taken
    /// only while the import `run` (its cancel flag) still runs.
    void importProgressArrived(const std::shared_ptr<CancelFlag>& run, const kelvast::BatchProgress& progress);

    /// Drops the running comparison: its result is never applied.
    void stopComparison();

    // The state, for the session and for test doubles of the card road.
    Environment m_environment;

    QList<kelvast::ImportCheckResult> m_results;
    std::optional<QString> m_deviceName;
    kelvast::ImportPlan m_plan;
    QList<kelvast::CardItem> m_newShots;
    std::optional<QString> m_suggestedFolder;
    std::optional<QString> m_chosenTripFolder;
    kelvast::CardSafety::Contents m_contentChecks;
    std::optional<VerifyProgress> m_verifyProgress;
    bool m_isImporting = false;
    bool m_cardPulledDuringImport = false;
    bool m_wantsRelease = false;
    bool m_securedOnward = false;
    std::optional<kelvast::BatchProgress> m_importProgress;
    std::optional<kelvast::BatchCopyReport> m_lastImport;
    bool m_copyFailed = false;
    QSet<kelvast::RelativePath> m_copiedVerified;
    QHash<kelvast::RelativePath, kelvast::RelativePath> m_knownPlaces;
    QHash<kelvast::RelativePath, QDateTime> m_checkedAt;
    QHash<kelvast::RelativePath, kelvast::Fingerprint> m_copiedFingerprints;
    std::shared_ptr<CancelFlag> m_verifyTask;
    std::shared_ptr<CancelFlag> m_importCancel;
    qint64 m_checkedGeneration = -1;
    QString m_tripFolder;
    QList<kelvast::ImportPreview::Outside> m_outside;
    std::optional<kelvast::DateRange> m_newShotsDateRange;
    std::shared_ptr<CancelFlag> m_refreshTask;
    qint64 m_refreshingGeneration = -1;
    /// Counts the content checks started; a check writes only while it is the last.
    quint64 m_verifyRuns = 0;
    /// The per-file figures, made on first read or with each comparison.
    mutable std::unique_ptr<CardFileMemo> m_fileMemo;

private:
    struct Comparison;
    struct ImportRun;
    struct VerifyRun;

    template <typename T> void assign(T& member, const T& value, void (CardSession::*changed)())
    {
        if (member == value)
            return;
        member = value;
        emit(this->*changed)();
    }

    void readDeviceName();
    static QList<kelvast::TripSpan> tripSpans(const QList<kelvast::Trip>& trips);
    /// Sets a changed value without telling it yet: its signal is noted in `changed`.
    template <typename T>
    void take(T& member, const T& value, void (CardSession::*signal)(), QList<void (CardSession::*)()>& changed)
    {
        if (member == value)
            return;
        member = value;
        changed.append(signal);
    }
    void takePreview(const kelvast::ImportPreview& preview, QList<void (CardSession::*)()>& changed);
    void applyPreview(const kelvast::ImportPreview& preview);
    /// Whether a finished comparison may still be applied; drops it (and
    /// ends the running comparison) when not.
    bool takesComparison(const std::shared_ptr<Comparison>& comparison);
    void applyComparison(const std::shared_ptr<Comparison>& comparison);
    void applyFigured(const std::shared_ptr<Comparison>& comparison);
    void finishImport(const std::shared_ptr<ImportRun>& run, const kelvast::BatchCopyReport& report);
    void verifyNext(const std::shared_ptr<VerifyRun>& run);
    void recordVerdict(const std::shared_ptr<VerifyRun>& run, Verification verdict,
                       const std::optional<kelvast::RelativePath>& matched);
    void endVerify();
    QString fileURL(const QString& root, const kelvast::RelativePath& path) const;
};

} // namespace quorvel
