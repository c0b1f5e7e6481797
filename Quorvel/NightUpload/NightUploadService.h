#pragma once
// The night run: started before the computer is left on for the night, it
// lets organizing tidy up, secures the plugged-in cards, brings OneDrive into
// the library's order and then uploads in watched passes until everything
// lies in OneDrive. It keeps the computer awake, writes its run log under
// "nightUploadLog" at every change, and a relaunch resumes an unfinished run.
// It never copies anything itself: the protection controller does, driven
// from a watcher that ticks at once and then every 20 seconds on the GUI
// thread. Each upload pass begins once its record (`NightPass`) is on the
// disk; a relaunch after a run cut off mid-pass credits, from that record,
// the pass's uploads that lie in OneDrive but never reached the stored log.

#include "Quorvel/CardRoad/NightCardRoad.h"
#include "Quorvel/NightUpload/NightRunModel.h"
#include "Quorvel/Protection/Protection.h"

#include "platform/SleepGuard.h"
#include "sync/NightCheck.h"
#include "sync/NightLog.h"
#include "sync/NightPass.h"
#include "sync/NightWatch.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QTimer>

#include <functional>
#include <optional>

namespace quorvel {

class NightUploadService : public QObject, public NightRunModel {
    Q_OBJECT
public:
    /// What the service asks the outside world: the time, the time zone,
    /// the keep-awake token, the power supply and the free space of a
    /// folder's volume. Tests give their own to run whole nights in
    /// milliseconds.
    struct Environment {
        std::function<QDateTime()> now;
        std::function<QTimeZone()> timeZone;
        std::function<kelvast::platform::SleepGuard::Token(const QString& reason)> keepAwake;
        /// Whether the computer runs on mains power.
        std::function<bool()> onMains;
        /// The bytes that may still be written on the volume of a folder;
        /// absent when they cannot be measured.
        std::function<std::optional<qint64>(const QString& folder)> availableBytes;
        /// Keeps the record of the upload pass about to begin where the next
        /// launch finds it, replacing the one kept before, and then calls
        /// `done` on the GUI thread (also when it could not be kept).
        std::function<void(const kelvast::NightPass& pass, std::function<void()> done)> keepPass;
        /// The record kept last; absent when there is none or it cannot be
        /// read. Called on a pool thread.
        std::function<std::optional<kelvast::NightPass>()> keptPass;
        /// The system clock and zone, the system's sleep inhibitors, the
        /// kernel's power supplies and statvfs; the pass record in
        /// `passRecordFile()`, written by the writer of the program's own
        /// files (not at all by a second running copy, whose settings stay
        /// in memory).
        static Environment standard();
    };

    /// Where the standard environment keeps the pass record:
    /// "nachtlauf-durchlauf.json" in the support folder.
    static QString passRecordFile();

    /// What still has to reach OneDrive, as the watcher last saw it.
    struct Pending {
        qint64 files = 0;
        qint64 bytes = 0;
        bool operator==(const Pending&) const = default;
    };

    static inline const QString keepAwakeReason = QStringLiteral("Quorvel lädt über Nacht nach OneDrive hoch");
    /// The watcher's pause between two ticks.
    static constexpr int tickSeconds = 20;
    /// The watcher asks for a comparison at most this often while the open uploads are unknown.
    static constexpr qint64 compareRequestGap = 30;
    /// A pass whose controller was never seen busy ends after this long.
    static constexpr qint64 passStartGrace = 60;
    /// OneDrive with less free space than this counts as full when the run gives up.
    static constexpr qint64 fullBelowBytes = 1000000000;
    /// The speed assumed when none was measured, bytes per second.
    static constexpr double assumedBytesPerSecond = 2000000;
    /// How long the card phase waits for one card's comparison.
    static constexpr qint64 cardWaitSeconds = 120;
    /// How long the card phase waits for the cards that have no plan yet.
    static constexpr qint64 cardsWaitSeconds = 180;
    /// The key of that common wait among the cards' waits.
    static inline const QString cardsWaitKey = QStringLiteral("file:///karten");

    /// Restores the stored log; an unfinished run goes on (its loop starts
    /// with the first tick queued, so the caller wires the providers first).
    explicit NightUploadService(Protection& protection, Environment environment = Environment::standard());
    ~NightUploadService() override;

    Protection& protection() const { return *m_protection; }

    // ---- the surface of Heute's night views ---------------------------------------------------

    QObject* nightRunObject() override { return this; }
    NightRunReadings nightRunReadings() const override;
    qint64 openUploadBytes() const override;

