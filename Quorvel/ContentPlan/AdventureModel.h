#pragma once

// What the adventure page's stage views, sections and sheets read and change
// of the central model. The model implements it; these views reach the
// stores only through this surface and never include the model's own header.

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "Quorvel/UnsplashService/UnsplashMarksModel.h"
#include "core/ModelPointer.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

class AdventureModel {
public:
    /// The model object: the context of work a view starts, held weakly.
    virtual QObject* adventureModelObject() = 0;
    /// The same model as the planning surface the assignment views take.
    virtual ContentPlanModel& contentPlan() = 0;

    // Read the same way through the model's other surfaces.
    virtual LibraryStore& library() = 0;
    virtual WorkflowStore& workflow() = 0;
    virtual Ratings& ratings() = 0;
    virtual AssignmentService& assignments() = 0;
    virtual BrandService& brands() = 0;
    /// The window-wide state that is not stored (sheets, prompts, selections).
    virtual WindowState& windowState() = 0;
    /// The usage mode the window follows; `connectUsageModeChanges` tells its changes.
    virtual kelvast::UsageMode usageMode() const = 0;
    /// Calls `changed` on each change of the usage mode while `context` lives.
    virtual void connectUsageModeChanges(QObject* context, std::function<void()> changed) = 0;
    /// Asks for the stored library folder's permission; the refusal
    /// sentence, or nothing.
    virtual std::optional<QString> grantMissingAccess() = 0;
    /// A navigation request the main window takes as its selection.
    virtual void setRequestedSelection(const std::optional<SidebarSelection>& selection) = 0;
    /// The displayable items of the requested recordings of the adventure.
    virtual QList<MediaItem> mediaItems(const QList<kelvast::RelativePath>& paths, const kelvast::Trip& trip) const = 0;
    virtual void showToast(const QString& text, const QString& symbol, bool undoable) = 0;

    // Only the adventure page reads these.
    /// Marks the recordings at these rating keys as rejects, undoably.
    virtual void reject(const QStringList& keys) = 0;
    /// Keeps the photo out of the reject suggestions, undoably.
    virtual void keep(const QString& key) = 0;
    /// The numbers of the adventure's photos on Unsplash and its portfolio.
    virtual UnsplashMarksModel& unsplashMarks() = 0;

protected:
    ~AdventureModel() = default;
};

/// A pointer to the model's adventure surface that reads null once the model
/// object is gone, the way a guarded pointer to the model would.
using AdventurePointer = kelvast::ModelPointer<AdventureModel, &AdventureModel::adventureModelObject>;

} // namespace quorvel
