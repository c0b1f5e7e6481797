#pragma once

// Keeps an eye on the order of the user's organized drives while the
// application runs. About once an hour (and when the mounted volumes change)
// it asks whether a read-only check is due: the last one a week old and an
// organized drive connected. The check surveys this computer and the drives
// on a worker at low priority, turns the survey into the strategy and the
// cleanup plan, records it in the organize history as automatic, keeps the
// number of open steps and tells the user when that number rose above zero
// or changed. It never moves, copies or deletes anything.
//
// Recording a check works out the strategy, the cleanup plan and the new
// history on a pool thread (a large survey takes longer than a frame); the
// GUI thread only applies the result. Records are worked out one after the
// other in the order they were asked for, each over the history the one
// before left, so a later check's count is the one that stays and no entry
// is lost.
//
// One per process, owned by the central model; bound to the GUI thread.

#include "library/OrganizeHistory.h"
#include "library/OrganizeScanner.h"
#include "library/OrganizeTemplate.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class OrganizeHistoryStore;

class OrganizeWatcher : public QObject {
    Q_OBJECT
public:
    /// Reads the open steps and the last check from the user defaults.
    explicit OrganizeWatcher(QObject* parent = nullptr);
    ~OrganizeWatcher() override;

    // ---- observed state --------------------------------------------------------
    /// Open steps found by the last recorded check ("organizeOpenSteps").
    virtual int openSteps() const { return m_openSteps; }
    /// Finish time of the survey of the last recorded check ("organizeLastCheck").
    std::optional<QDateTime> lastCheck() const { return m_lastCheck; }
    /// A background check is running (until its record is applied).
    bool isChecking() const { return m_isChecking; }
    /// A record is being worked out or waits for the one before it.
    bool isRecording() const { return !m_records.isEmpty(); }

    // ---- wiring (the central model sets these before start) --------------------
    /// Folders the organize engine must treat as protected.
    std::function<QStringList()> protectedPaths = [] { return QStringList(); };
    /// The library folder, if one is chosen.
    std::function<std::optional<QString>()> libraryPath = [] { return std::optional<QString>(); };
    /// Where checks are recorded; none: checks are only counted.
    OrganizeHistoryStore* history = nullptr;
    /// The mount points the volume monitor lists: a drive path among them
    /// counts as a mounted volume even when its device number tells nothing.
    std::function<QStringList()> mountedVolumes = [] { return QStringList(); };

    // ---- hooks tests replace ---------------------------------------------------
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    /// Whether a drive path is the root of a mounted file system.
    std::function<bool(const QString&)> isMountRoot;
    /// The survey of a background check; called on a worker thread.
    std::function<kelvast::OrganizeScanner::Survey(const QList<kelvast::OrganizeScanner::Source>&, const QStringList&,
                                                   const std::optional<QString>&)>
        survey;

    // ---- operations ------------------------------------------------------------
    /// Adds the set-up root to the drive list, starts the hourly timer and
    /// the start-up wait of 90 seconds. Called once after the wiring.
    virtual void start();
    bool isStarted() const { return m_started; }
    /// Starts a background check when one is due (see the .cpp).
    void checkIfDue();
    /// Turns a finished survey into strategy and plan, records it (unless
    /// the same survey was recorded already) and stores the open steps and
    /// the check's time. The organize page records its own checks here with
    /// `automatic` false. Returns at once: the work runs on a pool thread and
    /// its result is applied on the GUI thread later (`isRecording`).
    void record(const kelvast::OrganizeScanner::Survey& survey, kelvast::OrganizeTemplate::ID templateId,
                bool automatic);
    /// Assigns both values and writes them to the user defaults.
    void update(int openSteps, const std::optional<QDateTime>& lastCheck);

    /// The places a background check surveys: this computer (when wanted and
    /// its pictures folder can be read), then each readable drive path that
    /// is a mounted volume, in plain text order.
    QList<kelvast::OrganizeScanner::Source> sources() const;
    /// Adds "organizeSetUp" to "organizeDrives" when it is missing there.
    static void addSetUpRoot();

    /// The title and body of the notice for a count of open steps.
    static QString noticeTitle(int openSteps);
    static QString noticeBody(const QList<kelvast::OrganizeScanner::Source>& sources);

    /// The hourly timer and the start-up wait (tests look at them).
    QTimer& hourlyTimer() { return m_hourly; }
    QTimer& startWait() { return m_startWait; }

    /// One week: a check older than this is due.
    static constexpr qint64 checkInterval = 604'800;

signals:
    void openStepsChanged();
    void lastCheckChanged();
    void isCheckingChanged();

private:
    struct Recording;
    struct Recorded;
    /// Queues a record; `applied` runs on the GUI thread right after it was
    /// applied, with the count of open steps before it.
    void enqueue(const kelvast::OrganizeScanner::Survey& survey, kelvast::OrganizeTemplate::ID templateId,
                 bool automatic, std::function<void(int before)> applied);
    /// Works out the first queued record on the pool.
    void recordNext();
    /// The strategy, the cleanup plan, the open steps and the new history of
    /// a record; runs on a pool thread and touches nothing shared.
    static Recorded workOut(const Recording& recording, std::optional<kelvast::OrganizeHistory> basis);
    void applyRecord(const std::shared_ptr<Recording>& recording, const Recorded& recorded);
    void setChecking(bool checking);
    void runCheck(const QList<kelvast::OrganizeScanner::Source>& sources, const QStringList& protectedPaths,
                  const std::optional<QString>& library, kelvast::OrganizeTemplate::ID templateId);
    bool isVolume(const QString& path) const;

    int m_openSteps = 0;
    std::optional<QDateTime> m_lastCheck;
    bool m_isChecking = false;
    bool m_started = false;
    QTimer m_hourly;
    QTimer m_startWait;
    /// Records asked for and not yet applied, oldest first; the first is the
    /// one being worked out.
    QList<std::shared_ptr<Recording>> m_records;
};

} // namespace quorvel
