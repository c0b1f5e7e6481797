#pragma once

// The undoable changes of the ratings: each sets the ratings at once, then
// registers its undo step with the model and confirms with a toast. The
// central model builds it.

#include "Quorvel/Ratings/RatingChangesModel.h"

#include <QObject>
#include <QStringList>

namespace quorvel {

class AppModel;
class Ratings;

class RatingChanges : public QObject, public RatingChangesModel {
    Q_OBJECT
public:
    /// What the changes write and where their undo steps and toasts go;
    /// each outlives them.
    struct Links {
        AppModel& model;
        Ratings& ratings;
    };

    explicit RatingChanges(Links links, QObject* parent = nullptr);

    QObject* ratingChangesObject() override { return this; }
    /// Sets `stars` on the items that have a rating key; nothing when none
    /// has one.
    void rate(const QList<MediaItem>& items, std::optional<qint64> stars) override;
    /// Marks the recordings at these rating keys as rejects.
    void reject(const QStringList& keys);

private:
    Links m_links;
};

} // namespace quorvel
