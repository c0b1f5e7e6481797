#pragma once

// What the sidebar reads and changes of the central model: the library and
// how its adventures are grouped, the collections and projects beside them,
// what the rows count and show (the copies, the night run, the cards, the
// organize watcher, the assignments), the realm, workspace and usage mode
// with their changes, the drops into a collection or project and the group
// changes. The model implements it; the sidebar reaches the model only
// through this surface and never includes the model's own header.

#include "core/ModelPointer.h"
#include "core/Realm.h"
#include "core/UsageMode.h"
#include "core/WorkSetup.h"
#include "library/AdventurePlanner.h"
#include "library/CollectionRule.h"
#include "library/TripArrangement.h"
#include "library/TripCatalog.h"
#include "sync/CloudRouting.h"
#include "workflow/StageSummary.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class CollectionStore;
class ContentPlanModel;
class FolderStore;
class LibraryPagesModel;
class LibraryStore;
class ProjectStore;
class WindowState;
struct AssignmentDraft;

/// What the "Heute" row shows besides its title.
struct SidebarTodayRow {
    /// While the backup copies: the share done (the night run's figure while
    /// it runs, as its sheet shows it).
    std::optional<double> copyShare;
    /// While it does not copy: a card is in that is not released.
    bool unreleasedCard = false;
};

/// What the assignments row counts: those not posted, and whether any is overdue.
struct SidebarAssignments {
    int open = 0;
    bool overdue = false;
};

/// The comparison of the copies while it runs: whether it is the first and
/// its line, with the adventures by their titles.
struct SidebarComparison {
    bool isFirst = false;
    QString line;
};

/// What changed for the sidebar.
enum class SidebarChange {
    /// What decides the rows: the adventures, the arrangement, the planned
    /// adventures, the manual collections, the usage mode, workspace and
    /// realm, the team, the routing, whether Unsplash is in use.
    structure,
    /// What the "Heute" row shows: the copy phase, the night run, the cards
    /// and their releases.
    today,
    /// The open organize steps.
    organize,
    /// What the adventure rows show of their copies: after a comparison the
    /// model followed up and each change of the copy counts.
    tripValues,
};

class NavigationModel {
public:
    /// The model object: the context of work a view starts, held weakly.
    virtual QObject* navigationModelObject() = 0;

    // What the rows show and where they lead.
    virtual LibraryStore& library() = 0;
    /// The smart collections.
    virtual CollectionStore& collections() = 0;
    /// The manual collections.
    virtual FolderStore& folders() = 0;
    virtual ProjectStore& projects() = 0;
    /// The window-wide state that is not stored (sheets, prompts, the selection).
    virtual WindowState& windowState() = 0;
    /// What the realm switch reads.
    virtual LibraryPagesModel& libraryPages() = 0;
    /// What a project's menu reads and calls.
    virtual ContentPlanModel& contentPlan() = 0;

    /// The usage mode; its changes come as `SidebarChange::structure`, as
    /// those of the workspace and the realm do.
    virtual kelvast::UsageMode usageMode() const = 0;
    /// The workspace the window shows: the stored one when the usage mode
    /// offers it, otherwise secure.
    virtual kelvast::Workspace activeWorkspace() const = 0;
    /// The stored realm with a team set up, otherwise personal.
    virtual kelvast::Realm activeRealm() const = 0;
    /// How the user works.
    virtual kelvast::WorkSetup workSetup() const = 0;
    /// A work account is signed in or a team project is connected.
    virtual bool hasTeam() const = 0;

    /// Calls `changed` with what changed, while `context` lives.
    virtual void connectSidebarChanges(QObject* context, std::function<void(SidebarChange)> changed) = 0;
    /// What the "Heute" row shows now.
    virtual SidebarTodayRow todayRow() const = 0;
    /// The open organize steps the "Ordnen" row counts.
    virtual int openOrganizeSteps() const = 0;
    /// The assignments of the active realm the assignments row counts, with
    /// `now` for overdue.
    virtual SidebarAssignments assignmentCounts(const QDateTime& now) const = 0;
    /// The comparison of the copies while one runs.
    virtual std::optional<SidebarComparison> comparison() const = 0;
    /// Unsplash is in use: its row shows.
    virtual bool unsplashInUse() const = 0;

    /// The realms the routing gives the adventure folder.
    virtual kelvast::RealmSet realmsOfAdventure(const QString& folder) const = 0;
    /// The planned adventures, in stored order, that the library has no
    /// adventure for yet.
    virtual QList<kelvast::PlannedAdventure> plannedAdventuresWithoutContent() const = 0;
    /// The recordings of the adventure held in fewer than two places; none
    /// before the first comparison.
    virtual std::optional<qint64> singleCopyCount(const kelvast::Trip& trip) const = 0;
    /// How far the adventure has come.
    virtual kelvast::StageSummary stageSummary(const kelvast::Trip& trip) const = 0;
    /// The facts smart-collection rules are evaluated against; with
    /// `deferred` the pass over every recording is left to `complete()`.
    virtual kelvast::CollectionContext collectionContext(kelvast::CollectionContext::Making making) const = 0;
    /// Calls `changed` after a store that owns a fact of the collection
    /// context told a change, once for the signals of one turn of the event
    /// loop; the connections end with `receiver`.
    virtual void followCollectionFacts(QObject* receiver, const std::function<void()>& changed) = 0;

    /// Opens the Unsplash studio.
    virtual void openUnsplashStudio() = 0;
    /// Opens the brands sheet.
    virtual void openBrandsSheet() = 0;
    /// Opens a new assignment draft.
    virtual void setAssignmentDraft(const AssignmentDraft& draft) = 0;
    /// Adds these library paths to the manual collection, undoably; the
    /// number added.
    virtual int addToFolder(const QStringList& paths, const QUuid& folderID) = 0;
    /// Adds these library paths to the project, undoably; the number added.
    virtual int addToProject(const QStringList& paths, const QUuid& project) = 0;
    /// Makes a group with the trimmed name, moves `folders` into it and sets
    /// the sort, undoably; none for an empty name.
    virtual std::optional<kelvast::TripGroup> createGroup(const QString& name, const QStringList& folders,
                                                          std::optional<kelvast::TripSort> sort,
                                                          const QString& actionName) = 0;
    /// Renames an own group, undoably.
    virtual void renameGroup(const QString& groupID, const QString& name) = 0;
    /// Deletes an own group, then moves the folders of `restoring` into
    /// their groups, undoably.
    virtual void deleteGroup(const QString& groupID, const QMap<QString, QString>& restoring,
                             const QString& actionName) = 0;

protected:
    ~NavigationModel() = default;
};

/// The surface of the sidebar held so that it reads null once the model
/// object is gone.
using NavigationPointer = kelvast::ModelPointer<NavigationModel, &NavigationModel::navigationModelObject>;

} // namespace quorvel
