// What the smart collections are evaluated against, gathered by the
// central model from the stores that own each fact.

#include "Quorvel/AppModel/AppModel.h"

namespace quorvel {

using kelvast::RelativePath;

kelvast::CollectionContext AppModel::collectionContext() const
{
    std::optional<QSet<RelativePath>> edited;
    if (m_edited->isReady())
        edited = m_edited->index().editedPaths();
    kelvast::CollectionContext context(m_library->trips(), m_ratings->effectiveRatings(), m_collections->pixelSizes(),
                                       m_assignments->usageCounts(), postedPaths(), m_protection->copies(),
                                       std::move(edited));
    context.durations = m_collections->durations();
    context.oneDrive = oneDrivePaths();
    return context;
}

QHash<QString, QString> AppModel::adventureTitles() const
{
    QHash<QString, QString> titles;
    for (const kelvast::Trip& trip : m_library->trips())
        if (!titles.contains(trip.folder))
            titles.insert(trip.folder, trip.title);
    return titles;
}

QSet<RelativePath> AppModel::postedPaths() const
{
    QSet<RelativePath> posted;
    for (const AssignmentSummary& assignment : m_assignments->summaries())
        if (assignment.status == AssignmentStatus::posted)
            for (const RelativePath& path : assignment.material)
                posted.insert(path);
    return posted;
}

std::optional<QSet<RelativePath>> AppModel::oneDrivePaths() const
{
    const std::optional<QSet<kelvast::Fingerprint>>& contents = m_protection->oneDriveContents();
    const std::optional<kelvast::Listing>& inventory = m_protection->libraryInventory();
    if (!contents || !inventory)
        return std::nullopt;
    QSet<RelativePath> paths;
    paths.reserve(qMin(inventory->size(), contents->size()));
    for (auto it = inventory->constBegin(); it != inventory->constEnd(); ++it)
        if (contents->contains(it.value()))
            paths.insert(it.key());
    return paths;
}

QList<kelvast::PlannedAdventure> AppModel::plannedAdventuresWithoutContent() const
{
    QSet<QString> filled;
    for (const kelvast::Trip& trip : m_library->trips())
        filled.insert(trip.folder);
    QList<kelvast::PlannedAdventure> empty;
    for (const kelvast::PlannedAdventure& planned : m_plannedAdventures->list().adventures)
        if (!filled.contains(planned.folder))
            empty.append(planned);
    return empty;
}

} // namespace quorvel
