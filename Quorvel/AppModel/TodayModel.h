#pragma once

// What the today page and its sheets read and call of the status: the status
// line, the problem lines and next steps, the night run's pre-flight and
// where an adventure's recordings lie. `TodaySurface` implements it; the
// today page's views reach the program only through this surface and the
// ones handed to them beside it (`TodayFaces`): the night run's, the night
// organize's, the personal OneDrive's, the OneDrive order check's, the
// window's for the sheets they open, the card road's for the card lines, the
// setup journey's for the setup reminder and the working mode's, the
// sidebar lists' and the library's for the recently visited adventures.

#include "Quorvel/AppModel/StatusModel.h"
#include "Quorvel/AppModel/SyncDetails.h"
#include "Quorvel/AppModel/TodayReadings.h"
#include "Quorvel/NightOrganize/NightOrganize.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "core/ModelPointer.h"
#include "core/PlaceCoverage.h"
#include "core/StationState.h"
#include "core/UsageMode.h"
#include "ingest/CardFlow.h"
#include "library/SetupFlow.h"
#include "library/TripCatalog.h"
#include "sync/NightCheck.h"
#include "workflow/StageSummary.h"
#include "workflow/TodayAgenda.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

class CardRoadModel;
class LibraryReadingsModel;
class NightRunModel;
class CloudOrderModel;
class CopyRunModel;
class NightOrganizeModel;
class OneDriveModel;
class SelectionRequestModel;
class SetupJourneyModel;
class SetupPlacesModel;
class SidebarListsModel;
class TodayWindowModel;
class TripArrangingModel;
class WorkingModeModel;

/// One place where copies of an adventure's recordings lie.
struct StatusPlace {
    QString name;
    /// Where the place is, or why nothing can be said yet.
    QString detail;
    /// Share of the fingerprinted recordings present; none when nothing was compared.
    std::optional<double> fraction;
    kelvast::StationState state = kelvast::StationState::offline();
    std::optional<kelvast::PlaceCoverage> coverage;

    bool operator==(const StatusPlace&) const = default;
};

class TodayModel : public TrayStatusModel {
public:
    /// The object behind the surface: the context of work a view starts,
    /// held weakly.
    virtual QObject* todayModelObject() = 0;
    /// Calls `changed` at most once per event-loop turn after any store the
    /// page reads changed, and `ticked` (when given) on a tick of the copy's
    /// progress that changes nothing else, while `context` lives; the
    /// function it gives back asks for one more `changed`, coalesced with the
    /// other changes of the same turn.
    virtual std::function<void()> connectTodayChanges(QObject* context, std::function<void()> changed,
                                                      std::function<void()> ticked) = 0;

    // The status block, the problem lines and the next steps.
    virtual TodayStatusLine todayStatusLine() = 0;
    virtual QStringList problemLines() = 0;
    /// The next steps, at most three; none unless the library is ready.
    virtual QList<kelvast::TodayAgenda::Step> todaySteps() = 0;
    virtual std::optional<QString> stepDetail(const kelvast::TodayAgenda::Step& step) const = 0;
    /// Carries out a quiet action of the status line.
    virtual void runQuietAction(TodayStatusLine::QuietKind kind) = 0;
    /// Carries out a next step's action.
    virtual void performTodayStep(const kelvast::TodayAgenda::Step& step) = 0;

    // Where the recordings lie.
    /// Library, backup, OneDrive, every further destination the adventure is
    /// routed to and the work destination, in that order.
    virtual QList<StatusPlace> statusPlaces(const kelvast::Trip& trip) const = 0;
    /// Calls `changed` on each change of what the places read (the copies,
    /// the backup and its inventory, the further destinations and their
    /// states, the work side, the library's folder and state) while
    /// `context` lives.
    virtual void connectStatusPlacesChanges(QObject* context, std::function<void()> changed) = 0;
    /// The line of a compare pass: what it does now and the time it still
    /// needs.
    virtual QString compareLine(const Protection::CompareProgress& progress) const = 0;
    /// The adventure lies in both backup scopes.
    virtual bool isTripIncluded(const kelvast::Trip& trip) const = 0;
    /// Puts the adventure into both scopes or takes it out of both.
    virtual void setTripIncluded(const kelvast::Trip& trip, bool on) = 0;
    /// The folders whose files lie only in OneDrive.
    virtual QList<SyncDetails::CloudOnlyRow> cloudOnlyRows() const = 0;

protected:
    ~TodayModel() = default;
};

/// The today surface held so that it reads null once its object is gone.
using TodayPointer = kelvast::ModelPointer<TodayModel, &TodayModel::todayModelObject>;

/// The surfaces the today page and its sheets are handed, all of them or
/// none: the today surface, the personal OneDrive's, the night
/// run's values and commands, what the night sheet's check before a run
/// reads of the night organize, the OneDrive order check's renewal and changes
/// for the night sheet and the sheet of where the recordings lie, the window
/// state's for the sheets the page opens, the card road's for the card table
/// and the setup journey's for the setup reminder, what the page reads of
/// the library and the protection's run.
struct TodayFaces {
    TodayModel* today = nullptr;
    OneDriveModel* oneDrive = nullptr;
    NightRunModel* night = nullptr;
    NightOrganizeModel* nightOrganize = nullptr;
    CloudOrderModel* cloudOrder = nullptr;
    TodayWindowModel* window = nullptr;
    CardRoadModel* cards = nullptr;
    SetupJourneyModel* setup = nullptr;
    LibraryReadingsModel* library = nullptr;
    // The status block, the night sheet, the sheet of where the recordings
    // lie and the departure check: the protection's run.
    CopyRunModel* copyRun = nullptr;
    // The recently visited adventures and the page's setup offers: the
    // usage mode, the window's requests for a sidebar place, the backup
    // drives the setup offers, the adventures' stages and copies, and their
    // kinds.
    WorkingModeModel* workingMode = nullptr;
    SelectionRequestModel* selection = nullptr;
    SetupPlacesModel* places = nullptr;
    SidebarListsModel* lists = nullptr;
    TripArrangingModel* arranging = nullptr;
};

/// The today surfaces held so that they read null once the today surface's
/// object is gone: `->` and the conversion reach the today surface, the others
/// are reached only while it is there.
class TodayFacesPointer
    : public kelvast::FacesPointer<TodayFaces, TodayModel, &TodayFaces::today, &TodayModel::todayModelObject> {
public:
    using FacesPointer::FacesPointer;

    OneDriveModel* oneDrive() const { return face(&TodayFaces::oneDrive); }
    NightRunModel* night() const { return face(&TodayFaces::night); }
    NightOrganizeModel* nightOrganize() const { return face(&TodayFaces::nightOrganize); }
    CloudOrderModel* cloudOrder() const { return face(&TodayFaces::cloudOrder); }
    TodayWindowModel* window() const { return face(&TodayFaces::window); }
    CardRoadModel* cards() const { return face(&TodayFaces::cards); }
    SetupJourneyModel* setup() const { return face(&TodayFaces::setup); }
    LibraryReadingsModel* library() const { return face(&TodayFaces::library); }
    CopyRunModel* copyRun() const { return face(&TodayFaces::copyRun); }
    WorkingModeModel* workingMode() const { return face(&TodayFaces::workingMode); }
    SelectionRequestModel* selection() const { return face(&TodayFaces::selection); }
    SetupPlacesModel* places() const { return face(&TodayFaces::places); }
    SidebarListsModel* lists() const { return face(&TodayFaces::lists); }
    TripArrangingModel* arranging() const { return face(&TodayFaces::arranging); }
};

} // namespace quorvel
