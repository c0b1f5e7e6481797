#pragma once

// Junk that the organize survey finds on a place: disk space that can be
// freed without losing a recording.

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace kelvast {
struct OrganizePlace;
namespace OrganizeDuplicates {
struct Group;
}
} // namespace kelvast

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
inline size_t qHash(Kind kind, size_t seed = 0) noexcept
{
    return ::qHash(int(kind), seed);
}

/// The German heading of a kind ("DaVinci-Cache und Proxys").
QString title(Kind kind);
/// Why this is junk.
QString explanation(Kind kind);
/// What the user does by hand.
QString howTo(Kind kind);
/// Whether a program rebuilds it by itself.
bool isRegenerable(Kind kind);

/// The name rule: the kind of junk a file or folder is from its name (its
/// last path component) alone; only the first seven kinds come out of it.
/// Pure; safe on any thread.
std::optional<Kind> classify(QStringView name, bool isDirectory);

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

/// One line of a category.
struct Entry {
    /// The root of the place.
    QString place;
    QString placeName;
    /// Relative to the place root.
    QString path;
    /// The space the line stands for.
    qint64 bytes = 0;
    /// How many files or folders it stands for.
    int count = 0;

    /// `place`, "|", `path`.
    QString id() const { return place + QLatin1Char('|') + path; }

    bool operator==(const Entry&) const = default;
};

size_t qHash(const Entry& entry, size_t seed = 0);

/// The junk of one kind over all places.
struct Category {
    Kind kind = Kind::resolveCache;
    QList<Entry> entries;

    /// The kind's raw value.
    QString id() const { return toString(kind); }
    qint64 bytes() const;
    int count() const;

    bool operator==(const Category&) const = default;
};

size_t qHash(const Category& category, size_t seed = 0);

/// The junk of all places and the duplicate groups folded into one category
/// per kind that has entries. On each place the two newest Lightroom backups
/// are kept out; camera proxies, partial downloads and installers are
/// gathered by parent folder. Entries by bytes (largest first), then path;
/// categories by bytes, then count (largest first), then raw value.
QList<Category> categories(const QList<OrganizePlace>& places, const QList<OrganizeDuplicates::Group>& duplicates);

} // namespace kelvast::OrganizeJunk
