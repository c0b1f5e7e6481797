#pragma once

// Junk that the organize survey finds on a place: disk space that can be
// freed without losing a recording.

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace kelvast::OrganizeJunk {

enum class Kind {
    resolveCache,
    lightroomPreviews,
    lightroomBackups,
    editorCache,
    cameraProxies,
    partialDownloads,
    installers,
    duplicates,
    macCopies,
    emptyFolders,
};

/// The raw value: the case name ("resolveCache", …).
QString toString(Kind kind);
/// Exactly the raw values; absent for any other text.
std::optional<Kind> kindFromString(const QString& rawValue);
/// Every kind in declaration order.
const QList<Kind>& allKinds();
inline size_t qHash(Kind kind, size_t seed = 0) noexcept { return ::qHash(int(kind), seed); }

/// One finding on a place.
struct Item {
    Kind kind = Kind::resolveCache;
    /// Relative to the place root; for a folder the folder's path.
    QString path;
    /// For a folder the total of everything in it.
    qint64 bytes = 0;
    /// The earlier of the creation and modification date; absent when
    /// neither could be read.
    std::optional<QDateTime> date;

    bool operator==(const Item&) const = default;
};

size_t qHash(const Item& item, size_t seed = 0);

} // namespace kelvast::OrganizeJunk
