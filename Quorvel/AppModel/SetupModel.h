#pragma once

// What the setup steps and sheets read and change of the central model: the
// way of working and the usage mode, the notices and the main window. The model implements it; these
// views reach the model only through this surface and the module faces
// beside it (`SetupFaces`) and never include the model's own header.

#include "Quorvel/AppModel/SetupChoices.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "core/ModelPointer.h"
#include "core/SetupJourney.h"
#include "core/UsageMode.h"
#include "core/WorkSetup.h"
#include "library/SetupFlow.h"
#include "tasks/WorkbenchExchangePairing.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

class QWindow;

namespace kelvast {
struct PlannedAdventure;
} // namespace kelvast

namespace quorvel {

class AutomationServerModel;
class BrandSetupModel;
class CloudTargetsModel;
class MakerAccountModel;
class OneDriveModel;
class EditsConnectionModel;
class ExportWatchSettingsModel;
class LibraryReadingsModel;
class RoutingModel;
class TeamProjectsModel;
class UnsplashAccountModel;
class SetupJourneyModel;
class SetupPlacesModel;
class SetupWindowModel;
class WorkAccountModel;
class WorkflowReadingsModel;

class SetupModel {
public:
    /// The model object: the context of work a step starts, held weakly.
    virtual QObject* setupModelObject() = 0;
    /// The planned adventures, in stored order, that the library has no
    /// adventure for yet.
    virtual QList<kelvast::PlannedAdventure> plannedAdventuresWithoutContent() const = 0;
    /// The usage mode; `connectUsageModeChanges` tells its changes.
    virtual kelvast::UsageMode usageMode() const = 0;
    /// Calls `changed` on each change of the usage mode while `context` lives.
    virtual void connectUsageModeChanges(QObject* context, std::function<void()> changed) = 0;
    /// How the user works; `connectWorkSetupChanges` tells its changes.
    virtual kelvast::WorkSetup workSetup() const = 0;
    virtual void setWorkSetup(const kelvast::WorkSetup& setup) = 0;
    /// Calls `changed` on each change of the way of working while `context` lives.
    virtual void connectWorkSetupChanges(QObject* context, std::function<void()> changed) = 0;
    /// The notices that stay until the user dismisses them, and their changes
    /// while `context` lives.
    virtual QStringList notices() const = 0;
    virtual void connectNoticeChanges(QObject* context, std::function<void()> changed) = 0;

    // What the onboarding, the settings panes and the setup sheets'
    // dispatcher read and change besides.
    /// Brings the main window up.
    virtual void activateApplication() = 0;
    /// The main window, when one exists.
    virtual QWindow* mainWindow() = 0;
    /// A navigation request the main window takes as its selection.
    virtual void setRequestedSelection(const std::optional<SidebarSelection>& selection) = 0;

protected:
    ~SetupModel() = default;
};

/// The setup surface held so that it reads null once the model object is
/// gone.
using SetupModelPointer = kelvast::ModelPointer<SetupModel, &SetupModel::setupModelObject>;

/// The surfaces the onboarding, the settings panes, the setup sheets and
/// their dispatcher reach: the model's own setup surface, the routing
/// sheet's ("Was wohin"), which the work side's routing implements, the
/// brand step's over the brands and the publishing, the personal
/// OneDrive's, the Quorvel-Konto's, the team's work account and projects,
/// the work cloud's targets, the assistant's server, the connection to
/// Edits, the export watch, the window's setup sheets, the setup
/// journey's and the setup's places', the library's and the workflow
/// state's readings and the Unsplash account's.
struct SetupFaces {
    SetupModel* setup = nullptr;
    RoutingModel* routing = nullptr;
    BrandSetupModel* brands = nullptr;
    OneDriveModel* oneDrive = nullptr;
    MakerAccountModel* account = nullptr;
    WorkAccountModel* workAccount = nullptr;
    TeamProjectsModel* teamProjects = nullptr;
    CloudTargetsModel* cloudTargets = nullptr;
    AutomationServerModel* automationServer = nullptr;
    EditsConnectionModel* edits = nullptr;
    ExportWatchSettingsModel* exportWatch = nullptr;
    SetupWindowModel* window = nullptr;
    SetupJourneyModel* journey = nullptr;
    SetupPlacesModel* places = nullptr;
    /// The library's folder and the export folder, with their changes, for
    /// the place steps and sheets, the onboarding and the settings panes.
    LibraryReadingsModel* library = nullptr;
    WorkflowReadingsModel* workflow = nullptr;
    /// The Unsplash rows of the general and the advanced pane.
    UnsplashAccountModel* unsplash = nullptr;
};

/// The setup surfaces held so that they read null once the model object is
/// gone: `->` and the conversion reach the model's own surface, the others
/// are reached only while it is there.
class SetupPointer
    : public kelvast::FacesPointer<SetupFaces, SetupModel, &SetupFaces::setup, &SetupModel::setupModelObject> {
public:
    using FacesPointer::FacesPointer;

    RoutingModel* routing() const { return face(&SetupFaces::routing); }
    BrandSetupModel* brands() const { return face(&SetupFaces::brands); }
    OneDriveModel* oneDrive() const { return face(&SetupFaces::oneDrive); }
    MakerAccountModel* account() const { return face(&SetupFaces::account); }
    WorkAccountModel* workAccount() const { return face(&SetupFaces::workAccount); }
    TeamProjectsModel* teamProjects() const { return face(&SetupFaces::teamProjects); }
    CloudTargetsModel* cloudTargets() const { return face(&SetupFaces::cloudTargets); }
    AutomationServerModel* automationServer() const { return face(&SetupFaces::automationServer); }
    EditsConnectionModel* edits() const { return face(&SetupFaces::edits); }
    ExportWatchSettingsModel* exportWatch() const { return face(&SetupFaces::exportWatch); }
    SetupWindowModel* window() const { return face(&SetupFaces::window); }
    SetupJourneyModel* journey() const { return face(&SetupFaces::journey); }
    SetupPlacesModel* places() const { return face(&SetupFaces::places); }
    LibraryReadingsModel* library() const { return face(&SetupFaces::library); }
    WorkflowReadingsModel* workflow() const { return face(&SetupFaces::workflow); }
    UnsplashAccountModel* unsplash() const { return face(&SetupFaces::unsplash); }
};

} // namespace quorvel
