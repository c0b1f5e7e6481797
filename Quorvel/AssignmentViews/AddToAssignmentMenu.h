#pragma once

// The submenu that puts chosen recordings into an assignment: the open
// assignments, those of the recordings' own adventure first, then "Neuer
// Auftrag damit …". It owns nothing; every change goes through the
// assignment service (the recordings stay where they lie, the assignment
// gets references).

#include "Quorvel/LibraryStore/MediaItem.h"
#include "core/RelativePath.h"

#include <QList>
#include <QString>

#include <optional>

class QMenu;

namespace quorvel {

class AssignmentDisplayModel;
struct ContentPlanFaces;

namespace AddToAssignmentMenu {

/// At most this many assignments are offered.
inline constexpr int maximumOffers = 15;

/// The items' library paths in order; items without a strict library path
/// are skipped.
QList<kelvast::RelativePath> paths(const QList<MediaItem>& items);
/// "Zu Auftrag hinzufügen" for one path, else "<n> zu Auftrag hinzufügen".
QString title(qsizetype pathCount);
/// The adventure of the paths as the model finds it (`AssignmentDisplayModel::adventureID`).
std::optional<QString> adventure(const QList<kelvast::RelativePath>& paths, const AssignmentDisplayModel& display);

/// Appends the submenu for the items to `menu` and returns it; appends
/// nothing and returns null when no item has a library path. Its entries
/// are computed now, from the assignments of this moment.
QMenu* add(QMenu& menu, const ContentPlanFaces& faces, const QList<MediaItem>& items);

} // namespace AddToAssignmentMenu

} // namespace quorvel
