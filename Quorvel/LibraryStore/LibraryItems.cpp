#include "Quorvel/LibraryStore/LibraryItems.h"

#include "Quorvel/EditedStore/EditedVersionsModel.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "core/MediaKind.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace quorvel {

LibraryItems::LibraryItems(const LibraryReadingsModel& library, const EditedVersionsModel& edited, QObject* parent)
    : QObject(parent), m_library(library), m_edited(edited)
{}

QList<MediaItem> LibraryItems::mediaItems(const QList<kelvast::RelativePath>& paths, const kelvast::Trip& trip) const
{
    const std::optional<QString> folder = m_library.folder();
    if (!folder)
        return {};
    // The adventure's files in their order: photos, then videos.
    const qsizetype photoCount = trip.photos.size();
    const qsizetype fileCount = photoCount + trip.videos.size();
    const auto fileAt = [&trip, photoCount](qsizetype position) -> const kelvast::LibraryFile& {
        return position < photoCount ? trip.photos.at(position) : trip.videos.at(position - photoCount);
    };
    // Callers ask for the adventure's files in its own order or backwards
    // (the viewer pages from the newest), so the neighbours of the file found
    // last are tried first. Only a path found by neither needs the table of
    // all path texts, made once; in it the first file of a path text wins.
    // An item depends on the path text alone, so which of two equal files
    // matched makes no difference.
    QHash<QString, qsizetype> positions;
    bool indexed = false;
    qsizetype last = -1;
    const auto find = [&](const QString& text) -> const kelvast::LibraryFile* {
        const qsizetype before = last < 0 ? fileCount - 1 : last - 1;
        for (const qsizetype candidate : {last + 1, before})
            if (candidate >= 0 && candidate < fileCount && fileAt(candidate).path.string() == text) {
                last = candidate;
                return &fileAt(candidate);
            }
        if (!indexed) {
            positions.reserve(fileCount);
            // Backwards, so the first file of a path text is the one kept.
            for (qsizetype position = fileCount - 1; position >= 0; --position)
                positions.insert(fileAt(position).path.string(), position);
            indexed = true;
        }
        const auto found = positions.constFind(text);
        if (found == positions.cend())
            return nullptr;
        last = *found;
        return &fileAt(last);
    };

    // The items share the folder and their path texts; url and name are made
    // when asked for.
    const MediaItem::Folder root(*folder);
    QList<MediaItem> items;
    items.reserve(paths.size());
    // The facts of a few paths are looked up before their items are made, so
    // that the reads of the large facts table wait side by side, not in turn.
    constexpr qsizetype batch = 32;
    std::array<std::optional<QDateTime>, batch> captured;
    for (qsizetype start = 0; start < paths.size(); start += batch) {
        const qsizetype count = std::min(batch, paths.size() - start);
        for (qsizetype i = 0; i < count; ++i)
            captured[i] = trip.facts.captured(paths[start + i]);
        for (qsizetype i = 0; i < count; ++i) {
            const QString& text = paths[start + i].string();
            const kelvast::LibraryFile* file = find(text);
            if (!file)
                continue;
            items.emplaceBack(root, text, file->kind() == kelvast::MediaKind::video, captured[i]);
        }
    }
    return items;
}

QList<MediaItem> LibraryItems::versionFamily(const MediaItem& item) const
{
    const std::optional<QString> key = item.ratingKey();
    const std::optional<kelvast::RelativePath> path = key ? kelvast::RelativePath::make(*key) : std::nullopt;
    if (!path)
        return {};
    const QList<kelvast::RelativePath> family = m_edited.index().family(*path);
    if (family.size() < 2)
        return {};
    for (const kelvast::Trip& trip : m_library.trips())
        if (trip.facts.contains(*path))
            return mediaItems(family, trip);
    return {};
}

QHash<QString, QString> LibraryItems::adventureTitles() const
{
    QHash<QString, QString> titles;
    for (const kelvast::Trip& trip : m_library.trips())
        if (!titles.contains(trip.folder))
            titles.insert(trip.folder, trip.title);
    return titles;
}

std::optional<kelvast::Trip> LibraryItems::trip(const QString& containing) const
{
    for (const kelvast::Trip& trip : m_library.trips())
        if (containing.startsWith(trip.folder + QLatin1Char('/')))
            return trip;
    return std::nullopt;
}

} // namespace quorvel
