#pragma once

// The before-image of the own ratings of some recordings: what a rating
// action puts back on undo. Applying one yields its inverse, so undo and
// redo alternate between two values.

#include <QHash>
#include <QString>
#include <QStringList>

namespace kelvast {

struct RatingRevision {
    /// The recordings concerned, each once, in the order first given.
    QStringList paths;
    /// The own rating each of them had; a path without an entry had none.
    QHash<QString, qint64> values;

    RatingRevision() = default;
    /// Records, for each key (repeats dropped), the rating it has in `current`.
    RatingRevision(const QStringList& keys, const QHash<QString, qint64>& current);

    bool operator==(const RatingRevision&) const = default;

    /// Puts the recorded ratings into `own` (removing the paths that had
    /// none); other keys stay untouched. Returns the revision that undoes it.
    RatingRevision apply(QHash<QString, qint64>& own) const;
};

} // namespace kelvast
