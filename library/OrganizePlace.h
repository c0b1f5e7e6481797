#pragma once

// One area that the organize survey looks at: the user's home folders, a
// connected drive, or a folder the user chose, with what the survey found
// there. A plain value; never written to disk.

#include "library/OrganizeFolder.h"
#include "library/OrganizeJunk.h"
#include "library/OrganizeKind.h"

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

namespace kelvast {

struct OrganizePlace {
    enum class Kind {
        /// The user's own home folders.
        mac,
        /// A mounted volume.
        drive,
        /// A folder that the user added.
        folder,
    };

    /// A file lying directly in the root folder.
    struct Loose {
        /// Relative to the place root.
        QString path;
        qint64 bytes = 0;
        bool operator==(const Loose&) const = default;
    };

    /// A home folder that the survey knows, with the name the German desktop
    /// shows for it.
    struct MacFolder {
        QString folder;
        QString title;
        bool operator==(const MacFolder&) const = default;
    };

    /// Absolute path of the scanned folder or volume (the home folder for the
    /// `mac` place); the place's identity.
    QString root;
    /// The name under which the place is shown.
    QString name;
    Kind kind = Kind::folder;
    QList<OrganizeFolder> folders;
    /// Item paths relative to `root`.
    QList<OrganizeJunk::Item> junk;
    /// Paths, relative to `root`, of folders that hold no file.
    QStringList emptyFolders;
    QList<Loose> looseFiles;
    /// Names of the DaVinci Resolve projects in a Resolve disk database here.
    QStringList resolveProjects;
    /// Names, without extension, of the DaVinci Resolve project files here.
    QStringList projectFiles;
    /// Total size of the volume; absent when it does not say.
    std::optional<qint64> capacity;
    /// Free space on the volume; absent when it does not say.
    std::optional<qint64> available;

    OrganizePlace() = default;
    OrganizePlace(QString root, QString name, Kind kind);

    const QString& id() const { return root; }

    /// Pictures, Movies, Desktop, Downloads, Documents with their German
    /// names, in the order the survey walks them.
    static const QList<MacFolder>& macFolders();
    /// The German name of a home folder (compared exactly); any other text,
    /// a whole path included, unchanged.
    static QString macName(const QString& folder);

    /// How a path inside this place is shown: on the `mac` place its first
    /// component in its German name, elsewhere unchanged.
    QString display(const QString& path) const;

    qint64 totalBytes() const;
    /// Bytes summed over every folder and every kind given (a kind given
    /// twice counts twice).
    qint64 bytes(std::initializer_list<OrganizeKind> kinds) const;
    /// File counts summed the same way.
    int count(std::initializer_list<OrganizeKind> kinds) const;
    /// The lower-cased names of the top-level folders that the folders lie in.
    QSet<QString> topLevel() const;

    bool operator==(const OrganizePlace&) const = default;
};

/// The raw value: "mac", "drive", "folder".
QString toString(OrganizePlace::Kind kind);
inline size_t qHash(OrganizePlace::Kind kind, size_t seed = 0) noexcept
{
    return ::qHash(int(kind), seed);
}
size_t qHash(const OrganizePlace::Loose& loose, size_t seed = 0);
size_t qHash(const OrganizePlace& place, size_t seed = 0);

namespace organizeplace {
/// Exactly the raw values; absent for any other text.
std::optional<OrganizePlace::Kind> kindFromString(const QString& rawValue);
} // namespace organizeplace

} // namespace kelvast
