#pragma once

// The application's single owner of assignments and shot wishes. It keeps
// the assignments of the personal store of the current library and of every
// connected team project side by side as scoped entries, loads them from the
// store of each scope, answers the queries of pages and services, and creates
// new assignments.
//
// The service lives on the GUI thread. Each wait of an asynchronous operation
// is one blocking store call on the pool, continued on the GUI thread; other
// work may change the entries in between, so nothing keeps an index into
// them across a wait.

#include "Quorvel/Assignments/AssignmentBoardsModel.h"
#include "Quorvel/Assignments/AssignmentCommandsModel.h"
#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/Assignments/AssignmentPageChoicesModel.h"
#include "Quorvel/Assignments/AssignmentReadingsModel.h"

#include "tasks/AssignmentBoard.h"
#include "tasks/AssignmentRepository.h"
#include "tasks/AssignmentTemplate.h"
#include "team/TeamPost.h"
#include "team/TeamProject.h"
#include "workflow/PostPlan.h"
#include "workflow/RatingMerge.h"

#include "core/MediaKind.h"
#include "core/RelativePath.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kelvast {
class OneDriveClient;
struct Trip;
namespace team {
struct TeamConnection;
}
} // namespace kelvast

namespace quorvel {

class TeamService;

class AppModel;

class AssignmentService : public QObject,
                          public AssignmentReadingsModel,
                          public AssignmentCommandsModel,
                          public AssignmentBoardsModel,
                          public AssignmentPageChoicesModel {
    Q_OBJECT
public:
    /// "vorlagen.json" in the "auftraege" folder of the support folder.
    static QString templatesFile();
    /// The folder of a library's personal store: the support folder,
    /// "auftraege", then the QuickXorHash of the library folder's
    /// standardised path as 40 lower-case hexadecimal digits.
    static QString soloRootFor(const QString& libraryFolder);

    /// Empty lists; the template catalogue read from the templates file.
    AssignmentService();
    ~AssignmentService() override;

    // --- State -----------------------------------------------------------

    /// All loaded assignments of all scopes, in the order of loading.
    const QList<AssignmentEntry>& entries() const override { return m_entries; }
    /// Stores the list, recomputes `usageCounts` and calls `onEntriesChange`,
    /// also for an equal list (which notifies nobody).
    void setEntries(const QList<AssignmentEntry>& entries);
    /// Called after every change of `entries`.
    std::function<void()> onEntriesChange;
    /// The scopes whose first load has happened.
    const QSet<AssignmentScope>& readScopes() const { return m_readScopes; }
    /// Per path, how many assignments use it.
    const QHash<kelvast::RelativePath, qint64>& usageCounts() const { return m_usageCounts; }
    const QList<ShotEntry>& shots() const override { return m_shots; }
    void setShots(const QList<ShotEntry>& shots);
    /// Per scope the problem lines of its last successful load.
    const QHash<AssignmentScope, QStringList>& problemsByScope() const { return m_problemsByScope; }
    const kelvast::tasks::TemplateCatalog& templates() const override { return m_templates; }
    void setTemplates(const kelvast::tasks::TemplateCatalog& templates);
    /// The last status line for the user.
    const std::optional<QString>& message() const override { return m_message; }
    void setMessage(const std::optional<QString>& message) override;
    /// Set by pages that want the new-assignment sheet open pre-filled;
    /// every set notifies.
    const std::optional<AssignmentDraft>& draft() const { return m_draft; }
    void setDraft(const std::optional<AssignmentDraft>& draft) override;
    /// The adventure the assignments page filters by when next shown.
    const std::optional<QString>& openWithAdventure() const override { return m_openWithAdventure; }
    void setOpenWithAdventure(const std::optional<QString>& adventure) override;

    // The assignments page's stored choices, kept in the user defaults: each
    // read and write goes to the store in force at that moment.
    static QString viewKey() { return QStringLiteral("assignmentsView"); }
    static QString groupingKey() { return QStringLiteral("assignmentsGrouping"); }
    static QString mineKey() { return QStringLiteral("assignmentsMine"); }
    static QString inboxOpenKey() { return QStringLiteral("draftInboxOpen"); }
    /// The stored view and grouping texts; none when nothing is stored.
    std::optional<QString> storedView() const override;
    std::optional<QString> storedGrouping() const override;
    /// Only the user's own assignments; false when nothing is stored.
    bool storedMine() const override;
    /// The draft inbox is open; false when nothing is stored.
    bool storedInboxOpen() const override;
    /// Each writes only a value that differs from the stored one.
    void storeView(const QString& view) override;
    void storeGrouping(const QString& grouping) override;
    void storeMine(bool mine) override;
    void storeInboxOpen(bool open) override;
    /// Calls `changed` with the key whenever one of these choices changes in
    /// the store in force now, for as long as `context` lives.
    QMetaObject::Connection followStoredChoices(QObject* context,
                                                std::function<void(const QString& key)> changed) const override;
    /// The application model, held weakly.
    void attach(AppModel* model);
    AppModel* model() const;
    /// The folder of the personal store; none until a library is set.
    const std::optional<QString>& soloRoot() const { return m_soloRoot; }

    // --- Stores and loading ----------------------------------------------

    /// Points the personal scope at the library's store and, when that moved,
    /// reloads it in a task of its own; returns at once.
    void setLibrary(const QString& folder);
    /// The repository of a scope; none while it cannot be reached.
    virtual std::optional<kelvast::tasks::AssignmentRepository> repository(const AssignmentScope& scope) const;
    /// Reads the scope again and puts its assignments, shot wishes and
    /// problems in place, behind all other scopes. Never fails.
    virtual QFuture<void> reload(AssignmentScope scope);
    /// The personal scope, then every team scope, one after the other.
    QFuture<void> reloadAll() override;

    // --- Queries -----------------------------------------------------------

    /// The problem lines of all scopes, sorted: each record file of a load
    /// that could not be read, by what it held (`describeProblems`).
    QStringList problems() const override;
    /// What the record files `names` of a load held, for the user: the title
    /// of an assignment (the text of a shot wish) in quotes while the
    /// damaged bytes still hold it, else "ein Auftrag" ("ein Shot-Wunsch")
    /// and where its file lies: the path in a personal store, the store path
    /// and `scopeTitle` in a team's. Blocks on the store.
    static QStringList describeProblems(const kelvast::tasks::AssignmentRepository& repository,
                                        const QStringList& names, const QString& scopeTitle);
    kelvast::tasks::AssignmentBoard board() const;
    kelvast::tasks::AssignmentBoard board(const AssignmentScope& scope) const override;
    /// Any team entry, or any team connection.
    bool teamActive() const;
    /// A team scope per connection of the team service, in its order.
    QList<AssignmentScope> teamScopes() const override;
    /// The entries of the adventure's assignments in the board's order,
    /// archived ones left out.
    QList<AssignmentEntry> entries(const QString& adventureID) const override;
    std::optional<AssignmentEntry> entry(const QUuid& id) const override;
    /// "Nur ich", a team project's name, or "Projekt" when it is gone.
    QString title(const AssignmentScope& scope) const override;
    QList<AssignmentStatus> availableStatuses(const QUuid& id) const override;
    /// The drag check of the board of the scope holding the assignment.
    kelvast::tasks::AssignmentBoard::DropCheck moveCheck(const QUuid& id, AssignmentStatus to) const override;
    /// What the window and the today page count: every entry.
    QList<AssignmentSummary> summaries() const;
    /// Those of the team scopes (`team`) or of the personal one; all while
    /// teams are not active.
    QList<AssignmentSummary> summaries(bool team, bool teamActive) const;

    // --- Look-ups ------------------------------------------------------------
    //
    // Each answer is recomputed from the current lists; nothing is cached.
    // Lists of assignments come in due order: by due date, else post date,
    // else after every dated one, the sort stable.

    /// Sorts stably in due order.
    static void sortInDueOrder(QList<kelvast::tasks::Assignment>& assignments);
    static void sortInDueOrder(QList<AssignmentEntry>& entries);
    /// An unassigned assignment is the user's only in the personal scope;
    /// otherwise the assignee is the user's address in the scope or "ich",
    /// compared exactly.
    bool isMe(const std::optional<QString>& assignee, const AssignmentScope& scope) const;
    /// The whole board while teams are not active; otherwise the board of the
    /// team scopes (`team`) or of the personal one.
    kelvast::tasks::AssignmentBoard board(bool team, bool teamActive) const override;
    std::optional<ShotEntry> shot(const QUuid& id) const;
    /// The entry a reference names, blanks and tabs around it ignored: an
    /// assignment id (letter case ignored, archived ones too), else the
    /// first assignment that is not archived with that title (letter case
    /// ignored).
    virtual std::optional<AssignmentEntry> entryMatching(const QString& reference) const;
    /// The entries of the assignments on the board whose material holds the
    /// path.
    QList<AssignmentEntry> entriesUsing(const kelvast::RelativePath& path) const;
    /// The board's assignments that are not posted, those of the adventure
    /// first when one is given.
    QList<kelvast::tasks::Assignment> openAssignments(const std::optional<QString>& preferring) const override;
    /// The entries that are the user's own work in their scope.
    QList<AssignmentEntry> myWork() const;
    /// The board of `myWork` with every shot wish.
    kelvast::tasks::AssignmentBoard myBoard() const override;
    using TeamPostPair = std::pair<kelvast::team::TeamConnection, kelvast::team::TeamPost>;
    /// The team posts for the user that no assignment stands for yet, per
    /// connection in the team service's order.
    QList<TeamPostPair> teamPosts() const override;
    QList<TeamPostPair> teamPosts(const kelvast::team::TeamConnection& connection) const;
    /// The rule behind both, over given entries: each connection's posts
    /// for its known address that no unarchived assignment of its scope
    /// carries; the entries are grouped by scope once.
    static QList<TeamPostPair> teamPosts(const QList<AssignmentEntry>& entries,
                                         const QList<kelvast::team::TeamConnection>& connections,
                                         const quorvel::TeamService& team);

    // --- Exports and shot wishes ---------------------------------------------

    /// Records the finished exports of the export folder in the open personal
    /// assignments, of one adventure or of all, moves them on to ready, and
    /// hands over how many export paths it recorded. A failed write goes to
    /// `message`; the others are still handled.
    virtual void matchExports(const std::optional<QString>& adventure, std::function<void(int)> done);
    /// Changes a shot wish in place (`AssignmentCommandsModel::ShotChange`).
    using ShotChange = AssignmentCommandsModel::ShotChange;
    /// Writes the change through the wish's scope and puts the result into
    /// `shots`. An unknown id or a scope without store does nothing; a failure
    /// goes to `message`. Never fails.
    QFuture<void> updateShot(QUuid id, ShotChange change) override;
    /// The same, telling whether the change was written: false for an unknown
    /// id, a scope without store or a failed write (which also goes to
    /// `message`).
    QFuture<bool> updateShotOutcome(QUuid id, ShotChange change);
    std::optional<QFuture<std::optional<QString>>> createShot(kelvast::tasks::ShotRequest request,
                                                              AssignmentScope scope) override;
    /// The adventure's recordings that may fulfil the wish.
    QList<kelvast::RelativePath> shotSuggestions(const kelvast::tasks::ShotRequest& request) const override;
    /// The adventure's photos, then videos, of the kind when one is given,
    /// rated at least `minRating` (unrated ones only for 0 or less), oldest
    /// capture first (unknown capture dates first of all).
    QList<kelvast::RelativePath> material(const QString& adventure, int minRating,
                                          std::optional<kelvast::MediaKind> kind) const;

    /// The file that records which legacy post plans of the personal store at
    /// `root` were carried over: "<digest>-posts.json" beside it.
    static QString legacyMarkerFile(const QString& root);
    /// Carries the library's legacy post plans over into the personal store
    /// at `root`, each once and never over an existing file, records them in
    /// the marker and reloads the personal scope when it wrote any. Nothing
    /// happens when the personal store moved on meanwhile. Never fails.
    QFuture<void> migrateLegacyPostPlans(QString root);

    // --- People --------------------------------------------------------------

    /// "ich" when no real address is known.
    static QString fallbackAddress();
    QString myAddress(const AssignmentScope& scope) const override;
    QList<kelvast::team::TeamMember> members(const AssignmentScope& scope) const override;
    QString personName(const std::optional<QString>& address, const AssignmentScope& scope) const override;
    /// The person as the object of "für" or "an", in the case these ask
    /// for: "dich" for the user (no address in the personal scope, the
    /// user's own address or "ich"), "niemanden" for no address in a team
    /// scope, else `personName`, which a case leaves as it is.
    QString personObject(const std::optional<QString>& address, const AssignmentScope& scope) const;
    std::optional<kelvast::team::TeamMember> member(const std::optional<QString>& address,
                                                    const AssignmentScope& scope) const override;
    std::optional<QString> assigneeLabel(const std::optional<QString>& assignee,
                                         const AssignmentScope& scope) const override;

    QObject* assignmentsObject() override { return this; }
    void connectEntryChanges(QObject* context, std::function<void()> changed) override;
    void connectMessageChanges(QObject* context, std::function<void()> changed) override;
    QObject* assignmentCommandsObject() override { return this; }
    QObject* assignmentBoardsObject() override { return this; }
    QObject* assignmentPageChoicesObject() override { return this; }
    void connectShotChanges(QObject* context, std::function<void()> changed) override;
    void connectProblemChanges(QObject* context, std::function<void()> changed) override;

    // --- Creating --------------------------------------------------------------

    /// Stores a new assignment in the scope's store and appends its entry;
    /// the future carries the store's, the encoder's or the team error.
    QFuture<void> create(kelvast::tasks::Assignment assignment, AssignmentScope scope) override;

    // --- Changing ------------------------------------------------------------
    //
    // Every change of an existing assignment goes through its scope's
    // repository: the record is read from its file, changed and written back
    // under the version read, and only the record written is put back into
    // the entries. The futures carry the errors of the look-up, the change and
    // the store unchanged; nothing changes on a failure.

    /// Changes a record in place, given the user's own address in the
    /// assignment's scope. It runs on a pool thread, once per attempt on the
    /// freshly read record (at most 5), so it captures values only and takes
    /// the current time itself. It may throw, which ends the change unwritten.
    using Change = std::function<void(kelvast::tasks::Assignment&, const QString& me)>;
    /// Changes the assignment in its store; the future carries the record as
    /// written, which is then in the entries. Unknown id or no repository
    /// for its scope: AssignmentError::notFound, without touching a store.
    QFuture<kelvast::tasks::Assignment> update(QUuid id, Change change) override;
    /// Puts a written record into the entries: in place of the entry with its
    /// id, else at the end. A record that carries a deletion mark (the
    /// assignment went to the trash while the write was under way) removes
    /// the entry with its id instead.
    void put(const kelvast::tasks::Assignment& assignment, const AssignmentScope& scope);
    /// Moves the assignment to the trash (its file stays, marked deleted) and
    /// removes its entry; the future carries the scope it was in.
    QFuture<AssignmentScope> delete_(QUuid id) override;
    /// Takes the assignment out of the trash of the scope and puts it into
    /// the entries.
    QFuture<void> restore(QUuid id, AssignmentScope scope);
    /// Moves the assignment to another status by the solo or team flow (the
    /// team rules exactly for a team scope), with the user as author.
    QFuture<void> setStatus(QUuid id, AssignmentStatus status);
    /// The version pick-up of a reload: each assignment in progress or in
    /// review and not archived, one after the other, gets the new versions
    /// found in its edited folder written into its record. A record that
    /// cannot be listed or written stays as loaded. Same length and order.
    QFuture<QList<kelvast::tasks::Assignment>> pickUpVersions(QList<kelvast::tasks::Assignment> loaded,
                                                              AssignmentScope scope,
                                                              kelvast::tasks::AssignmentRepository repository);

    // --- Finished files --------------------------------------------------------

    /// The names directly in the assignment's edited folder: for a personal
    /// assignment the subfolder `folder` of the export folder, listed in the
    /// file system's order; for a team assignment the project's edited folder
    /// of its team post (while the post is known) or of its own folder. None
    /// when the folder is not available or cannot be listed.
    QFuture<std::optional<QStringList>> editedFileNames(kelvast::tasks::Assignment assignment, AssignmentScope scope);
    /// The names in the export folder's subfolders `folders` (absent entries
    /// are skipped), listed one after the other in a single task off the GUI
    /// thread; same length and order. None where a folder cannot be listed,
    /// and for every entry when no export folder is set.
    QFuture<QList<std::optional<QStringList>>> localEditedFileNames(QList<std::optional<QString>> folders);
    /// Records the new versions of the edited folder and reports them in
    /// `message`. Never fails.
    QFuture<void> checkNewVersions(QUuid id) override;
    /// The look for new versions when an assignment's page opens: only in
    /// progress or in review, the new versions of the edited folder are
    /// written into the record without a report; only a failed write goes
    /// to `message`. Nothing when the folder cannot be listed. Never fails.
    QFuture<void> recordNewVersions(QUuid id) override;
    /// Uploads a finished file into the team project's edited folder of the
    /// assignment, never replacing a file there, then looks for new versions;
    /// the outcome is `message`. Never fails.
    QFuture<void> uploadVersion(QString file, QUuid id) override;

    // --- Adopting --------------------------------------------------------------
    //
    // None of these fails: the outcome, or the error, is `message`.

    /// Adds material references (the recordings stay where they lie).
    QFuture<void> addMaterial(QList<kelvast::RelativePath> paths, QUuid id) override;
    /// Records a cover suggestion; an empty profile keeps the stored one.
    QFuture<void> adoptCover(kelvast::tasks::BriefingCover cover, std::optional<QString> safeZoneProfile,
                             QUuid id) override;
    /// Records a crop suggestion, replacing one of the same photo and aspect.
    QFuture<void> adoptCrop(kelvast::tasks::BriefingCrop crop, std::optional<QString> safeZoneProfile,
                            QUuid id) override;

signals:
    void entriesChanged();
    void usageCountsChanged();
    void shotsChanged();
    void problemsByScopeChanged();
    void templatesChanged();
    void messageChanged();
    void draftChanged();
    void openWithAdventureChanged();

protected:
    /// The team service through the model; null when the model is gone.
    virtual quorvel::TeamService* teamService() const;
    /// The address of the signed-in personal OneDrive account; none when the
    /// model is gone, nobody is signed in or the account has no address.
    virtual std::optional<QString> personalEmail() const;
    /// The workflow store's export folder; none when the model is gone or no
    /// folder is set.
    virtual std::optional<QString> exportFolder() const;
    /// The known connection of a team scope.
    std::optional<kelvast::team::TeamConnection> connection(const AssignmentScope& scope) const;
    /// The library store's adventure of the folder; none when the model is
    /// gone or the library has no such adventure.
    virtual std::optional<kelvast::Trip> libraryTrip(const QString& folder) const;
    /// The rating in force for a library path; none when the model is gone or
    /// the file has no rating.
    virtual std::optional<kelvast::RatingMerge::Effective> effectiveRating(const QString& path) const;
    /// The post plans of the library's earlier workflow file; none when the
    /// model is gone.
    virtual std::optional<QList<kelvast::PostPlan>> legacyPostPlans() const;
    /// The notices of a reload of one scope, compared with the entries it
    /// held until then; silent for the personal scope and for the first load
    /// of a team scope.
    void notifyChanges(const QList<kelvast::tasks::Assignment>& loaded, const AssignmentScope& scope);

private:
    /// One step of the version pick-up: from `index` on.
    struct PickUp;
    void pickUpFrom(std::shared_ptr<PickUp> pickUp, qsizetype index);
    void recordPickedVersions(std::shared_ptr<PickUp> pickUp, qsizetype index, QStringList names);
    /// The team edited folder of an assignment and the drive client for it.
    struct TeamFolder {
        std::shared_ptr<const kelvast::OneDriveClient> drive;
        QString path;
    };
    std::optional<TeamFolder> teamEditedFolder(const kelvast::tasks::Assignment& assignment,
                                               const AssignmentScope& scope) const;
    /// The bookkeeping after the entries changed in place: the change signal
    /// when they differ, the usage counts, then `onEntriesChange`.
    void entriesChangedInPlace(bool differs);
    /// One step of the export recording: the candidate at `index` on.
    struct ExportRun;
    void recordExportsFrom(std::shared_ptr<ExportRun> run, qsizetype index);
    /// One step of the migration: the plan at `index` on.
    struct Migration;
    void migrateFrom(std::shared_ptr<Migration> migration, qsizetype index);
    /// Reloads the scope at `index` (the personal one, then the team scopes)
    /// and, when it is done, the ones after it; then finishes the promise.
    void reloadFrom(qsizetype index, std::shared_ptr<QPromise<void>> promise);
    /// A team scope that can no longer be reached loses everything it had.
    void forget(const AssignmentScope& scope);
    void setProblems(const AssignmentScope& scope, const QStringList& problems);
    void recountUsage();
    /// Appends the entry after a successful write.
    void appendEntry(const AssignmentEntry& entry);
    /// Puts the finished load `read` of the scope in place; what was written
    /// into the entries after that read had started stays as written.
    void adopt(const AssignmentScope& scope, quint64 read,
               const kelvast::tasks::AssignmentRepository::Snapshot& snapshot,
               QList<kelvast::tasks::Assignment> loaded);
    /// Notes that the entry of `id` in the scope was just written (changed,
    /// added or removed) by this service.
    void noteWritten(const AssignmentScope& scope, const QUuid& id);

    QList<AssignmentEntry> m_entries;
    QSet<AssignmentScope> m_readScopes;
    QHash<kelvast::RelativePath, qint64> m_usageCounts;
    QList<ShotEntry> m_shots;
    QHash<AssignmentScope, QStringList> m_problemsByScope;
    /// Reads started per scope: only the latest one's result is taken over.
    QHash<AssignmentScope, quint64> m_reads;
    /// Entries written per scope since its last adopted read, each with the
    /// number of the latest read at the time: a read with that number or a
    /// lower one may have looked before the write.
    QHash<AssignmentScope, QHash<QUuid, quint64>> m_written;
    kelvast::tasks::TemplateCatalog m_templates;
    std::optional<QString> m_message;
    std::optional<AssignmentDraft> m_draft;
    std::optional<QString> m_openWithAdventure;
    QPointer<AppModel> m_model;
    std::optional<QString> m_soloRoot;
    /// What the loads of the personal store decoded, while its root stays.
    std::shared_ptr<kelvast::tasks::AssignmentRepository::Memo> m_soloMemo;
};

} // namespace quorvel
