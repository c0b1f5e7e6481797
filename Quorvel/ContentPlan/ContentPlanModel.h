#pragma once

// What the post, brand, project, team and assignment views read beside the
// module faces of their set (`ContentPlanFaces`): the ratings and edited
// versions of their material, one preview, the maker account's state, the
// copy counts, the realm in effect, the collection facts and the leave to
// show notices. `PlanSurface` implements it over the stores those come
// from; these views never include the model's own header.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/EditsBridge/EditsBridge.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "Quorvel/PostPrep/PostPrepService.h"
#include "Quorvel/ProjectStore/ProjectStore.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/WindowState/WindowState.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "core/ModelPointer.h"
#include "core/Realm.h"
#include "core/RelativePath.h"
#include "core/UsageMode.h"
#include "library/EditedVersionIndex.h"
#include "tasks/AssignmentDocument.h"
#include "tasks/Platform.h"
#include "tasks/PostPage.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class ContentPlanModel {
public:
    /// The surface's object: the context of work a view starts, held weakly.
    virtual QObject* contentPlanObject() = 0;
    /// The effective rating of the recording at the library path; none while unrated.
    virtual std::optional<qint64> ratingValue(const QString& path) const = 0;
    /// Calls `changed` on each change of the ratings (own, sidecar, camera) while `context` lives.
    virtual void connectRatingChanges(QObject* context, std::function<void()> changed) = 0;
    /// The edited versions of the library and their originals.
    virtual const kelvast::EditedVersionIndex& editedIndex() const = 0;
    /// Calls `changed` on each change of the edited versions while `context` lives.
    virtual void connectEditedChanges(QObject* context, std::function<void()> changed) = 0;
    /// Asks for one preview of `path` at `side` and calls `done` once it is
    /// made (or could not be made); nothing after `context` is gone.
    virtual void thumbnailImage(const QString& path, double side, QObject* context,
                                std::function<void(const std::optional<QImage>&)> done) = 0;
    /// Whether the maker account is signed in.
    virtual bool isSignedIn() const = 0;
    /// Calls `changed` on each change of the maker account's state while `context` lives.
    virtual void connectSignInChanges(QObject* context, std::function<void()> changed) = 0;
    /// How many places hold each recording; none before the first comparison.
    virtual std::optional<QHash<kelvast::RelativePath, qint64>> recordingCopies() const = 0;
    /// Whether a work account or a team connection is there.
    virtual bool hasTeam() const = 0;
    /// The realm the window shows: personal while there is no team.
    virtual kelvast::Realm activeRealm() const = 0;
    /// Calls `changed` on each change of the realm while `context` lives.
    virtual void connectRealmChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` once per turn of the event loop in which a store that
    /// owns a fact of a collection told a change; the connections end with `receiver`.
    virtual void followCollectionFacts(QObject* receiver, const std::function<void()>& changed) = 0;
    /// Asks the desktop for leave to show notices, unless the user turned
    /// them off.
    virtual void requestNoticePermission() = 0;

protected:
    ~ContentPlanModel() = default;
};

/// A pointer to the planning surface that reads null once its object is
/// gone (with the model).
using ContentPlanPointer = kelvast::ModelPointer<ContentPlanModel, &ContentPlanModel::contentPlanObject>;

class AssignmentBoardsModel;
class AssignmentChangesModel;
class AssignmentCommandsModel;
class AssignmentDisplayModel;
class AssignmentHandoffModel;
class AssignmentPageChoicesModel;
class EditsConnectionModel;
class LibraryWindowModel;
class SetupWindowModel;
class AssignmentReadingsModel;
class BrandChangesModel;
class BrandDraftsModel;
class BrandsModel;
class LibraryReadingsModel;
class PlanWindowModel;
class ProjectChangesModel;
class ProjectListModel;
class ReelHandoffModel;
class WorkflowReadingsModel;
class SelectionRequestModel;
class LibraryItemsModel;
class WorkingModeModel;
class TeamConnectingModel;
class TeamPostWorkModel;
class TeamPostsModel;

/// The surfaces the post, brand, project, team and assignment views reach:
/// the model's own planning surface and the readings of the modules that
/// own the assignments, the library, the workflow and the brands. The model
/// hands them out together; all live as long as the model object.
struct ContentPlanFaces {
    ContentPlanModel* plan = nullptr;
    AssignmentReadingsModel* assignments = nullptr;
    LibraryReadingsModel* library = nullptr;
    WorkflowReadingsModel* workflow = nullptr;
    BrandsModel* brands = nullptr;
    BrandDraftsModel* brandDrafts = nullptr;
    // The assignment pages and views: the assignments' commands, boards and
    // the page's choices, the viewer and the setup sheets of the window, and
    // the connection to Edits.
    AssignmentCommandsModel* assignmentCommands = nullptr;
    AssignmentBoardsModel* assignmentBoards = nullptr;
    AssignmentPageChoicesModel* assignmentChoices = nullptr;
    LibraryWindowModel* window = nullptr;
    SetupWindowModel* setupWindow = nullptr;
    EditsConnectionModel* edits = nullptr;
    // The post plan's, the project page's and the project prompts' own.
    ProjectListModel* projects = nullptr;
    PlanWindowModel* planWindow = nullptr;
    // The brand views' and the project views' undoable changes.
    BrandChangesModel* brandChanges = nullptr;
    ProjectChangesModel* projectChanges = nullptr;
    // The reel sheet's actions on its reel.
    ReelHandoffModel* reels = nullptr;
    // The team views' and the assignment views' team projects and posts, the
    // team post sheet's and the share sheet's work on a post, and the
    // connect sheet's accounts and connecting, and the window's page the
    // share link and the connect sheet ask for.
    TeamPostsModel* teamPosts = nullptr;
    TeamPostWorkModel* teamWork = nullptr;
    TeamConnectingModel* teamConnecting = nullptr;
    SelectionRequestModel* selectionRequests = nullptr;
    // The assignment's page: its hand-off buttons, the Edits sheet and the
    // exports line.
    AssignmentHandoffModel* handoff = nullptr;
    // The assignment views: what they look up of an assignment and its
    // undoable changes.
    AssignmentDisplayModel* display = nullptr;
    AssignmentChangesModel* assignmentChanges = nullptr;
    // The planning views' way of working (the usage mode, the realm), the
    // library's recordings as items, and the library folder's access
    // request.
    WorkingModeModel* workingMode = nullptr;
    LibraryItemsModel* items = nullptr;
    AccessRequestCommands access{};
};

/// The planning surfaces held so that they read null once the model object
/// is gone: `->` and the conversion reach the model's own surface, the
/// others are reached only while it is there.
class ContentPlanFacesPointer
    : public kelvast::FacesPointer<ContentPlanFaces, ContentPlanModel, &ContentPlanFaces::plan,
                                   &ContentPlanModel::contentPlanObject> {
public:
    using FacesPointer::FacesPointer;

    AssignmentReadingsModel* assignments() const { return face(&ContentPlanFaces::assignments); }
    LibraryReadingsModel* library() const { return face(&ContentPlanFaces::library); }
    WorkflowReadingsModel* workflow() const { return face(&ContentPlanFaces::workflow); }
    BrandsModel* brands() const { return face(&ContentPlanFaces::brands); }
    BrandDraftsModel* brandDrafts() const { return face(&ContentPlanFaces::brandDrafts); }
    // The assignment pages and views.
    AssignmentCommandsModel* assignmentCommands() const { return face(&ContentPlanFaces::assignmentCommands); }
    AssignmentBoardsModel* assignmentBoards() const { return face(&ContentPlanFaces::assignmentBoards); }
    AssignmentPageChoicesModel* assignmentChoices() const { return face(&ContentPlanFaces::assignmentChoices); }
    LibraryWindowModel* window() const { return face(&ContentPlanFaces::window); }
    SetupWindowModel* setupWindow() const { return face(&ContentPlanFaces::setupWindow); }
    EditsConnectionModel* edits() const { return face(&ContentPlanFaces::edits); }
    // The post plan's, the project views' and the reel sheet's.
    ProjectListModel* projects() const { return face(&ContentPlanFaces::projects); }
    PlanWindowModel* planWindow() const { return face(&ContentPlanFaces::planWindow); }
    BrandChangesModel* brandChanges() const { return face(&ContentPlanFaces::brandChanges); }
    ProjectChangesModel* projectChanges() const { return face(&ContentPlanFaces::projectChanges); }
    ReelHandoffModel* reels() const { return face(&ContentPlanFaces::reels); }
    // The team views' and the assignment views' team.
    TeamPostsModel* teamPosts() const { return face(&ContentPlanFaces::teamPosts); }
    TeamPostWorkModel* teamWork() const { return face(&ContentPlanFaces::teamWork); }
    TeamConnectingModel* teamConnecting() const { return face(&ContentPlanFaces::teamConnecting); }
    SelectionRequestModel* selectionRequests() const { return face(&ContentPlanFaces::selectionRequests); }
    // The assignment's page.
    AssignmentHandoffModel* handoff() const { return face(&ContentPlanFaces::handoff); }
    AssignmentDisplayModel* display() const { return face(&ContentPlanFaces::display); }
    AssignmentChangesModel* assignmentChanges() const { return face(&ContentPlanFaces::assignmentChanges); }
    // The way of working, the library's items and the access request.
    WorkingModeModel* workingMode() const { return face(&ContentPlanFaces::workingMode); }
    LibraryItemsModel* items() const { return face(&ContentPlanFaces::items); }
    /// The access request as handed, whether or not the model object still
    /// lives; each request answers nothing once it is gone.
    AccessRequestCommands access() const { return handed().access; }
};

} // namespace quorvel
