#pragma once

// What the sidebar reads of its own: whether a team is set up, the realm
// in effect, and the changes that decide its rows or what one row shows,
// told as one call. `SidebarNavigation` implements it over the stores and
// services those come from. The sidebar's lists, row values and prompts
// come from the modules that own them, the usage mode and the workspace
// from the working mode, the drops into a project and the group changes
// from their change faces, and what the realm switch, a project's menu and
// a drop into a collection read and call from the library pages' and the
// planning surfaces, all handed beside this one (`SidebarFaces`); the
// sidebar reaches the model only through these surfaces and never includes
// the model's own header.

#include "Quorvel/LibraryStore/GroupChangesModel.h"
#include "Quorvel/NightUpload/SidebarRowsModel.h"
#include "Quorvel/OrganizeStores/CollectionChangesModel.h"
#include "Quorvel/OrganizeStores/SidebarListsModel.h"
#include "Quorvel/ProjectStore/ProjectChangesModel.h"
#include "Quorvel/WindowState/SidebarPrompts.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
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
class WorkingModeModel;
struct ContentPlanFaces;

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
    /// The object behind the surface, held weakly by the views.
    virtual QObject* navigationModelObject() = 0;

    /// The stored realm with a team set up, otherwise personal.
    virtual kelvast::Realm activeRealm() const = 0;
    /// A work account is signed in or a team project is connected.
    virtual bool hasTeam() const = 0;

    /// Calls `changed` with what changed, while `context` lives.
    virtual void connectSidebarChanges(QObject* context, std::function<void(SidebarChange)> changed) = 0;

protected:
    ~NavigationModel() = default;
};

/// The surface of the sidebar held so that it reads null once its object
/// is gone.
using NavigationPointer = kelvast::ModelPointer<NavigationModel, &NavigationModel::navigationModelObject>;

/// The surfaces the sidebar is built over: its own, the lists and row
/// values of the modules that own them, the window's prompts, the smart
/// collections, what the realm switch, a project's menu and a drop into a
/// collection read and call, the working mode and the change faces. The
/// model hands them out together; all live as long as the model object.
struct SidebarFaces {
    NavigationModel* navigation = nullptr;
    SidebarListsModel* lists = nullptr;
    SidebarRowsModel* rows = nullptr;
    SidebarPrompts* prompts = nullptr;
    CollectionFactsModel* collections = nullptr;
    ContentPlanModel* plan = nullptr;
    // The rows and the new menu: the usage mode and the workspace; a drop
    // into a project; the group prompts and the removal of a group.
    WorkingModeModel* workingMode = nullptr;
    ProjectChangesModel* projectChanges = nullptr;
    GroupChangesModel* groups = nullptr;
    // A drop into a collection.
    CollectionChangesModel* collectionChanges = nullptr;
    // A project's menu: the planning views' whole set, which the model
    // keeps as long as it lives.
    const ContentPlanFaces* planFaces = nullptr;
};

/// The sidebar's surfaces held so that they read null once the object of its
/// own surface is gone: `->` and the conversion reach that surface, the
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
    /// A project's menu's surface while the model object lives, otherwise null.
    ContentPlanModel* plan() const { return face(&SidebarFaces::plan); }
    /// The working mode, the project changes and the group changes while
    /// the object lives, otherwise null.
    WorkingModeModel* workingMode() const { return face(&SidebarFaces::workingMode); }
    ProjectChangesModel* projectChanges() const { return face(&SidebarFaces::projectChanges); }
    GroupChangesModel* groups() const { return face(&SidebarFaces::groups); }
    CollectionChangesModel* collectionChanges() const { return face(&SidebarFaces::collectionChanges); }
    /// A project's menu's set while the model object lives, otherwise null.
    const ContentPlanFaces* planFaces() const { return face(&SidebarFaces::planFaces); }
};

} // namespace quorvel
