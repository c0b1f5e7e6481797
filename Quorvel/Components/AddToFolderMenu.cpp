/*
 * Builds the submenu and refills it at each opening. add() creates it, ties its aboutToShow signal
 * to fill() and fills it once straight away; fill() throws the old entries away and asks the
 * folders callback for the current collections. A click does nothing but call the callback stored
 * with the entry, so adding and creating happen outside this code.
 */
#include "Quorvel/Components/AddToFolderMenu.h"

#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include <QMenu>
#include <QSet>

namespace quorvel::AddToFolderMenu {

namespace detail_addtofoldermenu {

/// Every path is among the collection's items (exact text); never for no paths.
bool holdsAll(const kelvast::LogicalFolder& folder, const QStringList& paths)
{
    // Without this the loop below would run zero times and return true, and each collection would
    // look as if it held the paths.
    if (paths.isEmpty())
        return false;
    QSet<QString> items;
    items.reserve(folder.items.size());
    for (const kelvast::RelativePath& item : folder.items)
        items.insert(item.string());
    for (const QString& path : paths)
        if (!items.contains(path))
            return false;
    return true;
}

} // namespace detail_addtofoldermenu

QString title(qsizetype pathCount)
{
    if (pathCount < 2)
        return QStringLiteral("Zu Sammlung hinzufügen");
    return QString::number(pathCount) + QStringLiteral(" zu Sammlung hinzufügen");
}

void fill(QMenu& menu, const Collections& collections, const QStringList& paths)
{
    // Clearing deletes the actions the menu owns, and their connections with them, so refilling
    // does not pile up handlers.
    menu.clear();
    const QList<kelvast::LogicalFolder> folders =
        collections.folders ? collections.folders() : QList<kelvast::LogicalFolder>{};
    for (const kelvast::LogicalFolder& folder : folders) {
        const QUuid id = folder.id;
        QAction* entry = menu.addAction(folder.name);
        if (detail_addtofoldermenu::holdsAll(folder, paths)) {
            // A checked entry is disabled and left unconnected: the loop moves on before the
            // handler is attached.
            entry->setIcon(Symbols::icon(QStringLiteral("checkmark"), Palette::ink()));
            entry->setEnabled(false);
            continue;
        }
        // The handler keeps copies of the callback, paths and id, because the folder list ends
        // with this call.
        QObject::connect(entry, &QAction::triggered, &menu, [add = collections.add, paths, id] {
            if (add)
                add(paths, id);
        });
    }
    if (!folders.isEmpty())
        menu.addSeparator();
    QAction* create = menu.addAction(QStringLiteral("Neue Sammlung …"));
    QObject::connect(create, &QAction::triggered, &menu, [make = collections.create, paths] {
        if (make)
            make(paths);
    });
}

QMenu* add(QMenu& menu, const Collections& collections, const QStringList& paths, const std::optional<QString>& title)
{
    // The qualified name is needed, as the parameter `title` hides the function.
    QMenu* sub = menu.addMenu(title.value_or(AddToFolderMenu::title(paths.size())));
    // Read when it opens, so it shows the collections as they are then.
    QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, collections, paths] { fill(*sub, collections, paths); });
    fill(*sub, collections, paths);
    sub->setEnabled(!paths.isEmpty());
    return sub;
}

} // namespace quorvel::AddToFolderMenu
