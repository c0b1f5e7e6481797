#pragma once

// The tallies that the organize survey keeps for each folder it walks, and
// what they say: the folder's year, title and main content, and the folder
// that groups a file path.

#include "library/OrganizeKind.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <initializer_list>
#include <optional>

namespace kelvast {

struct OrganizeFolder {
    /// The dominant content of a folder.
    enum class Main { photos, video, davinci, lightroom, mixed, other, empty };

    /// Relative to the root of the surveyed place, "/" between components;
    /// "" is the root itself (files lying loose in the top level).
    QString path;
    /// Entries counted per kind.
    OrganizeKindTable<int> counts;
    /// Their summed sizes per kind.
    OrganizeKindTable<qint64> bytes;
    /// How many counted files carry a date in each calendar year (1991 on).
    QMap<int, int> years;
    /// The earliest file date counted (only dates whose year counts).
    std::optional<QDateTime> first;

    OrganizeFolder() = default;
    explicit OrganizeFolder(QString path);

    /// Counts one entry of `kind`. A date's year is taken in Berlin time;
    /// dates before 1991 (and invalid ones) count neither in `years` nor in
    /// `first`.
    void add(OrganizeKind kind, qint64 bytes, const std::optional<QDateTime>& date);

    /// The last non-empty path component; "" for the root.
    QString name() const;
    int totalFiles() const;
    qint64 totalBytes() const;
    /// The count summed over the listed kinds (a kind listed twice counts twice).
    int count(std::initializer_list<OrganizeKind> kinds) const;

    /// The year in the nearest path component that names one; else the year
    /// with the most files (the earlier one among equals); else absent.
    std::optional<int> year() const;
    /// "Lose Dateien" for the root; else the title of the name.
    QString title() const;
    Main main() const;

    /// The folder that a survey treats as one unit (a trip, a project) for a
    /// file path. The first `prefix` components are always kept; the last
    /// component is the file itself and never belongs to the result.
    static QString group(const QString& path, int prefix);

    bool operator==(const OrganizeFolder&) const = default;
};

inline size_t qHash(OrganizeFolder::Main main, size_t seed = 0) noexcept
{
    return ::qHash(int(main), seed);
}
size_t qHash(const OrganizeFolder& folder, size_t seed = 0);

} // namespace kelvast
