#pragma once

// What the adventure page's stage views, sections and sheets read and change
// besides the modules' own surfaces. `AdventureSurface`, which the central
// model builds, implements it; these views reach the stores only through
// this surface and the modules' own surfaces beside it (`AdventureFaces`),
// and never include the model's own header.

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/BrandService/BrandDraftsModel.h"
#include "Quorvel/BrandService/BrandsModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/LibraryStore/LibraryItemsModel.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/LibraryStore/TripArrangingModel.h"
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "Quorvel/Ratings/RatingReadingsModel.h"
#include "Quorvel/UnsplashService/UnsplashMarksModel.h"
#include "Quorvel/WindowState/AdventureWindowModel.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
#include "Quorvel/WorkflowStore/WorkflowReadingsModel.h"
#include "core/ModelPointer.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

/// The four rating sources of the library paths as they stand, copied for
/// work on a pool thread: the own, the sidecar and the camera ratings and
/// the paths protected in the camera.
struct AdventureRatingSources {
    QHash<QString, qint64> own;
    QHash<QString, qint64> sidecar;
    QHash<QString, qint64> camera;
    QSet<QString> cameraProtected;
};

struct AdventureFaces;

class AdventureModel {
public:
    /// The object behind the surface: the context of work a view starts,
    /// held weakly.
    virtual QObject* adventureModelObject() = 0;

    virtual void showToast(const QString& text, const QString& symbol, bool undoable) = 0;
    /// Asks for one preview of `path` at `side` and calls `done` once it is
    /// made (or could not be made); nothing after `context` is gone.
    virtual void thumbnailImage(const QString& path, double side, QObject* context,
                                std::function<void(const std::optional<QImage>&)> done) = 0;

    // Only the adventure page reads these.
    /// Marks the recordings at these rating keys as rejects, undoably.
    virtual void reject(const QStringList& keys) = 0;
    /// Keeps the photo out of the reject suggestions, undoably.
    virtual void keep(const QString& key) = 0;
    /// The rating sources as they stand.
    virtual AdventureRatingSources ratingSources() const = 0;
    /// Calls `changed` on each change of one of the rating sources while
    /// `context` lives.
    virtual void connectRatingSourceChanges(QObject* context, std::function<void()> changed) = 0;
    /// The assignments of the adventure with this folder in the board's
    /// order, archived ones left out.
    virtual QList<AssignmentEntry> tripAssignments(const QString& folder) const = 0;
    /// Opens the new-assignment sheet for the adventure with this folder.
    virtual void startAssignment(const QString& folder) = 0;
    /// Records the adventure's finished exports in its open personal
    /// assignments; `done` gets how many export paths were recorded.
    virtual void matchExports(const QString& folder, std::function<void(int)> done) = 0;
    /// The adventure's note (Markdown); empty without one.
    virtual QString adventureNote(const QString& folder) const = 0;
    /// Keeps the note of the adventure; a blank text removes it.
    virtual void setAdventureNote(const QString& note, const QString& folder) = 0;
    /// Calls `changed` on each change of the adventures' notes while
    /// `context` lives.
    virtual void connectAdventureNoteChanges(QObject* context, std::function<void()> changed) = 0;
    /// Stores post ideas from the adventure's highly rated pictures for the
    /// brand (else the first active one); the count of drafts stored. Drafts
    /// stored clear the brands' message.
    virtual QFuture<qsizetype> proposeShootIdeas(const kelvast::Trip& trip,
                                                 std::optional<kelvast::tasks::BrandProfile> brand) = 0;

protected:
    ~AdventureModel() = default;
};

/// A pointer to the adventure surface that reads null once its object is
/// gone.
using AdventurePointer = kelvast::ModelPointer<AdventureModel, &AdventureModel::adventureModelObject>;

/// The surfaces the adventure page's views reach: the adventure surface, and the ratings', the brands', the
/// assignments', the workflow state's, the window's, the Unsplash marks' and the library's own; the planning surface
/// goes on only to the assignment views that take it (the adventure's assignments and the next step of one).
struct AdventureFaces {
    AdventureModel* adventure = nullptr;
    RatingReadingsModel* ratings = nullptr;
    BrandsModel* brands = nullptr;
    BrandDraftsModel* brandDrafts = nullptr;
    AssignmentReadingsModel* assignments = nullptr;
    WorkflowReadingsModel* workflow = nullptr;
    AdventureWindowModel* window = nullptr;
    ContentPlanModel* plan = nullptr;
    /// The numbers of the adventure's photos on Unsplash and its portfolio.
    UnsplashMarksModel* unsplash = nullptr;
    /// The stage views, sections and sheets: the library's folder, state and
    /// adventures with their changes, and an adventure's cover and kind.
    LibraryReadingsModel* library = nullptr;
    TripArrangingModel* arranging = nullptr;
    /// The adventure's assignments section and the stage's next step: the
    /// planning views' faces.
    ContentPlanFaces planFaces;
    // The stage views, sections and sheets: the usage mode, the window's
    // requests for a sidebar place, the library's recordings as items and
    // the library folder's grant (the new-adventure sheet).
    WorkingModeModel* workingMode = nullptr;
    SelectionRequestModel* selection = nullptr;
    LibraryItemsModel* items = nullptr;
    AccessRequestCommands access{};
};

/// The adventure surfaces held so that they read null once the adventure
/// surface's object is gone: `->` and the conversion reach the adventure
/// surface, the others are reached only while it is there.
class AdventureFacesPointer : public kelvast::FacesPointer<AdventureFaces, AdventureModel, &AdventureFaces::adventure,
                                                           &AdventureModel::adventureModelObject> {
public:
    using FacesPointer::FacesPointer;

    RatingReadingsModel* ratings() const { return face(&AdventureFaces::ratings); }
    BrandsModel* brands() const { return face(&AdventureFaces::brands); }
    BrandDraftsModel* brandDrafts() const { return face(&AdventureFaces::brandDrafts); }
    AssignmentReadingsModel* assignments() const { return face(&AdventureFaces::assignments); }
    WorkflowReadingsModel* workflow() const { return face(&AdventureFaces::workflow); }
    AdventureWindowModel* window() const { return face(&AdventureFaces::window); }
    ContentPlanModel* plan() const { return face(&AdventureFaces::plan); }
    UnsplashMarksModel* unsplash() const { return face(&AdventureFaces::unsplash); }
    LibraryReadingsModel* library() const { return face(&AdventureFaces::library); }
    TripArrangingModel* arranging() const { return face(&AdventureFaces::arranging); }
    ContentPlanFaces planFaces() const { return faces().planFaces; }
    WorkingModeModel* workingMode() const { return face(&AdventureFaces::workingMode); }
    SelectionRequestModel* selection() const { return face(&AdventureFaces::selection); }
    LibraryItemsModel* items() const { return face(&AdventureFaces::items); }
    /// The access requests while the surface lives, otherwise none.
    AccessRequestCommands access() const { return faces().access; }
};

} // namespace quorvel
