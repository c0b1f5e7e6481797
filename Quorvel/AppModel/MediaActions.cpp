// The undoable actions on recordings and the library: keeping a photo out of
// the reject suggestions (ratings and rejects are the rating changes'), adding references to and
// removing them from a manual collection, and taking back a change of what goes where. Each
// changes its store at once, then registers its undo step (when the window
// has an undo stack) and confirms with a toast. The views animate on the
// stores' own change signals.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/ModelCommand.h"
#include "core/GermanFormat.h"

#include <memory>

namespace quorvel {

namespace detail_mediaactions {

const QString keepName = QStringLiteral("Behalten");
const QString referenceName = QStringLiteral("Verweis entfernen");
const QString addReferenceName = QStringLiteral("Zu Sammlung hinzufügen");
const QString routingName = QStringLiteral("Was wohin ändern");

/// The last piece of a library path text.
QString lastComponent(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

/// One kept path: the next swap takes the keep back (`takeBack`) or keeps again.
class KeepStep : public SwapCommand {
public:
    KeepStep(AppModel& model, QString path) : SwapCommand(model, keepName), m_path(std::move(path)) {}

protected:
    void swap(AppModel& model) override
    {
        if (m_takeBack)
            model.rejects().unkeep(m_path);
        else
            model.rejects().keep(m_path);
        m_takeBack = !m_takeBack;
    }

private:
    QString m_path;
    bool m_takeBack = true;
};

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

/// The routing before a change of what goes where.
class RoutingStep : public SwapCommand {
public:
    RoutingStep(AppModel& model, kelvast::CloudRouting routing)
        : SwapCommand(model, routingName), m_routing(std::move(routing))
    {}

protected:
    void swap(AppModel& model) override
    {
        kelvast::CloudRouting current = model.workCloud().routing();
        model.workCloud().setRouting(m_routing);
        m_routing = std::move(current);
    }
    /// Its own short confirmation in place of the general one.
    void tell(AppModel& model) override
    {
        if (!model.undoManager() || model.isUndoing())
            model.showToast(QStringLiteral("Widerrufen: Was wohin"), QStringLiteral("arrow.uturn.backward"), false);
        else
            model.showToast(QStringLiteral("Wiederholt: Was wohin"), QStringLiteral("arrow.uturn.forward"), false);
    }

private:
    kelvast::CloudRouting m_routing;
};

} // namespace detail_mediaactions

using namespace detail_mediaactions;

void AppModel::rate(const QList<MediaItem>& items, std::optional<qint64> stars)
{
    m_ratingChanges->rate(items, stars);
}

void AppModel::reject(const QStringList& keys)
{
    m_ratingChanges->reject(keys);
}

void AppModel::keep(const QString& key)
{
    m_rejects->keep(key);
    registerUndo(std::make_unique<KeepStep>(*this, key));
    showToast(QStringLiteral("Behalten · ") + lastComponent(key), QStringLiteral("checkmark"), true);
}

void AppModel::removeReferences(const QStringList& paths, const QUuid& collectionID)
{
    const kelvast::LogicalFolder* folder = m_folders->list().folder(collectionID);
    if (!folder)
        return;
    QList<kelvast::RelativePath> before = folder->items;
    const int removed = m_folders->remove(paths, collectionID);
    if (removed == 0)
        return;
    registerUndo(std::make_unique<CollectionStep>(*this, referenceName, collectionID, std::move(before)));
    const QString text = removed == 1
        ? QStringLiteral("Verweis entfernt · die Datei bleibt")
        : kelvast::GermanFormat::number(removed) + QStringLiteral(" Verweise entfernt · die Dateien bleiben");
    showToast(text, QStringLiteral("minus.circle"), true);
}

int AppModel::addToFolder(const QStringList& paths, const QUuid& folderID)
{
    const kelvast::LogicalFolder* folder = m_folders->list().folder(folderID);
    if (!folder)
        return 0;
    QList<kelvast::RelativePath> before = folder->items;
    const QString name = folder->name;
    const int added = m_folders->add(paths, folderID);
    if (added <= 0)
        return added;
    registerUndo(std::make_unique<CollectionStep>(*this, addReferenceName, folderID, std::move(before)));
    const QString text = added == 1
        ? QStringLiteral("1 Verweis in „") + name + QStringLiteral("“")
        : QString::number(added) + QStringLiteral(" Verweise in „") + name + QStringLiteral("“");
    showToast(text, QStringLiteral("folder.badge.plus"), true);
    return added;
}

void AppModel::registerRoutingUndo(const kelvast::CloudRouting& previous)
{
    // A change that an undo or redo makes itself is that step's own.
    if (m_undoing || m_redoing)
        return;
    registerUndo(std::make_unique<RoutingStep>(*this, previous));
}

} // namespace quorvel
