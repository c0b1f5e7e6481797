/*
 * Assigns photos to originals in stages, where a photo leaves the loop at the first stage that
 * settles it. The originals are grouped once by pixel size; for each photo the index supplies
 * candidate groups, the hash distance thins them out, and the camera model decides if several
 * remain about equally close. The stage at which a photo drops out determines its result list.
 * Originals are referred to by their position in the input list throughout, so that list must stay
 * unchanged during a run.
 */
#include "unsplash/UnsplashMatcher.h"

#include "core/Unicode.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace kelvast::unsplash::UnsplashMatcher {

namespace detail_UnsplashMatcher {

/// The originals of one pixel size, in their given order; those with a hash
/// also side by side with their bits, for a tight distance loop.
struct SizeGroup {
    PixelSize pixels;
    // Parallel to the next vector: bits[i] belongs to the original at position hashed[i]. The two
    // must grow together.
    std::vector<std::uint64_t> bits;
    std::vector<int> hashed;
};

/// A candidate within the similarity threshold.
struct Near {
    int distance = 0;
    int original = 0;
    bool operator<(const Near& other) const
    {
        // The position breaks ties, so the order does not depend on which group a candidate came
        // from or on the sort being stable.
        return distance != other.distance ? distance < other.distance : original < other.original;
    }
};

/// The originals by pixel size, and, made on first need, the sizes with
/// both sides above 0 in the order of their aspect ratio.
class SizeIndex {
public:
    explicit SizeIndex(const QList<Original>& originals)
    {
        // Only a starting capacity, capped at 65536; the table grows beyond it if there are more
        // sizes.
        m_groupOf.reserve(qsizetype(std::min<qsizetype>(originals.size(), 1 << 16)));
        for (qsizetype i = 0; i < originals.size(); ++i) {
            const Original& original = originals[i];
            if (!original.pixels)
                continue;
            // Groups are remembered by index, not by pointer, because m_groups may move its
            // elements while it grows here. The pointers handed out later stay valid since nothing
            // is added after the constructor.
            auto found = m_groupOf.constFind(*original.pixels);
            int group = 0;
            if (found == m_groupOf.constEnd()) {
                group = int(m_groups.size());
                m_groupOf.insert(*original.pixels, group);
                m_groups.push_back(SizeGroup{*original.pixels, {}, {}});
            } else {
                group = *found;
            }
            // The group exists even if none of its originals has a hash. A photo of that size then
            // finds the group but no near original.
            if (original.hash) {
                m_groups[size_t(group)].bits.push_back(original.hash->bits);
                m_groups[size_t(group)].hashed.push_back(int(i));
            }
        }
    }

    const SizeGroup* exact(const PixelSize& pixels) const
    {
        const auto found = m_groupOf.constFind(pixels);
        return found == m_groupOf.constEnd() ? nullptr : &m_groups[size_t(*found)];
    }

    /// The groups whose aspect ratio lies within the tolerance of `ratio`.
    std::vector<const SizeGroup*> byShape(double ratio)
    {
        if (!m_shapesMade)
            makeShapes();
        std::vector<const SizeGroup*> result;
        // A slightly wider range than the rule, which then decides exactly.
        const double low = ratio * (1.0 - ratioTolerance) * (1.0 - 1e-9);
        const double high = ratio * (1.0 + ratioTolerance) * (1.0 + 1e-9);
        // Finds the first shape not below the lower bound; the loop can stop at the upper bound
        // because the shapes are sorted by ratio.
        auto it =
            std::lower_bound(m_shapes.begin(), m_shapes.end(), low,
                             [](const std::pair<double, int>& shape, double value) { return shape.first < value; });
        for (; it != m_shapes.end() && it->first <= high; ++it) {
            // The difference is relative to the photo's ratio, which the caller keeps above 0. For
            // 1.5, a shape of 1.49 differs by about 0.0067 and passes, while 1.33 differs by about
            // 0.11 and does not.
            if (std::abs(it->first - ratio) / ratio <= ratioTolerance)
                result.push_back(&m_groups[size_t(it->second)]);
        }
        return result;
    }

private:
    void makeShapes()
    {
        m_shapesMade = true;
        m_shapes.reserve(m_groups.size());
        for (size_t g = 0; g < m_groups.size(); ++g) {
            const PixelSize& pixels = m_groups[g].pixels;
            // Without this check a height of 0 would put an infinite or undefined ratio into the
            // list, and an undefined one would break the sort order.
            if (pixels.width > 0 && pixels.height > 0)
                m_shapes.emplace_back(double(pixels.width) / double(pixels.height), int(g));
        }
        std::sort(m_shapes.begin(), m_shapes.end());
    }

