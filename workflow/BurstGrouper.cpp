#include "workflow/BurstGrouper.h"

#include "core/Unicode.h"
#include "workflow/ChronologicalOrder.h"

#include <vector>

namespace kelvast::BurstGrouper {

namespace detail_burstgrouper {

bool sameDevice(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || unicode::canonicallyEqual(*a, *b);
}

} // namespace detail_burstgrouper

QList<QStringList> group(const QList<Shot>& shots, double maxGap)
{
    using Dated = ChronologicalOrder::Entry;
    std::vector<Dated> dated;
    dated.reserve(size_t(shots.size()));
    for (qsizetype i = 0; i < shots.size(); ++i) {
        const auto& captured = shots[i].captured;
        if (captured && captured->isValid())
            dated.push_back({false, captured->toMSecsSinceEpoch(), i});
    }
    // Equal times by path; equal paths keep their input order.
    ChronologicalOrder::sort(dated, [&shots](qsizetype i) -> const QString& { return shots[i].path; });

    QList<QStringList> groups;
    const Dated* previous = nullptr;
    for (const Dated& current : dated) {
        const Shot& shot = shots[current.index];
        const bool joins = previous && detail_burstgrouper::sameDevice(shot.device, shots[previous->index].device)
            && (double(current.msecs) - double(previous->msecs)) / 1000.0 <= maxGap;
        if (joins)
            groups.last().append(shot.path);
        else
            groups.append(QStringList{shot.path});
        previous = &current;
    }
    for (const Shot& shot : shots) {
        if (!shot.captured || !shot.captured->isValid())
            groups.append(QStringList{shot.path});
    }
    return groups;
}

size_t qHash(const Shot& shot, size_t seed) noexcept
{
    return qHashMulti(seed, shot.path, shot.captured.has_value(), shot.captured.value_or(QDateTime()),
                      shot.device.has_value(), shot.device.value_or(QString()));
}

} // namespace kelvast::BurstGrouper
