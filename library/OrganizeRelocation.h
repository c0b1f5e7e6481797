#pragma once

// Where paths inside the library went during one cleanup: the moves of
// single items (a moved file, or a removed duplicate that lives on as its
// kept twin) and of whole folders, all relative to the library. Every stored
// library path is carried along with it after an organize run.
//
// Paths are compared as whole Unicode texts: case counts, canonically
// equivalent forms are equal, and a move of "2026/Alp" never touches
// "2026/Alpen".

#include "core/RelativePath.h"

#include <QList>
#include <QString>

#include <optional>

namespace kelvast {

struct OrganizeRelocation {
    struct Move {
        QString from;
        QString to;
        bool operator==(const Move&) const = default;
    };

    /// Item moves in the order the cleanup made them; the only list that
    /// carries paths.
    QList<Move> moves;
    /// Folder moves, one per move action of the cleanup.
    QList<Move> folders;

    bool operator==(const OrganizeRelocation&) const = default;

    /// The path after every item move, in order (a later move may move the
    /// result of an earlier one again); the path itself when none touches it.
    QString path(const QString& path) const;
    /// The same for a path value; the path unchanged when the carried text
    /// does not normalise.
    RelativePath path(const RelativePath& path) const;
    /// Every path carried, the first of several that land on one path kept.
    QList<RelativePath> paths(const QList<RelativePath>& paths) const;
    /// The adventure folder holding a path: "<year>/<name>" below a year
    /// folder, otherwise the first component; empty for an empty path.
    static QString trip(const QString& path);
    /// The adventure a record with these items belongs to afterwards: the
    /// trip of its moved adventure folder, else the one trip that all items
    /// that moved or lie inside it now lie in, else the adventure unchanged.
    std::optional<QString> adventure(const std::optional<QString>& adventure, const QList<RelativePath>& items) const;
};

} // namespace kelvast
