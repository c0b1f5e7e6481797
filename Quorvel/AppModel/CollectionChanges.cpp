// The undoable changes of a manual collection's references: adding library
// paths to it and removing them. Each changes the folder store at once,
// then registers its undo step (when the window has an undo stack) and
// confirms with a toast. A collection holds references only, so no file is
// touched.

#include "Quorvel/AppModel/CollectionChanges.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/ModelCommand.h"
#include "core/GermanFormat.h"

#include <memory>

namespace quorvel {

namespace detail_collectionchanges {

const QString referenceName = QStringLiteral("Verweis entfernen");
const QString addReferenceName = QStringLiteral("Zu Sammlung hinzufügen");

/// The item list of a manual collection before a change.
class CollectionStep : public SwapCommand {
public:
    CollectionStep(AppModel& model, const QString& actionName, const QUuid& id, QList<kelvast::RelativePath> items)
        : SwapCommand(model, actionName), m_id(id), m_items(std::move(items))
    {}

protected:
    void swap(AppModel& model) override
    {
        FolderStore& folders = model.folders();
        const kelvast::LogicalFolder* folder = folders.list().folder(m_id);
        QList<kelvast::RelativePath> current = folder ? folder->items : QList<kelvast::RelativePath>();
        folders.restore(m_items, m_id);
        m_items = std::move(current);
    }

private:
    QUuid m_id;
    QList<kelvast::RelativePath> m_items;
};

} // namespace detail_collectionchanges

CollectionChanges::CollectionChanges(Links links, QObject* parent) : QObject(parent), m_links(links)
{}

void CollectionChanges::removeReferences(const QStringList& paths, const QUuid& collectionID)
{
    const kelvast::LogicalFolder* folder = m_links.folders.list().folder(collectionID);
    if (!folder)
        return;
    QList<kelvast::RelativePath> before = folder->items;
    const int removed = m_links.folders.remove(paths, collectionID);
    if (removed == 0)
        return;
    m_links.model.registerUndo(std::make_unique<detail_collectionchanges::CollectionStep>(
        m_links.model, detail_collectionchanges::referenceName, collectionID, std::move(before)));
    const QString text = removed == 1
        ? QStringLiteral("Verweis entfernt · die Datei bleibt")
        : kelvast::GermanFormat::number(removed) + QStringLiteral(" Verweise entfernt · die Dateien bleiben");
    m_links.model.showToast(text, QStringLiteral("minus.circle"), true);
}

int CollectionChanges::addToFolder(const QStringList& paths, const QUuid& folderID)
{
    const kelvast::LogicalFolder* folder = m_links.folders.list().folder(folderID);
    if (!folder)
        return 0;
    QList<kelvast::RelativePath> before = folder->items;
    const QString name = folder->name;
    const int added = m_links.folders.add(paths, folderID);
    if (added <= 0)
        return added;
    m_links.model.registerUndo(std::make_unique<detail_collectionchanges::CollectionStep>(
        m_links.model, detail_collectionchanges::addReferenceName, folderID, std::move(before)));
    const QString text = added == 1
        ? QStringLiteral("1 Verweis in „") + name + QStringLiteral("“")
        : QString::number(added) + QStringLiteral(" Verweise in „") + name + QStringLiteral("“");
    m_links.model.showToast(text, QStringLiteral("folder.badge.plus"), true);
    return added;
}

} // namespace quorvel
