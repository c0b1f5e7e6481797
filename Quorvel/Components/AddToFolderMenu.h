#pragma once

// The submenu that adds library paths to a manual collection as references
// (the files stay where they lie): one entry per collection, in the
// collection list's order, then "Neue Sammlung …", which opens the sheet
// that creates a collection for the paths. Without a title it reads "Zu
// Sammlung hinzufügen" for fewer than two paths and "<n> zu Sammlung
// hinzufügen" for more; it is disabled when there is no path. A collection
// that holds every path already is checked and cannot be chosen.

#include <QString>
#include <QStringList>

#include <optional>

class QMenu;

namespace quorvel {

class LibraryPagesModel;

namespace AddToFolderMenu {

/// The menu's own title for `pathCount` paths.
QString title(qsizetype pathCount);
/// Appends the submenu to `menu` and returns it.
QMenu* add(QMenu& menu, LibraryPagesModel* model, const QStringList& paths, const std::optional<QString>& title);
/// Fills `menu` with the entries (after clearing it).
void fill(QMenu& menu, LibraryPagesModel* model, const QStringList& paths);

} // namespace AddToFolderMenu

} // namespace quorvel
