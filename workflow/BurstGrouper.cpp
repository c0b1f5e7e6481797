/*
 * Turns the index groups of `groupIndices` into lists of file paths, and supplies the device
 * comparison that decides there, together with the time gap, whether a shot joins its predecessor.
 */
#include "workflow/BurstGrouper.h"

#include "core/Unicode.h"

namespace kelvast::BurstGrouper {

namespace detail_burstgrouper {

// Canonical comparison treats a composed and a decomposed "é" in a device name as equal.
bool sameDevice(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || unicode::canonicallyEqual(*a, *b);
}

} // namespace detail_burstgrouper

QList<QStringList> group(const QList<Shot>& shots, double maxGap)
{
    const IndexGroups indices = groupIndices(
        shots.size(), [&shots](qsizetype i) -> const Shot& { return shots[i]; }, maxGap);
    QList<QStringList> groups;
    groups.reserve(indices.count());
    for (qsizetype g = 0; g < indices.count(); ++g) {
        QStringList paths;
        paths.reserve(indices.bounds[size_t(g) + 1] - indices.bounds[size_t(g)]);
        // With bounds 0, 2, 3 the first group is members 0 and 1, the second member 2.
        for (qsizetype k = indices.bounds[size_t(g)]; k < indices.bounds[size_t(g) + 1]; ++k)
            paths.append(shots[indices.members[size_t(k)]].path);
        groups.append(std::move(paths));
    }
    return groups;
}

size_t qHash(const Shot& shot, size_t seed) noexcept
{
    // The presence flags keep an absent device apart from an empty name.
    return qHashMulti(seed, shot.path, shot.captured.has_value(), shot.captured.value_or(QDateTime()),
                      shot.device.has_value(), shot.device.value_or(QString()));
}

} // namespace kelvast::BurstGrouper
