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

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class AssignmentService;
class BrandService;
class CardReleaseStore;
class CardRoad;
class CollectionStore;
class ContentPlanModel;
class FolderStore;
class LibraryPagesModel;
class LibraryStore;
class NightUploadService;
class OrganizeWatcher;
class PlannedAdventureStore;
class ProjectStore;
class Protection;
class TeamService;
class UnsplashService;
class WindowState;
class WorkCloudService;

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
    virtual PlannedAdventureStore& plannedAdventures() = 0;
    /// The assignments, for the counts of their rows and a new draft.
    virtual AssignmentService& assignments() = 0;
    virtual BrandService& brands() = 0;
    virtual UnsplashService& unsplash() = 0;
    /// The team's connections: whether the realm switch shows.
    virtual TeamService& team() = 0;
    /// The work destination's routing: which side shows an adventure.
    virtual WorkCloudService& workCloud() = 0;
    /// The backup's copies of the library and their comparison.
    virtual Protection& protection() = 0;
    virtual NightUploadService& nightUpload() = 0;
    /// The open organize steps the "Ordnen" row counts.
    virtual OrganizeWatcher& organizeWatcher() = 0;
    /// The card sessions and the release book, for the card badge.
    virtual CardRoad& cardRoad() = 0;
    virtual CardReleaseStore& releases() = 0;
    /// The window-wide state that is not stored (sheets, prompts, the selection).
    virtual WindowState& windowState() = 0;
    /// What the realm switch reads.
    virtual LibraryPagesModel& libraryPages() = 0;
    /// What a project's menu reads and calls.
    virtual ContentPlanModel& contentPlan() = 0;

    /// The usage mode; `connectUsageModeChanges` tells its changes.
    virtual kelvast::UsageMode usageMode() const = 0;
    /// Calls `changed` on each change of the usage mode while `context` lives.
    virtual void connectUsageModeChanges(QObject* context, std::function<void()> changed) = 0;
    /// The workspace the window shows: the stored one when the usage mode
    /// offers it, otherwise secure.
    virtual kelvast::Workspace activeWorkspace() const = 0;
    /// Calls `changed` on each change of the stored workspace while `context` lives.
    virtual void connectWorkspaceChanges(QObject* context, std::function<void()> changed) = 0;
    /// The stored realm with a team set up, otherwise personal.
    virtual kelvast::Realm activeRealm() const = 0;
    /// Calls `changed` on each change of the stored realm while `context` lives.
    virtual void connectRealmChanges(QObject* context, std::function<void()> changed) = 0;
    /// How the user works.
    virtual kelvast::WorkSetup workSetup() const = 0;
    /// A work account is signed in or a team project is connected.
    virtual bool hasTeam() const = 0;
    /// Calls `changed` whenever the model followed a change of the library
    /// store while `context` lives.
    virtual void connectLibraryUpdates(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` after each comparison the model followed up (copy
    /// counts, places and releases are current) while `context` lives.
    virtual void connectComparisonFinished(QObject* context, std::function<void()> changed) = 0;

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
