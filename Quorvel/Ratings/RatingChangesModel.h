#pragma once

// Rating recordings as the grid, the selection bar, the viewer and the
// inspector do it: each change sets the ratings at once, then puts its step
// on the window's undo stack and confirms with a toast. The central model's
// rating changes implement it.

#include "core/ModelPointer.h"

#include <QList>
#include <QObject>

#include <optional>

namespace quorvel {

class MediaItem;

class RatingChangesModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* ratingChangesObject() = 0;
    /// Sets `stars` (none removes the rating, -1 marks a reject, 1 … 5) on
    /// the items, undoably, with its toast.
    virtual void rate(const QList<MediaItem>& items, std::optional<qint64> stars) = 0;

protected:
    ~RatingChangesModel() = default;
};

/// The rating changes held so that they read null once their object is gone.
using RatingChangesPointer = kelvast::ModelPointer<RatingChangesModel, &RatingChangesModel::ratingChangesObject>;

} // namespace quorvel
