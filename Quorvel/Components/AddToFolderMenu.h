#pragma once

// The submenu that adds library paths to a manual collection as references
// (the files stay where they lie): one entry per collection, in the
// collection list's order, then "Neue Sammlung …", which opens the sheet
// that creates a collection for the paths. Without a title it reads "Zu
// Sammlung hinzufügen" for fewer than two paths and "<n> zu Sammlung
// hinzufügen" for more; it is disabled when there is no path. A collection
// that holds every path already is checked and cannot be chosen.

#include "library/LogicalFolder.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class QMenu;

namespace quorvel {

namespace AddToFolderMenu {

/// What the menu lists and does: the manual collections now (read each time
/// the menu opens), adding paths to one of them as references, and opening
/// the sheet that creates a collection for the paths. Without them the menu
/// lists no collection and its entries do nothing.
struct Collections {
    std::function<QList<kelvast::LogicalFolder>()> folders;
    std::function<void(const QStringList& paths, const QUuid& folder)> add;
    std::function<void(const QStringList& paths)> create;
};

/// The menu's own title for `pathCount` paths.
QString title(qsizetype pathCount);
/// Appends the submenu to `menu` and returns it.
QMenu* add(QMenu& menu, const Collections& collections, const QStringList& paths, const std::optional<QString>& title);
/// Fills `menu` with the entries (after clearing it).
void fill(QMenu& menu, const Collections& collections, const QStringList& paths);

} // namespace AddToFolderMenu

} // namespace quorvel
