#pragma once

// The manual collections in the sidebar: under the header "Sammlungen", one
// row per collection in the store's order, each with the number of its
// references (found or not). A row shows the collection's page, takes
// recordings dropped onto it (their library paths or file URLs inside the
// library, as text or as URLs) as references, and has a context menu to
// rename or remove the collection. Nothing is ever copied or moved.

#include "Quorvel/Sidebar/SidebarModel.h"
#include "library/LogicalFolder.h"

#include <QList>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class QMenu;
class QMimeData;

namespace quorvel {

namespace ManualCollectionRows {

/// The symbol of a row, and of the row a drag hovers over.
inline const QString symbol = QStringLiteral("rectangle.stack");
inline const QString targetedSymbol = QStringLiteral("rectangle.stack.fill.badge.plus");

/// The collections block: the header and one row per manual collection;
/// none while there is no collection.
QList<SidebarRow> rows(const SidebarPointer& model);
/// The collection a row stands for.
std::optional<QUuid> folderOf(const SidebarRow& row);
/// The row's count: every reference, found or not.
int count(const SidebarPointer& model, const QUuid& id);

/// The texts of a drop: each URL as its "file://" text, then the text.
QStringList droppedTexts(const QMimeData& data);
/// The library paths the drop names, in drop order (repeats kept).
QStringList droppedPaths(const SidebarPointer& model, const QMimeData& data);
/// Adds what the drop names to the collection; false (refused) when it
/// names nothing of the library, true otherwise, also when nothing was new.
bool drop(const SidebarPointer& model, const QMimeData& data, const QUuid& id);

/// "Umbenennen …", a divider and "Sammlung entfernen …" (which calls
/// `askRemove` with the collection as it is then).
void addMenuEntries(QMenu& menu, const SidebarPointer& model, const QUuid& id,
                    const std::function<void(const kelvast::LogicalFolder&)>& askRemove);

} // namespace ManualCollectionRows

} // namespace quorvel
