#pragma once

// Keeps what lives outside the window current for the model: the widget
// snapshot "glance.json" in the support folder and the phone's workbench in
// the library. One refresh runs right after the writer is made and again,
// once per event-loop turn, after any change of what the snapshot or the
// workbench sheet reads (card sessions, protection, releases, the library
// store, the assignments, the team side and the choice about team
// assignments, the usage mode and the work setup, the edited versions, the
// brands and drafts, the pairing sheet).
//
// A refresh builds the snapshot and the workbench sheet; only the holder of
// the single-instance lock writes. The snapshot file is replaced when it
// differs from the one last handed to the file (time stamps aside) or is
// older than ten minutes. The file is written by a thread of its own, never
// the GUI thread: a snapshot handed over while a write runs replaces the one
// still waiting, and the writer's end (and the program's quit) writes what
// is waiting first. A failed write puts the last snapshot the file holds
// back as the one compared with, so the next change tries again.
//
// The library step (at most once per gap with the same plan, wishes and
// folder) builds the plan-only overview and the shot-wish sheet on the GUI
// thread and hands them to a second writing thread, which reads the
// library's overview, replaces it when its plan differs and writes the
// sheet. A step handed over while one for the same folder still waits
// replaces it; the steps are written in the order handed over, and the
// writer's end (and the program's quit) writes what is waiting. A failed
// write is tried again by the next step after the gap.
//
// The sheet goes to the workbench bridge only while the library store is
// ready with a folder; an update that finds the bridge
// still at work is made up for once the bridge has finished. The widget
// program watches "glance.json" itself, so there is no reload step here.

#include "Quorvel/WorkbenchBridge/WorkbenchBridge.h"
#include "glance/GlanceSnapshot.h"
#include "glance/GlanceStore.h"
#include "tasks/ShotWishExchange.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorvel {

class AppModel;
class TodayWatch;

class GlanceWriter : public QObject {
    Q_OBJECT
public:
    /// What a writer is made with besides its model; empty members take the
    /// running program's own.
    struct Setup {
        /// Whether this instance holds the single-instance lock; empty asks
        /// the support files.
        std::function<bool()> mayWrite;
        /// The current time; empty reads the clock.
        std::function<QDateTime()> now;
        /// The store of "glance.json"; absent takes `GlanceStore::shared()`.
        std::optional<std::optional<kelvast::GlanceStore>> store;
        /// Called on the writing thread right before each write of the
        /// snapshot file (tests).
        std::function<void(const kelvast::GlanceSnapshot&)> writing;
        /// Called on the library step's writing thread right before each
        /// step's files are written, with the folder and the plan (tests).
        std::function<void(const QString& library, const kelvast::GlanceSnapshot& plan)> writingLibrary;
    };

    /// Seconds after which an unchanged snapshot is written again.
    static constexpr qint64 rewriteSeconds = 600;
    /// The assignment window around now, both ends included.
    static constexpr qint64 assignmentsBefore = 14 * 86400;
    static constexpr qint64 assignmentsAfter = 21 * 86400;
    /// How far ahead posts are listed.
    static constexpr qint64 postHorizon = 42 * 86400;
    static constexpr int assignmentCap = 30;
    static constexpr int postCap = 20;
    /// Seconds between two library steps with the same plan, wishes and folder.
    static constexpr qint64 libraryGapSeconds = 60;
    /// The most inbox names kept as applied (more while the inbox lists them).
    static constexpr qsizetype appliedCap = 500;
    /// The settings key of the applied inbox names.
    static QString appliedKey();

    /// What the last library step wrote, and when.
    struct LibraryState {
        kelvast::GlanceSnapshot plan;
        QList<kelvast::tasks::ShotWishExchange::Wish> wishes;
        QString folder;
        QDateTime at;
    };

    explicit GlanceWriter(AppModel* model, std::function<bool()> mayWrite = {});
    GlanceWriter(AppModel* model, Setup setup);
    ~GlanceWriter() override;

