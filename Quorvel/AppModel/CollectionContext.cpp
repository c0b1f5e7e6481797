// The library's adventures as the surfaces read them, and the collection
// facts handed on to the surfaces that read them beside others.

#include "Quorvel/AppModel/AppModel.h"

namespace quorvel {

kelvast::CollectionContext AppModel::collectionContext() const
{
    return m_collectionFacts->collectionContext(kelvast::CollectionContext::Making::now);
}

kelvast::CollectionContext AppModel::collectionContext(kelvast::CollectionContext::Making making) const
{
    return m_collectionFacts->collectionContext(making);
}

QHash<QString, QString> AppModel::adventureTitles() const
{
    return m_libraryItems->adventureTitles();
}

std::optional<kelvast::Trip> AppModel::trip(const QString& containing) const
{
    return m_libraryItems->trip(containing);
}

QList<kelvast::PlannedAdventure> AppModel::plannedAdventuresWithoutContent() const
{
    return m_adventurePlans->plannedAdventuresWithoutContent();
}

} // namespace quorvel
