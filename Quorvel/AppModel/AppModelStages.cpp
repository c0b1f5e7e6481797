/*
 * Answers questions about a trip's stage and its media, mostly by asking the sidebar lists and the
 * library items. The stage itself has two sources, a shown one and a computed one.
 */
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/EditedStore/EditedStore.h"

#include "core/MediaKind.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace quorvel {

kelvast::StageSummary AppModel::stageSummary(const kelvast::Trip& trip) const
{
    return m_sidebarLists->stageSummary(trip);
}

kelvast::WorkflowStage AppModel::stage(const kelvast::Trip& trip) const
{
    const auto shown = m_workflow->shownStage().constFind(trip.folder);
    // A stage recorded for the trip's folder takes precedence; the summary is computed only
    // without one.
    if (shown != m_workflow->shownStage().cend())
        return *shown;
    return stageSummary(trip).current;
}

QList<MediaItem> AppModel::mediaItems(const QList<kelvast::RelativePath>& paths, const kelvast::Trip& trip) const
{
    return m_libraryItems->mediaItems(paths, trip);
}

QList<MediaItem> AppModel::versionFamily(const MediaItem& item) const
{
    return m_libraryItems->versionFamily(item);
}

} // namespace quorvel
