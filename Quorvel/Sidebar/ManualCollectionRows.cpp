/*
 * Turns the store's manual collections into sidebar rows and carries out what is done to such a
 * row. `rows()` tags an item with its collection's id, `folderOf()` reads that id back, and the
 * count, drop and menu functions take it from there. No state is kept here: lists and changes are
 * reached through the model that is passed in.
 */
#include "Quorvel/Sidebar/ManualCollectionRows.h"

#include "Quorvel/OrganizeStores/CollectionChangesModel.h"

#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

namespace quorvel::ManualCollectionRows {

QList<SidebarRow> rows(const SidebarPointer& model)
{
    const QList<kelvast::LogicalFolder>& folders = model.lists().manualCollections().folders;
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
    // The kind alone is not enough: project rows are items too, and the tag's case tells them
    // apart.
    if (row.kind != SidebarRow::Kind::item || !row.tag || row.tag->which != SidebarSelection::Case::folder)
        return std::nullopt;
    return row.tag->id;
}

int count(const SidebarPointer& model, const QUuid& id)
{
    const kelvast::LogicalFolder* folder = model.lists().manualCollections().folder(id);
    return folder ? int(folder->items.size()) : 0;
}

QStringList droppedTexts(const QMimeData& data)
{
    // A drag that offers a file both as URL and as text yields both texts, so one file can be
    // named twice.
    QStringList texts;
    if (data.hasUrls())
        for (const QUrl& url : data.urls())
            texts.append(url.toString(QUrl::FullyEncoded));
    if (data.hasText())
        texts.append(data.text());
    return texts;
}

QStringList droppedPaths(const SidebarPointer& model, const QMimeData& data)
{
    return model.lists().droppedPaths(droppedTexts(data));
}

bool drop(const SidebarPointer& model, const QMimeData& data, const QUuid& id)
{
    const QStringList paths = droppedPaths(model, data);
    if (paths.isEmpty())
        return false;
    // The result depends on the paths alone; it does not report whether a changes model was there
    // to add them.
    if (CollectionChangesModel* changes = model.collectionChanges())
        changes->addToFolder(paths, id);
    return true;
}

void addMenuEntries(QMenu& menu, const SidebarPointer& model, const QUuid& id,
                    const std::function<void(const kelvast::LogicalFolder&)>& askRemove)
{
    const SidebarPointer guarded = model;
    menu.addAction(QStringLiteral("Umbenennen …"), &menu, [guarded, id] {
        if (guarded)
            guarded.prompts().setFolderPrompt(FolderPrompt::renaming(id));
    });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Sammlung entfernen …"), &menu, [guarded, id, askRemove] {
        if (!guarded || !askRemove)
            return;
        // Looked up by id at the click, since the collection may have been renamed or removed
        // while the menu was open.
        if (const kelvast::LogicalFolder* folder = guarded.lists().manualCollections().folder(id))
            askRemove(*folder);
    });
}

} // namespace quorvel::ManualCollectionRows
