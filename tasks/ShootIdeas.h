#pragma once

// Drafts made from what the library already holds: post ideas from the best
// recordings of one shoot, and archive treasures (five-star pictures never
// posted and at least a year old, one draft per adventure) plus the
// pictures often downloaded on Unsplash. Pure functions: each call returns
// new open drafts with fresh ids.

#include "tasks/ContentDraft.h"

#include "core/MediaKind.h"
#include "core/RelativePath.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace kelvast::tasks {

struct BrandProfile;

/// Where the fresh draft ids come from; empty: random UUIDs.
using DraftIDSource = std::function<QUuid()>;

/// One recording of a shoot.
struct RatedItem {
    RelativePath path;
    MediaKind kind = MediaKind::photo;
    qint64 rating = 0;

    bool operator==(const RatedItem&) const = default;
};

/// The recordings of one adventure, in the caller's order.
struct Shoot {
    /// The adventure's library folder path.
    QString adventureID;
    QString title;
    QList<RatedItem> items;

    bool operator==(const Shoot&) const = default;
};

/// What is known about one picture of the archive.
struct ArchiveSignal {
    RelativePath path;
    qint64 rating = 0;
    std::optional<QDateTime> captured;
    std::optional<QString> adventureID;
    std::optional<QString> adventureTitle;
    qint64 timesPosted = 0;
    /// Its download count on Unsplash, where known.
    std::optional<qint64> downloads;

    bool operator==(const ArchiveSignal&) const = default;
};

size_t qHash(const RatedItem& item, size_t seed = 0) noexcept;
size_t qHash(const Shoot& shoot, size_t seed = 0) noexcept;
size_t qHash(const ArchiveSignal& signal, size_t seed = 0) noexcept;

namespace ShootIdeas {

/// Up to four drafts from the items rated 4 or 5, in this order: a reel
/// (the first six videos, by rating), a carousel (the ten best photos), a
/// story series (the first five rated items, by rating) and a stock
/// selection (the first ten five-star photos).
QList<ContentDraft> drafts(const Shoot& shoot, const BrandProfile* brand, const QDateTime& now,
                           const DraftIDSource& newID = {});

/// The outline of a reel draft's body.
const QString& reelOutline();

} // namespace ShootIdeas

namespace ArchiveTreasures {

/// A treasure is at least this old: 365 days, in seconds.
inline constexpr qint64 minimumAge = 31'536'000;

/// One draft per adventure of treasures (the adventure with more first, then
/// by key descending), each with its `limit` oldest pictures, then one
/// "Beliebt auf Unsplash" draft of the pictures downloaded at least
/// `popularDownloads` times. Paths in `excluding` are left out of both.
QList<ContentDraft> drafts(const QList<ArchiveSignal>& archive, const BrandProfile* brand, const QDateTime& now,
                           const QSet<RelativePath>& excluding, qint64 popularDownloads, qint64 limit,
                           const DraftIDSource& newID = {});

} // namespace ArchiveTreasures

} // namespace kelvast::tasks
