#pragma once

// The state of one merge of an adventure (the source) into another (the
// target): the ranked targets, the chosen one, the plan for it, where the
// merge stands, the outcome of the run and of an undo, and the user's
// confirmation. The merge sheet owns one per opening and drives it; the
// file work (listing, planning, running) is the library's `AdventureMerge`.
//
// Lives on the GUI thread. Listing and planning run on the thread pool; a
// result is applied only while the target it was made for is still chosen
// (a request counter; nothing is cancelled). Choosing no target while a plan
// is computed returns the stage to `choosing`. The run works on a worker
// thread and reports back through queued calls; it holds the model (made
// with `create()`) until its completion steps are done, so the sheet may
// close during a run.

#include "library/AdventureMerge.h"
#include "library/OrganizeCleanup.h"
#include "library/OrganizeCleanupExecution.h"
#include "library/OrganizeRelocation.h"
#include "library/TripCatalog.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class LibraryMoveModel;

class AdventureMergeModel : public QObject, public std::enable_shared_from_this<AdventureMergeModel> {
    Q_OBJECT
public:
    struct Stage {
        enum class Case { running, choosing, planning, planned, finished };
        Case which = Case::choosing;
        /// running: steps done and steps in total; 0 otherwise.
        qint64 done = 0;
        qint64 total = 0;

        static Stage running(qint64 done, qint64 total) { return {Case::running, done, total}; }
        static Stage choosing() { return {Case::choosing, 0, 0}; }
        static Stage planning() { return {Case::planning, 0, 0}; }
        static Stage planned() { return {Case::planned, 0, 0}; }
        static Stage finished() { return {Case::finished, 0, 0}; }
        bool operator==(const Stage&) const = default;
    };

    using Outcome = kelvast::OrganizeCleanup::Outcome;
    using Plan = kelvast::AdventureMerge::Plan;
    using Candidate = kelvast::AdventureMerge::Candidate;
    /// Receives the folders to write to and answers the ones granted, or
    /// nothing when the user refused.
    using Access = std::function<std::optional<QStringList>(const QStringList& paths)>;
    using RunFunction = std::function<Outcome(
        const Plan& plan, const QString& library, const QString& source, const QString& target,
        const std::optional<QString>& mirror, const QStringList& protectedPaths,
        const kelvast::OrganizeCleanup::TrashOperation& trash, const kelvast::AdventureMerge::MergeProgress& progress,
        const kelvast::AdventureMerge::MergeCheckpoint& checkpoint,
        const kelvast::OrganizeCleanup::JournalSink& journal, const std::optional<QDateTime>& date)>;
    using UndoFunction = std::function<QFuture<std::optional<QString>>(const Outcome& outcome, const Access& access,
                                                                       const std::optional<QString>& library)>;

    /// What the merge reaches outside itself. An empty entry means the
    /// application's own (the library's run, `writeAccess`, the cleanup
    /// log, the organize history and its last check, the follow-up, the
    /// cleanup log's undo, the desktop's Trash); tests put fakes in.
    struct Hooks {
        RunFunction run;
        Access access;
        std::function<bool(const Outcome&)> saveLog;
        std::function<std::optional<int>()> lastCheckScore;
        std::function<void(const Outcome&, int score)> record;
        std::function<void(const kelvast::OrganizeRelocation&)> followUp;
        UndoFunction undo;
        kelvast::OrganizeCleanup::TrashOperation trash;
        /// Lists and plans; called on the thread pool (`computePlan`).
        std::function<Plan(const QString& library, const kelvast::Trip& source, const kelvast::Trip& target)> plan;
    };

    AdventureMergeModel(kelvast::Trip source, const QList<kelvast::Trip>& trips,
                        const kelvast::Calendar& calendar = kelvast::Calendar::system(), QObject* parent = nullptr);
    /// A model that a run keeps alive until its completion steps are done.
    static std::shared_ptr<AdventureMergeModel> create(kelvast::Trip source, const QList<kelvast::Trip>& trips,
                                                       const kelvast::Calendar& calendar = kelvast::Calendar::system());

