#pragma once

// The organize step of the night run. Before the night begins, `scan` looks
// at this computer and at the drive that holds the library, plans the
// cleanup and loads it into its own run model; the night check shows what
// it will do (`nightState`, `summary`). When a night starts with the
// organize step, `start` carries the plan out unattended, unless an editing
// program is open; at the end the run is recorded in the organize history,
// the stored paths follow the moves, the template and the drive are kept in
// the user defaults and a one-line text goes to the night run.
//
// There is no choice of parts at night: every part with work runs, and each
// preparation clears the single actions taken out. The backup folder follows
// the moves only while the backup disk is there, OneDrive only while it is
// connected.
//
// One per process, owned by the central model; bound to the GUI thread. The
// survey runs on a worker at low priority and the planning on a worker from
// copies of its inputs; their results are applied on the GUI thread. Only
// the stage is observed, and it tells only real changes.

#include "Quorvel/OrganizeRun/OrganizeRunModel.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"
#include "library/OrganizeCleanupPlan.h"
#include "library/OrganizeRelocation.h"
#include "library/OrganizeScanner.h"
#include "library/OrganizeStrategy.h"
#include "library/OrganizeTemplate.h"
#include "sync/NightCheck.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace quorvel {

class OrganizeCleanupLog;

class NightOrganize : public QObject {
    Q_OBJECT
public:
    // ---- the stage -------------------------------------------------------------
    /// Nothing prepared yet.
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    /// The survey runs; `files` looked at so far.
    struct Checking {
        qint64 files = 0;
        bool operator==(const Checking&) const = default;
    };
    /// A plan is loaded and the run model can start it.
    struct Planned {
        bool operator==(const Planned&) const = default;
    };
    /// A plan was made, but no part of the run has work.
    struct NothingToDo {
        bool operator==(const NothingToDo&) const = default;
    };
    /// The run model carries the plan out.
    struct Running {
        bool operator==(const Running&) const = default;
    };
    /// The run has ended; `text` begins "Ordnen fertig: ".
    struct Finished {
        QString text;
        bool operator==(const Finished&) const = default;
    };
    /// The preparation stopped; `text` says why.
    struct Failed {
        QString text;
        bool operator==(const Failed&) const = default;
    };
    using Stage = std::variant<Idle, Checking, Planned, NothingToDo, Running, Finished, Failed>;

    /// What the night organize needs of the application: its folders, its
    /// volumes, OneDrive and the organize stores. The central model answers
    /// it; tests give a fake.
    class App {
    public:
        virtual ~App();
        /// The library folder, when one is chosen.
        virtual std::optional<QString> libraryFolder() const = 0;
        /// The backup folder, when one is chosen.
        virtual std::optional<QString> backupFolder() const = 0;
        /// Whether the backup folder is set, readable and on its own disk.
        virtual bool isBackupAvailable() = 0;
        /// The mounted volumes in the volume monitor's order.
        virtual QList<MountedVolume> volumes() const = 0;
        /// Whether OneDrive is connected.
        virtual bool isOneDriveConnected() const = 0;
        /// The note actions for the library folders whose recordings lie only
        /// in OneDrive; answered on the GUI thread.
        virtual QFuture<QList<kelvast::OrganizeCleanup::Action>> cloudOnlyNotes(const QString& library) = 0;
        /// Records a finished run in the organize history.
        virtual void recordRun(const kelvast::OrganizeCleanup::Outcome& outcome, int score) = 0;
        /// Carries every stored path along the moves of a run.
        virtual void followUp(const kelvast::OrganizeRelocation& relocation) = 0;
    };

    /// The run model keeps its protocol in `log`, which must outlive it.
    explicit NightOrganize(OrganizeCleanupLog& log, QObject* parent = nullptr);
    ~NightOrganize() override;

