#include "Quorvel/Sidebar/ManualCollectionRows.h"

#include "Quorvel/LibraryStore/DroppedLibraryPaths.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/FolderStore.h"
#include "Quorvel/WindowState/WindowState.h"

#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

namespace quorvel::ManualCollectionRows {

QList<SidebarRow> rows(NavigationModel& model)
{
    const QList<kelvast::LogicalFolder>& folders = model.folders().list().folders;
    if (folders.isEmpty())
        return {};
    SidebarRow block;
    block.kind = SidebarRow::Kind::block;
    block.title = QStringLiteral("Sammlungen");
    for (const kelvast::LogicalFolder& folder : folders) {
        SidebarRow row;
        row.kind = SidebarRow::Kind::item;
        row.title = folder.name;
        row.symbol = symbol;
        row.tag = SidebarSelection::logicalFolder(folder.id);
        block.children.append(row);
    }
    return {block};
}

std::optional<QUuid> folderOf(const SidebarRow& row)
{
    if (row.kind != SidebarRow::Kind::item || !row.tag || row.tag->which != SidebarSelection::Case::folder)
        return std::nullopt;
    return row.tag->id;
}

int count(NavigationModel& model, const QUuid& id)
{
    const kelvast::LogicalFolder* folder = model.folders().list().folder(id);
    return folder ? int(folder->items.size()) : 0;
}

QStringList droppedTexts(const QMimeData& data)
{
    QStringList texts;
    if (data.hasUrls())
        for (const QUrl& url : data.urls())
            texts.append(url.toString(QUrl::FullyEncoded));
    if (data.hasText())
        texts.append(data.text());
    return texts;
}

QStringList droppedPaths(NavigationModel& model, const QMimeData& data)
{
    return droppedLibraryPaths(droppedTexts(data), model.library());
}

bool drop(NavigationModel& model, const QMimeData& data, const QUuid& id)
{
    const QStringList paths = droppedPaths(model, data);
    if (paths.isEmpty())
        return false;
    model.addToFolder(paths, id);
    return true;
}

void addMenuEntries(QMenu& menu, NavigationModel* model, const QUuid& id,
                    const std::function<void(const kelvast::LogicalFolder&)>& askRemove)
{
    const NavigationPointer guarded(model);
    menu.addAction(QStringLiteral("Umbenennen …"), &menu, [guarded, id] {
        if (guarded)
            guarded->windowState().setFolderPrompt(FolderPrompt::renaming(id));
    });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Sammlung entfernen …"), &menu, [guarded, id, askRemove] {
        if (!guarded || !askRemove)
            return;
        if (const kelvast::LogicalFolder* folder = guarded->folders().list().folder(id))
            askRemove(*folder);
    });
}

} // namespace quorvel::ManualCollectionRows