    WorkbenchBridge& bridge() { return *m_bridge; }
    /// How often an update handed a sheet to the bridge.
    int syncs() const { return m_syncs; }
    /// How often the change observation ran a refresh.
    int refreshes() const { return m_refreshes; }
    /// The snapshot last handed to the file (or read at start), which the
    /// next one is compared with; absent before.
    const std::optional<kelvast::GlanceSnapshot>& written() const { return m_written; }
    /// Whether a snapshot handed to the file has not yet been reported back
    /// as written or failed.
    bool isWriting() const { return m_reported < m_posted || isWritingLibrary(); }
    /// Whether a library step handed to its writer has not yet been
    /// reported back as written or failed.
    bool isWritingLibrary() const { return m_libraryReported < m_libraryPosted; }
    /// How many library steps were reported back as failed.
    int libraryFailures() const { return m_libraryFailures; }
    /// Waits until the snapshots and library steps handed over are on the
    /// disk (the program's way out); their reports still come through the
    /// event loop.
    void flushWrites();
    const std::optional<kelvast::GlanceStore>& store() const { return m_store; }

    // The snapshot's parts as the model gives them at `now`.
    kelvast::GlanceSnapshot makeSnapshot(const QDateTime& now) const;
    kelvast::GlanceBackup backup() const;
    QList<kelvast::GlanceAssignment> assignments(const QDateTime& now) const;
    QList<kelvast::GlancePost> posts(const QDateTime& now) const;

    /// The last piece of an adventure path ("2026/Alpen" gives "Alpen").
    static std::optional<QString> adventureName(const std::optional<QString>& adventureID);
    static QString formatText(kelvast::tasks::AssignmentFormat format);
    static QString statusText(kelvast::tasks::AssignmentStatus status);
    static kelvast::GlanceStage stage(kelvast::tasks::AssignmentStatus status);

    /// The open shot wishes' sources, in the order of the service's shots.
    QList<kelvast::tasks::ShotWishExchange::Source> shotSources() const;
    const std::optional<LibraryState>& libraryState() const { return m_libraryState; }
    /// How often a library step passed the gap check.
    int librarySteps() const { return m_librarySteps; }
    /// The applied names to keep: `applied` (in stored order, oldest first)
    /// and then the new `entryIDs`; above `appliedCap` the names whose inbox
    /// file is gone (not in `listed`) are dropped first, oldest first, and a
    /// listed name is never dropped.
    static QStringList keptApplied(const QStringList& applied, const QSet<QString>& entryIDs,
                                   const QSet<QString>& listed);

private:
    void refresh();
    void writeSnapshot(const kelvast::GlanceSnapshot& snapshot);
    void reportWrite(quint64 number, bool written);
    void reportLibraryWrite(quint64 number, bool written);
    void writeOverview(const kelvast::GlanceSnapshot& snapshot,
                       const QList<kelvast::tasks::ShotWishExchange::Source>& sources, const QString& library);
    void applyShotWishInbox(const QString& library);
    /// One pass over the phone's fulfilled marks, one update after another.
    struct InboxRun {
        QList<QPair<QUuid, QDateTime>> todo;
        bool allWritten = true;
        std::function<void(bool allWritten)> finish;
    };
    static void applyNextWish(QPointer<GlanceWriter> self, std::shared_ptr<InboxRun> run);
    QDateTime now() const { return m_now ? m_now() : QDateTime::currentDateTimeUtc(); }

    QPointer<AppModel> m_model;
    std::optional<kelvast::GlanceStore> m_store;
    std::optional<kelvast::GlanceSnapshot> m_written;
    /// What the file holds as far as reported: read at start, then each
    /// snapshot reported written.
    std::optional<kelvast::GlanceSnapshot> m_confirmed;
    /// The snapshots handed over and not yet reported, by number.
    std::map<quint64, kelvast::GlanceSnapshot> m_inFlight;
    quint64 m_posted = 0;
    quint64 m_reported = 0;
    /// Made after the members it reports to, so it ends (writing what is
    /// waiting) before they go.
    std::unique_ptr<kelvast::GlanceStoreWriter> m_fileWriter;
    /// The library step's files, on a thread of their own.
    class LibraryFileWriter;
    std::unique_ptr<LibraryFileWriter> m_libraryWriter;
    quint64 m_libraryPosted = 0;
    quint64 m_libraryReported = 0;
    int m_libraryFailures = 0;
    std::function<bool()> m_mayWrite;
    std::function<QDateTime()> m_now;
    std::unique_ptr<WorkbenchBridge::Host> m_host;
    std::unique_ptr<WorkbenchBridge> m_bridge;
    TodayWatch* m_watch = nullptr;
    int m_syncs = 0;
    int m_refreshes = 0;
    int m_librarySteps = 0;
    std::optional<LibraryState> m_libraryState;
    /// An update found the bridge busy.
    bool m_missed = false;
};

} // namespace quorvel