    const Stage& stage() const { return m_stage; }
    /// This object's own run model, made with it and never replaced.
    OrganizeRunModel& run() const { return *m_run; }
    /// When the last preparation ended with a plan.
    const std::optional<QDateTime>& preparedAt() const { return m_preparedAt; }
    /// The layout template of the current plan.
    kelvast::OrganizeTemplate::ID templateID() const { return m_templateID; }
    /// The last survey.
    const std::optional<kelvast::OrganizeScanner::Survey>& survey() const { return m_survey; }

    /// What the night check shows for the stage; none while idle or failed.
    std::optional<kelvast::NightCheck::Organize> nightState() const;
    /// One German sentence on what the plan will do.
    QString summary() const;

    /// Prepares the night's plan (see the .cpp for when it does nothing).
    /// Returns at once; the stage tells how far it is.
    void scan(App& app);
    /// Starts the prepared plan; whether a run began. `onFinished` receives
    /// the closing text on the GUI thread once the run has ended.
    bool start(App& app, std::function<void(const QString&)> onFinished);
    /// Whether the run model carries out a plan.
    bool isRunning() const;
    /// The item the run works on now.
    std::optional<QString> current() const;

    /// Minimum time between two preparations, unless the stage is idle.
    static constexpr qint64 preparationInterval = 600;
    /// The reason of the failed stage.
    static QString driveMissingText();
    /// "Ordnen fertig: …" for the done and skipped counts of a run.
    static QString finishText(qint64 done, qint64 skipped);
    /// The desktop's pictures folder, by its name, in `home`: a confined run
    /// that cannot read it leaves this computer out.
    static QString picturesFolder(const QString& home);

    // ---- hooks tests replace -----------------------------------------------------
    using SurveyFunction = std::function<kelvast::OrganizeScanner::Survey(
        const QList<kelvast::OrganizeScanner::Source>&, const QStringList&, const std::optional<QString>&,
        const kelvast::OrganizeScanner::ProgressCallback&)>;
    using StrategyFunction = std::function<kelvast::OrganizeStrategy(
        const kelvast::OrganizeScanner::Survey&, kelvast::OrganizeTemplate::ID, const QStringList&, const QString&)>;
    using PlanFunction = std::function<kelvast::OrganizeCleanup::Plan(
        const kelvast::OrganizeScanner::Survey&, kelvast::OrganizeTemplate::ID, const QStringList&, const QString&,
        const QList<kelvast::OrganizeCleanup::Action>&)>;
    /// The survey; called on a worker thread.
    SurveyFunction surveyPlaces;
    /// The strategy and the cleanup plan; called on a worker thread.
    StrategyFunction makeStrategy;
    PlanFunction makePlan;
    /// The editing programs that are open.
    std::function<QStringList()> runningMediaEditors;
    /// The write access handed to the run model.
    OrganizeRunModel::Access access;
    /// The home folder's total and free bytes, each when it can be read.
    std::function<std::pair<std::optional<qint64>, std::optional<qint64>>(const QString&)> homeSpace;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

signals:
    void stageChanged();

private:
    void setStage(const Stage& stage);
    /// Steps after the survey: notes, planning, applying.
    void surveyed(App* app, const kelvast::OrganizeScanner::Survey& survey, const QString& library,
                  const QStringList& guarded);
    void finish(App& app, const std::optional<QString>& library, const std::function<void(const QString&)>& onFinished);
    /// The survey sources: this computer, then the library's drive.
    QList<kelvast::OrganizeScanner::Source> sources(App& app, const QString& library) const;
    static QStringList protectedPaths(App& app);

    Stage m_stage = Idle{};
    std::shared_ptr<OrganizeRunModel> m_run;
    std::optional<QDateTime> m_preparedAt;
    kelvast::OrganizeTemplate::ID m_templateID = kelvast::OrganizeTemplate::ID::ssd;
    std::optional<kelvast::OrganizeScanner::Survey> m_survey;
};

} // namespace quorvel
