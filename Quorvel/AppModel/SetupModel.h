#pragma once

// What the setup steps and sheets reach of the main window: bringing it
// up and the window itself, for a dialog to stand on. `WindowAttention`
// implements it over the hooks the window side fills in; the views reach
// the rest through the module faces beside it (`SetupFaces`) and never
// include the model's own header.

#include "Quorvel/AppModel/SetupChoices.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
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

class AppNoticesModel;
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
    /// The object behind the surface: the context of work a step starts,
    /// held weakly.
    virtual QObject* setupModelObject() = 0;
    /// Brings the main window up.
    virtual void activateApplication() = 0;
    /// The main window, when one exists.
    virtual QWindow* mainWindow() = 0;

protected:
    ~SetupModel() = default;
};

/// The setup surface held so that it reads null once its object is gone.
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
    // The onboarding, the settings panes, the way-of-working step and the
    // team pane: the usage mode and the way of working, the requests for a
    // sidebar place and the notices that stay until dismissed.
    WorkingModeModel* workingMode = nullptr;
    SelectionRequestModel* selection = nullptr;
    AppNoticesModel* notices = nullptr;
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
    WorkingModeModel* workingMode() const { return face(&SetupFaces::workingMode); }
    SelectionRequestModel* selection() const { return face(&SetupFaces::selection); }
    AppNoticesModel* notices() const { return face(&SetupFaces::notices); }
};

} // namespace quorvel