    // ---- properties (each tells its change only when the value changes) ----
    const kelvast::Trip& source() const { return m_source; }
    const QList<Candidate>& candidates() const { return m_candidates; }
    void setCandidates(const QList<Candidate>& candidates);
    const std::optional<QString>& target() const { return m_target; }
    /// Another target also clears `plan` and `confirmed`.
    void setTarget(const std::optional<QString>& target);
    const std::optional<Plan>& plan() const { return m_plan; }
    void setPlan(const std::optional<Plan>& plan);
    const Stage& stage() const { return m_stage; }
    void setStage(const Stage& stage);
    const std::optional<Outcome>& outcome() const { return m_outcome; }
    void setOutcome(const std::optional<Outcome>& outcome);
    const std::optional<QString>& undone() const { return m_undone; }
    void setUndone(const std::optional<QString>& undone);
    bool confirmed() const { return m_confirmed; }
    void setConfirmed(bool confirmed);

    // ---- operations ------------------------------------------------------------
    /// Prepares `plan` for the current target on the thread pool; nothing
    /// without a target or when the target is not among `trips`.
    void makePlan(const QString& library, const QList<kelvast::Trip>& trips);
    /// Starts the merge run when a plan for a target is ready and the
    /// library folder is set; a refused write access keeps `planned`.
    void start(LibraryMoveModel& app);
    /// Takes the finished merge back once; a refused access leaves `undone`
    /// empty, so it can be tried again.
    void undo(LibraryMoveModel& app);

    /// "3 Fotos und 1 Video": what the moves carry, by the source's photos
    /// and videos.
    QString summary(const QList<kelvast::AdventureMerge::Move>& moves) const;
    /// "3 Fotos und 1 Video ziehen von „Alpen Import“ nach „Alpen/Sony A7“.";
    /// empty without a plan.
    QString moveSentence(const QString& targetTitle) const;
    /// The plan's destination folders with their move counts (the plan's
    /// `destinations`, made with the plan off the GUI thread when it was
    /// planned here); empty without a plan.
    QList<std::pair<QString, int>> planDestinations() const;

    /// Builds the merge's input files of one adventure's listing from the
    /// adventure's media facts. Any thread.
    static QList<kelvast::AdventureMerge::File> files(const kelvast::AdventureMerge::Listing& listing,
                                                      const kelvast::Trip& trip);
    /// Lists both folders and plans the merge of `source` into `target`
    /// below `library`, with the source listing's stays. Blocking.
    static Plan computePlan(const QString& library, const kelvast::Trip& source, const kelvast::Trip& target);

    Hooks hooks;

signals:
    void candidatesChanged();
    void targetChanged();
    void planChanged();
    void stageChanged();
    void outcomeChanged();
    void undoneChanged();
    void confirmedChanged();
    /// A planning result arrived for a target that is no longer chosen and
    /// was dropped.
    void planDropped();

private:
    /// A progress report of the run, on the GUI thread.
    void progressed(qint64 done, qint64 total);
    /// An intermediate outcome of the run, on the GUI thread: written to the
    /// cleanup log, so an interrupted run still leaves its steps for undo.
    void checkpointReached(const Outcome& outcome);
    void finish(const Outcome& outcome, const QString& library);
    Hooks resolved(LibraryMoveModel& app) const;

    kelvast::Trip m_source;
    QList<Candidate> m_candidates;
    std::optional<QString> m_target;
    std::optional<Plan> m_plan;
    Stage m_stage;
    std::optional<Outcome> m_outcome;
    std::optional<QString> m_undone;
    bool m_confirmed = false;

    /// Counts the planning requests; only the newest one's result counts.
    quint64 m_planRequest = 0;
    /// The summary of the plan's moves, made with the plan off the GUI
    /// thread; empty while not known.
    std::optional<QString> m_planSummary;
    /// The plan's destinations, made with it; empty while not known.
    std::optional<QList<std::pair<QString, int>>> m_planDestinations;
    /// The hooks of the running run (resolved at its start).
    Hooks m_running;
    /// The journal of the running merge.
    QString m_journal;
    bool m_undoing = false;
};

} // namespace quorvel
