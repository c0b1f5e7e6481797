#include "Quorvel/AppModel/AppModel.h"

#include "core/MediaKind.h"

namespace quorvel {

kelvast::StageSummary AppModel::stageSummary(const kelvast::Trip& trip) const
{
    const qint64 files = qint64(trip.photos.size()) + qint64(trip.videos.size());
    const std::optional<QHash<kelvast::RelativePath, qint64>>& copies = m_protection->copies();
    std::optional<qint64> secured;
    if (copies)
        secured = 0;
    qint64 rated = 0;
    for (const QList<kelvast::LibraryFile>* list : {&trip.photos, &trip.videos})
        for (const kelvast::LibraryFile& file : *list) {
            if (copies && copies->value(file.path, 0) > 1)
                ++*secured;
            if (m_ratings->effective(file.path.string()))
                ++rated;
        }
    QList<kelvast::StageSummary::Post> posts;
    for (const AssignmentEntry& entry : m_assignments->entries(trip.folder))
        posts.append(entry.assignment.stageProgress());
    return kelvast::StageSummary::of(files, secured, rated, posts);
}

kelvast::WorkflowStage AppModel::stage(const kelvast::Trip& trip) const
{
    const auto shown = m_workflow->shownStage().constFind(trip.folder);
    if (shown != m_workflow->shownStage().cend())
        return *shown;
    return stageSummary(trip).current;
}

QList<MediaItem> AppModel::mediaItems(const QList<kelvast::RelativePath>& paths, const kelvast::Trip& trip) const
{
    const std::optional<QString> folder = m_library->folder();
    if (!folder)
        return {};
    // The adventure's files by path text, photos first; the first of a path wins.
    QHash<QString, const kelvast::LibraryFile*> index;
    index.reserve(trip.photos.size() + trip.videos.size());
    for (const QList<kelvast::LibraryFile>* list : {&trip.photos, &trip.videos})
        for (const kelvast::LibraryFile& file : *list)
            if (!index.contains(file.path.string()))
                index.insert(file.path.string(), &file);
    const QString root = *folder + QLatin1Char('/');
    QList<MediaItem> items;
    items.reserve(paths.size());
    for (const kelvast::RelativePath& path : paths) {
        const auto found = index.constFind(path.string());
        if (found == index.cend())
            continue;
        const kelvast::RelativePath& file = (*found)->path;
        const std::optional<QString> extension = file.fileExtension();
        const bool isVideo =
            extension && kelvast::mediakind::fromFileExtension(*extension) == kelvast::MediaKind::video;
        std::optional<QDateTime> date;
        if (const auto facts = trip.facts.constFind(file); facts != trip.facts.cend())
            date = facts->captured;
        items.append(MediaItem(path.string(), root + path.string(), file.name(), isVideo, std::move(date), false,
                               path.string()));
    }
    return items;
}

} // namespace quorvel
