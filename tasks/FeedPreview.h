#pragma once

// A preview of a brand's profile grid: the posts already online and the
// planned ones, newest first, one square tile each. `tiles` serves the
// brand screen for any platform (with the picture and crop that stand for
// each post), `profile` the post plan's grid for Instagram. Two planned
// posts can exchange their dates; the caller stores the changed records.

#include "tasks/Assignment.h"
#include "tasks/Brand.h"
#include "tasks/Briefing.h"
#include "tasks/Platform.h"

#include "core/RelativePath.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

namespace kelvast::tasks::FeedPreview {

/// One square of the preview grid.
struct Tile {
    Assignment assignment;
    /// The date the tile is placed by.
    QDateTime date;
    /// True while the post is not yet online.
    bool isPlanned = false;
    /// The picture to show.
    std::optional<RelativePath> cover;
    /// The section of `cover` to show.
    std::optional<BriefingCrop> crop;

    /// Tiles are identified by their assignment.
    QUuid id() const { return assignment.id; }

    bool operator==(const Tile&) const = default;
};

/// 2 for Pinterest, 3 for every other platform.
int columns(Platform platform);
/// The aspect of the platform's grid: "4:5", "9:16", "16:9", else the
/// aspect of its photos ("1:1" without one).
QString aspect(Platform platform);

/// Every dated assignment of the platform (and of the brand when one is
/// given; without one, every brand's), with its cover and the crop made for
/// that cover in the grid's aspect. Newest first.
QList<Tile> tiles(const QList<Assignment>& posts, const std::optional<QUuid>& brandID, Platform platform,
                  const QDateTime& now);
/// The brand's Instagram plan posts as its grid will look: online posts,
/// planned ones still to come (or being released, or a reel due today), no
/// failed release. Without cover or crop. Newest first.
QList<Tile> profile(const QList<Assignment>& posts, const BrandProfile& brand, const QDateTime& now);

/// Copies of the two with their planned times exchanged; absent for the
/// same post twice, a posted post or one without a planned time.
std::optional<std::pair<Assignment, Assignment>> swappedDates(const Assignment& first, const Assignment& second);
/// "„Morgenlicht“ und „Hafen“ tauschen ihre Posttermine."
QString swapSentence(const Assignment& first, const Assignment& second);

} // namespace kelvast::tasks::FeedPreview
