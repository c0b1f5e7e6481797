#pragma once

// One organize plan carried out part by part: the plan, the parts the user
// chose and the single actions taken out, a state per part, the result of the
// last run, and the numbers and texts the run's screens show while it works
// and after it. The file work is done by the organize engine on one worker
// thread; the model builds its input, asks its caller for access to every
// place the run touches, feeds the engine's reports back into its state,
// keeps the cleanup protocol on disk current while the run goes (every step
// in the run's journal as it happens, a move before it is made; the whole
// protocol after each part) and tells
// its caller when the run has ended. It records nothing in the organize
// history: the caller does that in `onFinished`, from `result` and
// `relocation`.
//
// Bound to the GUI thread. Made with `create()`, a running run keeps the
// model alive until its `onFinished` has returned, so a caller may let go
// of it during the run.

#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "library/OrganizeCleanupPlan.h"
#include "library/OrganizeRelocation.h"
#include "library/OrganizeRun.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class OrganizeRunModel : public QObject, public std::enable_shared_from_this<OrganizeRunModel> {
    Q_OBJECT
public:
    using Part = kelvast::OrganizeRun::Part;
    using State = kelvast::OrganizeRun::State;
    /// Receives the place roots (sorted) and answers the folders to hold open
    /// for the work, or nothing when access cannot be given. GUI thread.
    using Access = OrganizeCleanupLog::Access;
    /// The engine; tests put a scripted one in its place. The sink writes
    /// the run's journal.
    using Engine = std::function<kelvast::OrganizeRun::Result(
        const kelvast::OrganizeRun::Work&, const kelvast::OrganizeCleanup::TrashOperation&,
        const kelvast::OrganizeRun::Progress&, const kelvast::OrganizeRun::Checkpoint&,
        const kelvast::OrganizeCleanup::JournalSink&)>;

    /// `log` keeps the run's protocol; it must outlive the model.
    explicit OrganizeRunModel(OrganizeCleanupLog& log, QObject* parent = nullptr);
    static std::shared_ptr<OrganizeRunModel> create(OrganizeCleanupLog& log);
    ~OrganizeRunModel() override;

    // ---- properties (each tells its change only when the value changes;
    // `result` on every assignment) ----------------------------------------------
    const std::optional<kelvast::OrganizeCleanup::Plan>& plan() const { return m_plan; }
    void setPlan(const std::optional<kelvast::OrganizeCleanup::Plan>& plan);
    const QSet<Part>& chosen() const { return m_chosen; }
    void setChosen(const QSet<Part>& chosen);
    const QSet<QString>& excluded() const { return m_excluded; }
    /// `actions` without the ones whose identifier `excluded` holds, in order.
    static QList<kelvast::OrganizeCleanup::Action> without(QList<kelvast::OrganizeCleanup::Action> actions,
                                                           const QSet<QString>& excluded);
    void setExcluded(const QSet<QString>& excluded);
    const QMap<Part, State>& states() const { return m_states; }
    void setStates(const QMap<Part, State>& states);
    const std::optional<kelvast::OrganizeRun::Result>& result() const { return m_result; }
    void setResult(const std::optional<kelvast::OrganizeRun::Result>& result);
    bool isRunning() const { return m_isRunning; }
    const std::optional<QString>& undone() const { return m_undone; }
    void setUndone(const std::optional<QString>& undone);
    int startScore() const { return m_startScore; }
    void setStartScore(int score);
    const std::optional<QString>& current() const { return m_current; }
    const std::optional<QString>& mirror() const { return m_mirror; }
    void setMirror(const std::optional<QString>& mirror);
    bool followsCloud() const { return m_followsCloud; }
    void setFollowsCloud(bool follows);
    /// The roots of the survey's drive places: what was a mounted volume
    /// when the plan was made. Handed to the engine.
    const QStringList& volumes() const { return m_volumes; }
    void setVolumes(const QStringList& volumes);

    // ---- reading ---------------------------------------------------------------
    /// Whether the plan has anything for the part (ignores chosen and excluded).
    bool hasWork(Part part) const;
    /// A plan is set, no run goes and a chosen part has work.
    bool canStart() const;
    /// The actions handed to the engine for the part.
    QList<kelvast::OrganizeCleanup::Action> actions(Part part) const;
    std::optional<State> state(Part part) const;
    /// How far the run is, 0 to 1.
    double progress() const;
    /// The organize score to show for the run.
    int liveScore() const;
    /// The library moves of the last result; empty without result or library.
    kelvast::OrganizeRelocation relocation(const std::optional<QString>& library) const;
    /// The German sentence for the part of the last result; empty without one.
    QString detail(Part part) const;

    /// The last three pieces of a path ("/Volumes/SSD/Fotos/2026/Alpen" is
    /// "Fotos/2026/Alpen").
    static QString shortPath(const QString& path);

    // ---- running ---------------------------------------------------------------
    /// Starts a run and returns at once; nothing without a plan, while a run
    /// goes or when `access` answers nothing.
    void start(const QStringList& protectedPaths, const std::optional<QString>& library, const Access& access,
               std::function<void()> onFinished);
    /// Takes the last run back once; `undone` receives the sentence.
    void undoAll(const Access& access);

    /// The engine and the trash operation of a run; tests replace them.
    Engine engine;
    kelvast::OrganizeCleanup::TrashOperation trash;

signals:
    void planChanged();
    void chosenChanged();
    void excludedChanged();
    void statesChanged();
    void resultChanged();
    void isRunningChanged();
    void undoneChanged();
    void startScoreChanged();
    void currentChanged();
    void mirrorChanged();
    void followsCloudChanged();
    void volumesChanged();

private:
    void setRunning(bool running);
    void setCurrent(const std::optional<QString>& current);
    void report(Part part, const State& state, const std::optional<QString>& text);
    void finish(const kelvast::OrganizeRun::Result& result, bool createdFolders, const QString& journal);
    QList<Part> activeParts() const;

    OrganizeCleanupLog& m_log;
    std::optional<kelvast::OrganizeCleanup::Plan> m_plan;
    QSet<Part> m_chosen;
    QSet<QString> m_excluded;
    QMap<Part, State> m_states;
    std::optional<kelvast::OrganizeRun::Result> m_result;
    bool m_isRunning = false;
    std::optional<QString> m_undone;
    int m_startScore = 0;
    std::optional<QString> m_current;
    std::optional<QString> m_mirror;
    bool m_followsCloud = false;
    QStringList m_volumes;
    bool m_undoing = false;
};

} // namespace quorvel
