#pragma once

// What the inspector, the viewer, the grid and its selection bar read of the
// ratings: the rating in force for a library path, the paths whose sidecar
// another program keeps, those whose camera rating wins, and the changes of
// each. `Ratings` implements it; setting a rating is the rating changes'
// command (`RatingChangesModel`), which keeps the undo history.

#include "core/ModelPointer.h"
#include "workflow/RatingMerge.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class RatingReadingsModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* ratingReadingsObject() = 0;
    /// The rating in force for the library path, and where it comes from.
    virtual std::optional<kelvast::RatingMerge::Effective> effective(const QString& path) const = 0;
    /// The library paths whose existing sidecar belongs to another program
    /// and was left as it was by the last write.
    virtual const QSet<QString>& keptForeign() const = 0;
    /// Calls `changed` on each change of the own, the sidecar or the camera
    /// ratings while `context` lives.
    virtual void connectEffectiveChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` on each change of `keptForeign` while `context` lives.
    virtual void connectKeptForeignChanges(QObject* context, std::function<void()> changed) = 0;
    /// Whether the camera's own rating of the library path wins over ours.
    virtual bool isCameraProtected(const QString& path) const = 0;
    /// Calls `changed` on each change of the camera-protected paths while
    /// `context` lives.
    virtual void connectCameraProtectedChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~RatingReadingsModel() = default;
};

/// A pointer to the rating readings that reads null once they are gone.
using RatingReadingsPointer = kelvast::ModelPointer<RatingReadingsModel, &RatingReadingsModel::ratingReadingsObject>;

} // namespace quorvel
