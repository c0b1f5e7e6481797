#pragma once

// Recordings that exist more often than needed: several copies on one
// place, or a copy in the home folders of something that also lies on a
// drive. Two passes around the survey's content fingerprints: candidates()
// narrows the field by name and size before any file is opened, groups()
// groups the fingerprinted candidates and decides which copies can go.
// Nothing here moves or deletes a file. Pure; safe on any thread.

#include "library/OrganizePlace.h"

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace kelvast::OrganizeDuplicates {

/// One copy.
struct File {
    /// Root of the place that holds the copy.
    QString place;
    /// Relative to that root.
    QString path;
    qint64 bytes = 0;
    /// Content fingerprint; absent until computed, and when it could not be read.
    std::optional<QString> fingerprint;

    /// The last non-empty component of `path`; the path itself when it has none.
    QString name() const;

    bool operator==(const File&) const = default;
};

size_t qHash(const File& file, size_t seed = 0);

enum class Verdict {
    /// At least one place holds the same content twice or more.
    samePlace,
    /// The home folders hold a copy of content that also lies on another place.
    macCopy,
    /// The copies lie on different places; backups, not junk.
    backup,
};

inline size_t qHash(Verdict verdict, size_t seed = 0) noexcept
{
    return ::qHash(int(verdict), seed);
}

struct Group {
    /// File name of the first copy, in its own letter case.
    QString name;
    /// Size of one copy.
    qint64 bytes = 0;
    /// All copies, by place, then path.
    QList<File> files;
    Verdict verdict = Verdict::backup;
    /// The copies that can go: same-place extras first, then home-folder extras.
    QList<File> extra;

    /// Lower-cased name, "|", size in decimal, "|", fingerprint of the first copy.
    QString id() const;
    /// `bytes` times the number of extra copies (held at the 64-bit limit).
    qint64 wasted() const;

    bool operator==(const Group&) const = default;
};

size_t qHash(const Group& group, size_t seed = 0);

/// Smaller files count only where a home-folder copy is involved.
inline constexpr qint64 minimumBytes = 1'000'000;

/// The kind of each place, by place root.
using PlaceKinds = QHash<QString, OrganizePlace::Kind>;

/// The buckets of files worth fingerprinting: same lower-cased name and
/// size, at least two files, and either at least `minimumBytes` or a copy
/// in the home folders paired with one on a place of another known kind.
/// Files of each bucket by place, then path; buckets by their key.
QList<QList<File>> candidates(const QList<File>& files, const PlaceKinds& kinds);

/// The duplicate groups of fingerprinted files: the candidate buckets split
/// by fingerprint, groups of at least two copies, ordered by waste (largest
/// first), then name, then id.
QList<Group> groups(const QList<File>& files, const PlaceKinds& kinds);

} // namespace kelvast::OrganizeDuplicates