    // ---- providers, set by the application model --------------------------------------------

    /// Called once when a run ends, with the final log.
    std::function<void(const kelvast::NightLog&)> onFinished;
    /// The card road: the cards mounted now, which it takes up, compares
    /// and imports when asked.
    NightCardRoadPointer cards;
    /// The organize step's state for the pre-flight check.
    std::function<std::optional<kelvast::NightCheck::Organize>()> organizeState =
        []() -> std::optional<kelvast::NightCheck::Organize> { return std::nullopt; };
    /// The last OneDrive order check.
    std::function<std::optional<OrganizeCloudSummary>()> cloudSummary = []() -> std::optional<OrganizeCloudSummary> {
        return std::nullopt;
    };
    /// Queues the OneDrive moves of the last order check.
    std::function<void()> moveInOneDrive = [] {};
    /// Renews the OneDrive order check and hands it to `done` on the GUI thread.
    std::function<void(std::function<void(std::optional<OrganizeCloudSummary>)> done)> refreshCloudSummary =
        [](std::function<void(std::optional<OrganizeCloudSummary>)> done) {
            if (done)
                done(std::nullopt);
        };
    /// Starts the organize step, which hands its closing text to the given
    /// handler on the GUI thread; whether it began.
    std::function<bool(std::function<void(const QString&)> onFinished)> startOrganize =
        [](std::function<void(const QString&)>) { return false; };
    /// Whether the organize step still runs.
    std::function<bool()> organizeRunning = [] { return false; };
    /// What the organize step does at the moment.
    std::function<std::optional<QString>()> organizeCurrent = []() -> std::optional<QString> { return std::nullopt; };

    // ---- observed state -----------------------------------------------------------------------

    /// The log of the current or last run; absent before the first run.
    const std::optional<kelvast::NightLog>& log() const { return m_log; }
    /// Every assignment is stored at once under "nightUploadLog" (absent
    /// removes the key); observers hear of real changes only.
    void setLog(const std::optional<kelvast::NightLog>& log);
    /// What the run does right now, in German; empty when nothing is said.
    const QString& activity() const { return m_activity; }
    void setActivity(const QString& activity);
    /// Open files and bytes as the watcher last saw them.
    const std::optional<Pending>& pending() const { return m_pending; }
    void setPending(const std::optional<Pending>& pending);

    /// A run is under way: the log exists and has no outcome yet.
    bool isRunning() const { return m_log && m_log->isRunning(); }
    /// The running run waits for a new OneDrive sign-in: OneDrive is signed
    /// out, or it refused the sign-in during a pass.
    bool needsSignIn() const { return m_needsSignIn; }
    /// Opens the OneDrive sign-in; the run goes on by itself once it holds.
    void signIn() override;
    /// The bytes of this run that lie in OneDrive now.
    qint64 uploadedBytes() const;
    /// Those bytes over the planned bytes, at most 1; 0 without a log or planned bytes.
    double progress() const;
    /// The end of the current pause; absent while the run does not pause.
    std::optional<QDateTime> pausedUntil() const;
    /// "fertig gegen 05:30" or "fertig etwa Fr., 14:05"; absent without a
    /// running log and while paused.
    virtual std::optional<QString> finishEstimate() const;
    /// The next 20:00 after `now` in `zone` (tomorrow's once today's has passed).
    static QDateTime nextEvening(const QDateTime& now, const QTimeZone& zone);

    // ---- operations -------------------------------------------------------------------------

    /// Starts a run planned from the confirmed check; nothing while one runs.
    void start(const kelvast::NightCheck& check) override;
    /// Ends a running run by hand: the running work stops as paused.
    void stop() override;
    /// Ends the run with `outcome`; `note` is its last event.
    void finish(const kelvast::NightLog::Outcome& outcome, const QString& note);
    /// Pauses the run until the next 20:00.
    void pauseUntilEvening();
    /// Pauses a running run until `until`: uploads are held and the computer may sleep.
    void pause(const QDateTime& until) override;
    /// Ends a pause now and ticks at once.
    void resumeNow() override;
    /// Removes the report of a finished run; nothing while a run goes.
    void clearLog() override;

    // ---- the watcher ------------------------------------------------------------------------

