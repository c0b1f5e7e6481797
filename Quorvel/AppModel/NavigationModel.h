#pragma once

// What the sidebar reads and changes of the central model itself: the usage
// mode, workspace and realm with their changes and those of the rows, the
// drops into a collection or project and the group changes, which are
// undoable. The sidebar's lists, row values and prompts come from the
// modules that own them, and what the realm switch and a project's menu
// read and call comes from the library pages' and the planning surfaces,
// all handed beside this one (`SidebarFaces`); the sidebar reaches the model
// only through these surfaces and never includes the model's own header.

#include "Quorvel/NightUpload/SidebarRowsModel.h"
#include "Quorvel/OrganizeStores/SidebarListsModel.h"
#include "Quorvel/WindowState/SidebarPrompts.h"
#include "core/ModelPointer.h"
#include "core/Realm.h"
#include "core/UsageMode.h"
#include "core/WorkSetup.h"
#include "library/TripArrangement.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class CollectionFactsModel;
class ContentPlanModel;
struct ContentPlanFaces;
class LibraryPagesModel;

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

/// The surfaces the sidebar is built over: the model's own, the lists and
/// row values of the modules that own them, the window's prompts, the smart
/// collections, and what the realm switch and a project's menu read and
/// call. The model hands them out together; all live as long as the model
/// object.
struct SidebarFaces {
    NavigationModel* navigation = nullptr;
    SidebarListsModel* lists = nullptr;
    SidebarRowsModel* rows = nullptr;
    SidebarPrompts* prompts = nullptr;
    CollectionFactsModel* collections = nullptr;
    // The realm switch and a project's menu.
    LibraryPagesModel* pages = nullptr;
    ContentPlanModel* plan = nullptr;
    // A project's menu: the planning views' whole set, which the model
    // keeps as long as it lives.
    const ContentPlanFaces* planFaces = nullptr;
};

/// The sidebar's surfaces held so that they read null once the model object
/// is gone: `->` and the conversion reach the model's own surface, the
/// others are reached only while it is there.
class SidebarPointer : public kelvast::FacesPointer<SidebarFaces, NavigationModel, &SidebarFaces::navigation,
                                                    &NavigationModel::navigationModelObject> {
public:
    using FacesPointer::FacesPointer;

    // The sidebar's parts as handed, whether or not the model object still
    // lives.
    SidebarListsModel& lists() const { return *handed().lists; }
    SidebarRowsModel& rows() const { return *handed().rows; }
    SidebarPrompts& prompts() const { return *handed().prompts; }
    CollectionFactsModel& collections() const { return *handed().collections; }
    /// The realm switch's and a project's menu's surfaces while the model
    /// object lives, otherwise null.
    LibraryPagesModel* pages() const { return face(&SidebarFaces::pages); }
    ContentPlanModel* plan() const { return face(&SidebarFaces::plan); }
    /// A project's menu's set while the model object lives, otherwise null.
    const ContentPlanFaces* planFaces() const { return face(&SidebarFaces::planFaces); }
};

} // namespace quorvel
