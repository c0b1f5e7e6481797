#pragma once

// Bursts and series: shots that one device took in quick succession, grouped
// for the selection stage by capture time and device name only.

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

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

size_t qHash(const Shot& shot, size_t seed = 0) noexcept;

} // namespace kelvast::BurstGrouper
