#pragma once

// The organize strategy: what the survey of the places suggests doing, step
// by step, with its score.

#include <QList>
#include <QString>
#include <QStringList>

namespace kelvast {

struct OrganizePlace;

struct OrganizeStrategy {
    /// The place everything is organized towards: among the drives (or,
    /// without a drive, the chosen folders; never this computer) the one
    /// holding the most bytes of photos, raw photos and videos; among equal
    /// totals the one whose name comes first in plain string order. Null
    /// when there is no candidate; else a pointer into `places`.
    static const OrganizePlace* primaryPlace(const QList<OrganizePlace>& places);

    /// Whether the folder `path` of the place `place` is a protected path or
    /// lies below one: the joined path and each protected path made absolute
    /// and cleaned ("." and ".." removed, links not resolved) and compared
    /// as whole components. Pure; reads nothing from disk.
    static bool isGuarded(const QString& place, const QString& path, const QStringList& protectedPaths);
};

} // namespace kelvast
