#pragma once

// Bursts and series: shots that one device took in quick succession, grouped
// for the selection stage by capture time and device name only.

#include "workflow/ChronologicalOrder.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelvast::BurstGrouper {

struct Shot {
    /// The shot's file key; what ends up in the groups.
    QString path;
    /// Absent (or invalid) when the capture time is unknown.
    std::optional<QDateTime> captured;
    /// The camera or phone; absent when unknown.
    std::optional<QString> device;

    bool operator==(const Shot&) const = default;
};

/// Every shot in exactly one group, groups of one included. The dated
/// shots, by capture time (equal times by path, plain string order), join
/// the group of the shot before them when both come from the same device
/// (two unknown devices count as the same, an unknown and a known one do
/// not) and lie at most `maxGap` seconds after it; the gap is measured
/// between neighbours, so a chain of close shots stays one group however
/// long it lasts. Then each undated shot is a group of its own, in input
/// order. Groups are listed in the order of their first shot.
QList<QStringList> group(const QList<Shot>& shots, double maxGap);

namespace detail_burstgrouper {
bool sameDevice(const std::optional<QString>& a, const std::optional<QString>& b);
}

/// The groups of `group` as indices, one after another: group `g` is
/// `members[bounds[g]]` up to `members[bounds[g + 1]]`.
struct IndexGroups {
    std::vector<qsizetype> members;
    std::vector<qsizetype> bounds{0};
    qsizetype count() const { return qsizetype(bounds.size()) - 1; }
};

/// `group` over shots the caller holds in a form of its own: `shotOf(i)`
/// gives the i-th of `count` shots as anything with the `path`, `captured`
/// and `device` members of `Shot`. Nothing is copied.
template <typename ShotOf> IndexGroups groupIndices(qsizetype count, ShotOf&& shotOf, double maxGap)
{
    using Dated = ChronologicalOrder::Entry;
    std::vector<Dated> dated;
    dated.reserve(size_t(count));
    std::vector<char> undated(size_t(count), 0);
    for (qsizetype i = 0; i < count; ++i) {
        const auto& captured = shotOf(i).captured;
        if (captured && captured->isValid())
            dated.push_back({false, captured->toMSecsSinceEpoch(), i});
        else
            undated[size_t(i)] = 1;
    }
    // Equal times by path; equal paths keep their input order.
    ChronologicalOrder::sort(dated, [&shotOf](qsizetype i) -> const QString& { return shotOf(i).path; });

    IndexGroups groups;
    groups.members.reserve(size_t(count));
    groups.bounds.reserve(size_t(count) + 1);
    const Dated* previous = nullptr;
    for (const Dated& current : dated) {
        const bool joins = previous
            && detail_burstgrouper::sameDevice(shotOf(current.index).device, shotOf(previous->index).device)
            && (double(current.msecs) - double(previous->msecs)) / 1000.0 <= maxGap;
        if (previous && !joins)
            groups.bounds.push_back(qsizetype(groups.members.size()));
        groups.members.push_back(current.index);
        previous = &current;
    }
    if (previous)
        groups.bounds.push_back(qsizetype(groups.members.size()));
    for (qsizetype i = 0; i < count; ++i)
        if (undated[size_t(i)]) {
            groups.members.push_back(i);
            groups.bounds.push_back(qsizetype(groups.members.size()));
        }
    return groups;
}

size_t qHash(const Shot& shot, size_t seed = 0) noexcept;

} // namespace kelvast::BurstGrouper