    /// Starts the watcher anew: keeps the computer awake unless paused and
    /// queues the first tick; then one every 20 seconds.
    void startLoop();
    /// The watcher runs.
    bool isLooping() const { return m_loop.isActive(); }
    /// One watcher step. Never blocks.
    void tick();
    /// Any change of what the controller reports counts as progress.
    void checkProgress(const QDateTime& at);
    /// The activity line for the controller's phase.
    QString phaseText() const;
    /// The number and bytes of the open uploads (`Protection::openUploads`)
    /// when they are current; absent while a pass runs, before a
    /// comparison that ended after the last pass or phase, and while
    /// OneDrive is not connected or has no plan.
    std::optional<Protection::PendingCount> knownOpenUploads() const;
    /// The OneDrive-order phase: renews the order check and queues its moves
    /// or notes what it says.
    void orderOneDrive();
    /// Starts an upload pass with `pending` open files: keeps its record,
    /// then lets the controller upload.
    void startPass(qint64 pending, const QDateTime& at);
    /// Whether the upload pass still runs; records its report when it is over.
    bool watchPass(const QDateTime& at);
    /// Credits one file of the running pass in the log the moment it has
    /// arrived in OneDrive (stored at once, so a run cut off later keeps
    /// it); each file once per pass.
    void creditArrival(const kelvast::Transfer& transfer);
    /// After a relaunch, at the first comparison: credits the uploads of the
    /// cut-off pass's record that lie in OneDrive and that the restored log
    /// does not count (read and compared on a pool thread; no pass starts
    /// meanwhile). Once per launch.
    void creditCutOffPass();
    /// One step of the card phase: takes up the plugged-in cards one after
    /// the other (each after its comparison, waited for at most 120
    /// seconds, and only when it fits on the library drive with
    /// `NightCheck::cardMargin` to spare) and starts their imports; ends the
    /// phase once no card is left or the cards without a plan were waited
    /// for 180 seconds. True while it holds the tick.
    bool stepCards(const QDateTime& at);
    /// Starts the byte-for-byte comparison of each compared card whose
    /// files already lie in the library, at most once per card and launch.
    void verifyCards();

    // ---- the check before a run -------------------------------------------------------------

    /// The checklist of the night sheet from the live services, for the
    /// library drive `libraryName` and whether the library can be reached;
    /// absent until the protection controller has compared the current
    /// library (never a partial check).
    std::optional<kelvast::NightCheck> preflight(const QString& libraryName, bool libraryReachable,
                                                 bool libraryOnThisComputer = false) const override;
    /// What `preflight` evaluates: the checklist's input as the live
    /// services give it now; absent in the same case.
    std::optional<kelvast::NightCheck::Input> preflightInput(const QString& libraryName, bool libraryReachable,
                                                             bool libraryOnThisComputer = false) const;
    /// Whether the computer runs on mains power; a power supply that cannot
    /// be read counts as mains power.
    bool isOnACPower() const;
    /// The free bytes of the volume of the library folder `folder`; absent
    /// when they cannot be measured or the folder no longer lies on the
    /// volume it was chosen on (an unplugged disk leaves its empty mount
    /// point on the system disk, whose free space would count instead).
    std::optional<qint64> freeBytes(const QString& folder) const;
    /// The checklist's line on OneDrive's order for an order check.
    static kelvast::NightCheck::CloudOrder cloudOrder(const OrganizeCloudSummary& summary);

    // ---- the run's figures, for the sheets and tests ------------------------------------------

