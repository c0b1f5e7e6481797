#pragma once

// The organize strategy: what the survey of the places suggests doing, step
// by step, with its score.

#include <QString>
#include <QStringList>

namespace kelvast {

struct OrganizeStrategy {
    /// Whether the folder `path` of the place `place` is a protected path or
    /// lies below one: the joined path and each protected path made absolute
    /// and cleaned ("." and ".." removed, links not resolved) and compared
    /// as whole components. Pure; reads nothing from disk.
    static bool isGuarded(const QString& place, const QString& path, const QStringList& protectedPaths);
};

} // namespace kelvast
