#pragma once

// The submenu that adds library paths to a manual collection as references
// (the files stay where they lie): one entry per collection, in the
// collection list's order. Without a title it reads "Zu Sammlung
// hinzufügen" for one path and "<n> zu Sammlung hinzufügen" for more; it is
// disabled when there is no path or no collection.

#include <QString>
#include <QStringList>

#include <optional>

class QMenu;

namespace quorvel {

class AppModel;

namespace AddToFolderMenu {

/// The menu's own title for `pathCount` paths.
QString title(qsizetype pathCount);
/// Appends the submenu to `menu` and returns it.
QMenu* add(QMenu& menu, AppModel* model, const QStringList& paths, const std::optional<QString>& title);

} // namespace AddToFolderMenu

} // namespace quorvel