    bool organizePhase() const { return m_organizePhase; }
    bool cloudPhase() const { return m_cloudPhase; }
    bool cloudPhaseRunning() const { return m_cloudPhaseTask.has_value(); }
    bool cardPhase() const { return m_cardPhase; }
    bool isAwake() const { return m_awake != nullptr; }
    QDateTime lastProgressAt() const { return m_lastProgressAt; }
    /// The cards (by volume) the card phase took up in this run.
    const QSet<QString>& cardsTried() const { return m_cardsTried; }
    /// When the card phase first waited, by volume and under `cardsWaitKey`.
    const QHash<QString, QDateTime>& cardWaitSince() const { return m_cardWaitSince; }
    /// The cards (by volume) whose byte comparison the night run started.
    const QSet<QString>& cardsVerified() const { return m_cardsVerified; }
    qint64 passes() const { return m_passes; }
    qint64 passesWithoutProgress() const { return m_passesWithoutProgress; }
    std::optional<qint64> lastPending() const { return m_lastPending; }
    std::optional<QDateTime> passStartedAt() const { return m_passStartedAt; }
    std::optional<QDateTime> passEndedAt() const { return m_passEndedAt; }
    std::optional<QDateTime> compareRequestedAt() const { return m_compareRequestedAt; }
    const std::optional<kelvast::NightWatch::Action>& lastAction() const { return m_lastAction; }
    bool passInterrupted() const { return m_passInterrupted; }
    /// The running pass waits for its record to be kept before it uploads.
    bool keepsPassRecord() const { return m_keepingPassRecord; }
    /// The cut-off pass of a resumed run is still to be credited (or being so).
    bool creditsCutOffPass() const { return m_creditCutOff || m_creditingCutOff; }

signals:
    /// After every change of the log, the activity or the open figures; views follow it.
    void changed();
    void logChanged();
    void activityChanged();
    void pendingChanged();

protected:
    /// Puts the run into a given state at once, as a stored log would
    /// bring it: the log with `uploadedBytes` arrived, and the activity line.
    void setRunState(const std::optional<kelvast::NightLog>& log, qint64 uploadedBytes, const QString& activity);
    /// Marks the log paused until `until` (absent: not paused).
    void setPausedUntil(const std::optional<QDateTime>& until);

private:
    QDateTime now() const { return m_environment.now(); }
    QTimeZone timeZone() const { return m_environment.timeZone(); }
    /// Changes the log in place and stores it.
    void changeLog(const std::function<void(kelvast::NightLog&)>& change);
    /// Notes `text` in the log with the current date; nothing without a log.
    void note(const QString& text);
    /// The pause label: the clock time within 20 hours, else weekday and time.
    QString pauseLabel(const QDateTime& until, const QDateTime& from) const;
    void keepPause(const QDateTime& at);
    /// The first wait for `key`, stored as `at` when there was none.
    QDateTime waitSince(const QString& key, const QDateTime& at);
    void beginAwake();
    void endAwake();
    void stopLoop();
    /// The watcher's repeated step: a tick, and the end of the loop once the run is over.
    void loopStep();
    /// Carries the watchdog's decision out.
    void carryOut(const kelvast::NightWatch::Action& action, bool repeats,
                  const std::optional<Protection::PendingCount>& open, const QDateTime& at);
    void setNeedsSignIn(bool needs);
    /// The record of the pass numbered `record` is kept: its uploads begin.
    void beginUploads(quint64 record);
    /// After a refused sign-in: asks OneDrive to check its account, which
    /// signs it out when the sign-in no longer holds.
    void checkSignIn();

    Protection* m_protection;
    Environment m_environment;
    // The run's fields, in their order.
    bool m_organizePhase = false;
    bool m_cloudPhase = false;
    /// The running OneDrive-order task, by number; its continuation applies
    /// only while it is still the running one.
    std::optional<quint64> m_cloudPhaseTask;
    bool m_cardPhase = false;
    QSet<QString> m_cardsTried;
    QHash<QString, QDateTime> m_cardWaitSince;
    QSet<QString> m_cardsVerified;
    std::optional<kelvast::NightLog> m_log;
    QString m_activity;
    std::optional<Pending> m_pending;
    QTimer m_loop;
    kelvast::platform::SleepGuard::Token m_awake;
    QString m_lastSignature;
    QDateTime m_lastProgressAt;
    qint64 m_passes = 0;
    qint64 m_passesWithoutProgress = 0;
    std::optional<qint64> m_lastPending;
    std::optional<QDateTime> m_passStartedAt;
    bool m_sawBusy = false;
    std::optional<QDateTime> m_passEndedAt;
    std::optional<QDateTime> m_compareRequestedAt;
    std::optional<kelvast::NightWatch::Action> m_lastAction;
    bool m_passInterrupted = false;
    /// The files of the running pass already credited in the log.
    QSet<kelvast::Transfer> m_passCredited;
    /// Their bytes, which the pass's own count of bytes done holds too.
    qint64 m_passCreditedBytes = 0;
    /// Counts the pass records handed to `keepPass`; only the newest one's
    /// answer begins uploads.
    quint64 m_passRecords = 0;
    bool m_keepingPassRecord = false;
    /// A resumed run's cut-off pass is still to be credited; being so.
    bool m_creditCutOff = false;
    bool m_creditingCutOff = false;
    /// OneDrive refused the sign-in during a pass; cleared once it holds again.
    bool m_signInRefused = false;
    bool m_needsSignIn = false;
    bool m_pauseCompared = false;
    bool m_pauseRecorded = false;
    std::optional<QDateTime> m_pauseCheckedAfter;
    /// Counts the loops and the OneDrive-order tasks started, so a queued
    /// step of a replaced one does nothing.
    quint64 m_loopGeneration = 0;
    quint64 m_cloudTasks = 0;
};

} // namespace quorvel