    QHash<PixelSize, int> m_groupOf;
    std::vector<SizeGroup> m_groups;
    bool m_shapesMade = false;
    std::vector<std::pair<double, int>> m_shapes;
};

/// The distance loop is most of a run's time: built twice, with the
/// processor's bit count instruction where it has one and without.
__attribute__((target_clones("popcnt", "default"))) void collectNear(const SizeGroup& group, std::uint64_t photoBits,
                                                                     std::vector<Near>& near)
{
    // Results are appended, so the caller can gather several groups into one list and has to clear
    // it between photos.
    const size_t count = group.bits.size();
    const std::uint64_t* bits = group.bits.data();
    for (size_t i = 0; i < count; ++i) {
        const int distance = std::popcount(bits[i] ^ photoBits);
        if (distance <= UnsplashHash::similarityThreshold)
            near.push_back(Near{distance, group.hashed[i]});
    }
}

} // namespace detail_UnsplashMatcher

Result run(const QList<UnsplashPhoto>& photos, const QList<Original>& originals, const ThumbHash& thumbHash)
{
    using namespace detail_UnsplashMatcher;
    Result result;
    SizeIndex index(originals);
    std::vector<const SizeGroup*> candidates;
    std::vector<Near> near;

    for (const UnsplashPhoto& photo : photos) {
        candidates.clear();
        bool bySize = false;
        // An exact size takes precedence: if that group exists, shapes are not tried, even when
        // none of its hashes turns out to be near.
        if (const SizeGroup* group = index.exact(photo.pixels)) {
            candidates.push_back(group);
            bySize = true;
        } else if (photo.pixels.width > 0 && photo.pixels.height > 0 && !originals.isEmpty()) {
            candidates = index.byShape(double(photo.pixels.width) / double(photo.pixels.height));
        }
        if (candidates.empty()) {
            result.unmatched.append(photo.id);
            continue;
        }

        // An empty function counts like a missing hash and makes the photo pending.
        const std::optional<UnsplashHash> hash = thumbHash ? thumbHash(photo) : std::nullopt;
        if (!hash) {
            result.pending.append(photo.id);
            continue;
        }

        near.clear();
        for (const SizeGroup* group : candidates)
            collectNear(*group, hash->bits, near);
        if (near.empty()) {
            result.unmatched.append(photo.id);
            continue;
        }
        // By distance; equal distances in the originals' order.
        std::sort(near.begin(), near.end());
        // The group is measured from the best distance. With distances 4, 6 and 7 the limit is 7,
        // so 4 and 6 compete and 7 is out.
        const int limit = near.front().distance + groupSpread;
        const auto groupEnd =
            std::find_if(near.begin(), near.end(), [&](const Near& n) { return n.distance >= limit; });

        std::optional<int> chosen;
        // A lone best candidate is taken without looking at any camera model.
        if (groupEnd - near.begin() == 1) {
            chosen = near.front().original;
        } else {
            const std::optional<QString> model =
                photo.exif && photo.exif->model ? std::optional(unicode::lowercase(*photo.exif->model)) : std::nullopt;
            // An empty model has to be caught here because every string contains the empty one, so
            // it would fit each original with a recorded camera.
            if (!model || model->isEmpty()) {
                result.needsExif.append(photo.id);
                continue;
            }
            int fitting = 0;
            for (auto it = near.begin(); it != groupEnd; ++it) {
                const std::optional<QString>& camera = originals[it->original].cameraModel;
                // The original's text may be longer than the photo's: "maker abc 5" fits a photo
                // model "ABC 5", but not the other way round.
                if (camera && unicode::lowercase(*camera).contains(*model)) {
                    ++fitting;
                    chosen = it->original;
                }
            }
            // With several fits, chosen holds the last of them, so it must be cleared. Such a
            // photo ends as unmatched, not in needsExif, since its model is already known.
            if (fitting != 1)
                chosen.reset();
        }
        if (!chosen) {
            result.unmatched.append(photo.id);
            continue;
        }
        // The confidence reflects only how the candidates were found, not the hash distance.
        // Originals are not used up, so two photos can be paired with the same one.
        result.matches.append(
            UnsplashMatch{originals[*chosen].path, photo.id, photo.views, photo.downloads, photo.uploadedAt,
                          bySize ? UnsplashMatch::Confidence::sure : UnsplashMatch::Confidence::likely});
    }
    return result;
}

QList<UnsplashMatch> match(const QList<UnsplashPhoto>& photos, const QList<Original>& originals,
                           const ThumbHash& thumbHash)
{
    return run(photos, originals, thumbHash).matches;
}

} // namespace kelvast::unsplash::UnsplashMatcher
