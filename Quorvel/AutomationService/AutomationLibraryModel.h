#pragma once

// What the assistant's library tools (adventures, browsing, ratings,
// collections, new adventures) read and change of the central model beyond
// `AutomationModel`. The central model implements it next to that surface;
// a model without it answers those tools as not ready.

#include "Quorvel/WindowState/SidebarSelection.h"
#include "library/AdventurePlanner.h"
#include "library/CollectionRule.h"
#include "workflow/StageSummary.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace kelvast {
struct Trip;
}

namespace quorvel {

class CollectionStore;
class FolderStore;
class PlannedAdventureStore;
class Ratings;
class WorkflowStore;

class AutomationLibraryModel {
public:
    using ThumbnailDone = std::function<void(const std::optional<QImage>&)>;

    virtual Ratings& ratings() = 0;
    virtual CollectionStore& collections() = 0;
    virtual FolderStore& folders() = 0;
    virtual PlannedAdventureStore& plannedAdventures() = 0;
    virtual WorkflowStore& workflow() = 0;
    /// The adventure's current stage and its done stages.
    virtual kelvast::StageSummary stageSummary(const kelvast::Trip& trip) const = 0;
    /// The facts smart-collection rules are evaluated against, built anew.
    virtual kelvast::CollectionContext collectionContext() const = 0;
    /// The planned adventures the library has no adventure for yet.
    virtual QList<kelvast::PlannedAdventure> plannedAdventuresWithoutContent() const = 0;
    /// Asks the main window to show this page.
    virtual void setRequestedSelection(const std::optional<SidebarSelection>& selection) = 0;
    /// Brings the main window forward (opened when closed), then asks it to
    /// show this page.
    virtual void showInFront(const SidebarSelection& selection) = 0;
    /// The thumbnail of the file at `path` (absolute) at `side` points from
    /// the shared cache; `done` runs on the GUI thread while `context` lives.
    virtual void thumbnailImage(const QString& path, double side, QObject* context, ThumbnailDone done) = 0;

protected:
    ~AutomationLibraryModel() = default;
};

} // namespace quorvel
