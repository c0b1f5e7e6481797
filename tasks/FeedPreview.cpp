/*
 * Turns assignments into dated tiles for a feed preview and swaps the posting dates of two posts.
 * `tiles` selects by platform and brand and works out a picture for each tile, while `profile`
 * decides from release state and time and leaves the picture empty. Both end in the same sort, so
 * their order follows one rule. Inputs are never changed: tiles and swapped posts are copies, and
 * keeping a swap is up to the caller.
 */
#include "tasks/FeedPreview.h"

#include "tasks/PlanPosts.h"
#include "tasks/ReelPlan.h"

#include "core/Unicode.h"

#include <algorithm>

namespace kelvast::tasks {

namespace detail_feed_preview {

// Newest first; at the same date by title, later titles first (plain code
// point order of the composed text); otherwise as given.
void sortNewestFirst(QList<FeedPreview::Tile>& tiles)
{
    std::stable_sort(tiles.begin(), tiles.end(), [](const FeedPreview::Tile& a, const FeedPreview::Tile& b) {
        if (a.date != b.date)
            return a.date > b.date;
        return unicode::compareCodePoints(a.assignment.title, b.assignment.title) > 0;
    });
}

} // namespace detail_feed_preview

int FeedPreview::columns(Platform platform)
{
    return platform == Platform::pinterest ? 2 : 3;
}

QString FeedPreview::aspect(Platform platform)
{
    // `tiles` compares this text with a crop's aspect as a string, so the spelling must match
    // exactly.
    switch (platform) {
    case Platform::instagram:
    case Platform::facebook:
    case Platform::linkedin:
    case Platform::threads:
        return QStringLiteral("4:5");
    case Platform::tiktok:
    case Platform::snapchat:
        return QStringLiteral("9:16");
    case Platform::youtube:
    case Platform::vimeo:
        return QStringLiteral("16:9");
    default:
        return formatRule(platform, AssignmentFormat::photo).aspect.value_or(QStringLiteral("1:1"));
    }
}

QList<FeedPreview::Tile> FeedPreview::tiles(const QList<Assignment>& posts, const std::optional<QUuid>& brandID,
                                            Platform platform, const QDateTime& /*now*/)
{
    const QString gridAspect = aspect(platform);
    QList<Tile> result;
    for (const auto& post : posts) {
        if (post.archived || post.platform != platform)
            continue;
        // Without a brand id, posts of all brands pass.
        if (brandID && post.brandID != *brandID)
            continue;
        const auto& date = PlanPosts::shownDate(post);
        if (!date)
            continue;
        // The first crop with the grid's aspect wins; later ones are ignored.
        std::optional<BriefingCrop> crop;
        for (const auto& candidate : post.briefing.crops) {
            if (candidate.aspect() == gridAspect) {
                crop = candidate;
                break;
            }
        }
        // A chosen cover beats the crop's picture, which beats the first material. With cover
        // a.jpg and a crop of b.jpg the tile shows a.jpg uncropped; without a cover it shows b.jpg
        // with its crop. If nothing is found, the tile stays without a picture.
        std::optional<RelativePath> cover;
        if (post.briefing.cover)
            cover = post.briefing.cover->path;
        else if (crop)
            cover = crop->path();
        else if (!post.material.isEmpty())
            cover = post.material.first();
        // A crop made for another picture is never laid over the cover.
        if (crop && (!cover || crop->path() != *cover))
            crop.reset();
        result.append(Tile{post, *date, post.status != AssignmentStatus::posted, cover, crop});
    }
    detail_feed_preview::sortNewestFirst(result);
    return result;
}

QList<FeedPreview::Tile> FeedPreview::profile(const QList<Assignment>& posts, const BrandProfile& brand,
                                              const QDateTime& now)
{
    // The start of today in the brand's zone, worked out once for all reels.
    std::optional<QDateTime> today;
    // A flag of its own, because `today` can remain empty after the calculation and would
    // otherwise be worked out again.
    bool todayKnown = false;
    // Dereferences `postAt`, so it may run only after the loop has skipped posts without one.
    auto reelDueToday = [&](const Assignment& post) {
        if (!ReelPlan::isDue(post, now))
            return false;
        if (!todayKnown) {
            today = PlanPosts::calendar(brand.timeZone()).startOfDay(now);
            todayKnown = true;
        }
        return today && *post.postAt >= *today;
    };

    QList<Tile> result;
    for (const auto& post : posts) {
        if (!PlanPosts::isPlanPost(post, brand))
            continue;
        // Comes before the posted check, so a failed release hides the post even if its status
        // says posted.
        const auto& release = post.release;
        if (release && release->state == PostJobState::failed)
            continue;
        // The actual posting time takes precedence over the planned one; with neither, the post is
        // dropped. The `continue` keeps a published post from being judged as planned below.
        if (post.status == AssignmentStatus::posted || (release && release->state == PostJobState::published)) {
            const auto date = post.postedAt ? post.postedAt : post.postAt;
            if (date)
                result.append(Tile{post, *date, false, std::nullopt, std::nullopt});
            continue;
        }
        if (!post.postAt)
            continue;
        // A post whose time has passed stays only while its release is active, or as a due reel
        // from today whose release is absent or withdrawn. At 15:00, such a reel set for 09:00
        // today is shown, yesterday's is not.
        const bool shown = *post.postAt > now || (release && isActive(release->state))
            || ((!release || release->state == PostJobState::withdrawn) && reelDueToday(post));
        if (shown)
            result.append(Tile{post, *post.postAt, true, std::nullopt, std::nullopt});
    }
    detail_feed_preview::sortNewestFirst(result);
    return result;
}

std::optional<std::pair<Assignment, Assignment>> FeedPreview::swappedDates(const Assignment& first,
                                                                           const Assignment& second)
{
    if (first.id == second.id)
        return std::nullopt;
    if (first.status == AssignmentStatus::posted || second.status == AssignmentStatus::posted)
        return std::nullopt;
    if (!first.postAt || !second.postAt)
        return std::nullopt;
    // Each new date is read from the untouched original, so the first assignment cannot spoil the
    // second. 10:00 and 18:00 become 18:00 and 10:00; everything else stays with its post.
    std::pair<Assignment, Assignment> swapped{first, second};
    swapped.first.postAt = second.postAt;
    swapped.second.postAt = first.postAt;
    return swapped;
}

QString FeedPreview::swapSentence(const Assignment& first, const Assignment& second)
{
    // Joined with + so that a title containing "%1" appears as typed instead of acting as a
    // placeholder.
    return QStringLiteral("„") + first.title + QStringLiteral("“ und „") + second.title
        + QStringLiteral("“ tauschen ihre Posttermine.");
}

} // namespace kelvast::tasks
