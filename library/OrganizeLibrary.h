#pragma once

// The library folder as the organize survey sees it: for each folder of the
// top four levels how many files, photos, videos, editing-material files and
// project markers lie in it or below, what a folder is from those counts and
// its name (an adventure, an editing project or material), and the name
// tests of library folders (untouchable, container and year folders); the
// plan that brings the library into its year-and-adventure order, the
// cleaned form of a folder name, and which of several copies of a file
// stays. Pure values and functions; safe on any thread.

#include "library/OrganizeCleanup.h"
#include "library/OrganizeKind.h"

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace kelvast::OrganizeLibrary {

/// One folder of the library with what lies in it and below.
struct Folder {
    /// Relative to the library root, "/" between components.
    QString path;
    int files = 0;
    qint64 bytes = 0;
    /// Photos and raw photos.
    int photos = 0;
    int raws = 0;
    int videos = 0;
    /// Files that count as editing material (LUTs, music, fonts, …).
    int material = 0;
    /// Project files directly in this folder plus marker subfolders directly in it.
    int markers = 0;

    Folder() = default;
    explicit Folder(QString path) : path(std::move(path)) {}

    /// The last non-empty component of `path`; empty when there is none.
    QString name() const;

    bool operator==(const Folder&) const = default;
};

size_t qHash(const Folder& folder, size_t seed = 0);

/// The folders of the library's top four levels, by path.
struct Inventory {
    QHash<QString, Folder> folders;

    /// Counts one file (or a folder bundle counted as one file) at a path
    /// relative to the library root, in each of its ancestors down to the
    /// fourth level. A file at the library top counts nowhere.
    void add(const QString& file, qint64 bytes, std::optional<OrganizeKind> kind);
    /// Records one folder of the top four levels; a marker folder
    /// ("Resolve Projects", …) adds a marker to its parent.
    void add(const QString& directory);

    bool operator==(const Inventory&) const = default;
};

size_t qHash(const Inventory& inventory, size_t seed = 0);

enum class Role {
    /// A trip or shoot; belongs in the library under its year.
    adventure,
    /// An editing project; belongs in the projects area.
    project,
    /// LUTs, music, effects, fonts; belong in the projects' material area.
    material,
};

/// The raw value: "adventure", "project", "material".
QString toString(Role role);
inline size_t qHash(Role role, size_t seed = 0) noexcept
{
    return ::qHash(int(role), seed);
}

/// The word lists, lower case.
const QSet<QString>& containerNames();
const QSet<QString>& projectNames();
const QSet<QString>& materialNames();
const QSet<QString>& footageNames();
const QSet<QString>& markerFolders();
const QSet<QString>& projectExtensions();
const QSet<QString>& materialExtensions();

/// What a folder of the inventory is.
Role role(const Folder& folder, const Inventory& inventory);

/// Folders the library plan leaves alone: hidden names, "_gsdata_", names
/// beginning with "$" and "System Volume Information".
bool isUntouchable(const QString& name);

/// Collecting folders ("Import", "Unsortiert", …) whose content belongs one
/// level up: compared trimmed of spaces, lower-cased, leading "_" removed.
bool isContainer(const QString& name);

/// A year folder of the library: exactly four ASCII characters that read as a
/// whole number from 1900 to 2100. Year folders hold adventures; they are
/// never adventures themselves.
bool isYearFolder(QStringView name);

/// The year of a year folder.
std::optional<int> yearOfFolder(QStringView name);

/// The inventory's direct subfolders of `path` in Finder order of their
/// paths; paths equal in that order by plain string order.
QList<Folder> children(const QString& path, const Inventory& inventory);

/// The inventory's year folders at the library top, by plain string order.
QList<Folder> yearFolders(const Inventory& inventory);

/// The cleaned form of a folder name: white space and line breaks trimmed,
/// composed (NFC), the first character upper-cased with the full mapping
/// ("ß" becomes "SS"), the rest unchanged. A name that is nothing but
/// white space comes back unchanged.
QString clean(const QString& name);

/// The moves that bring the library into its order. In every year folder
/// at the library top, one folder per adventure under its cleaned name:
/// folders whose cleaned names differ only in case become one, and
/// adventures in collecting folders ("Import", …) are lifted to the year.
/// Editing projects go to "Projekte/<year>/<name>", editing material to
/// "Projekte/Material/<name>" at the drive root. Every move merges into
/// what is at its target (`merges`, `sameToTrash`). `library` is the
/// library folder relative to `drive`, the place of every move; the
/// inventory's paths are relative to the library. Nothing deeper than the
/// folders of a year (and of its collecting folders) moves by itself.
QList<OrganizeCleanup::Action> plan(const Inventory& inventory, const QString& library, const QString& drive);

/// Why one copy of a file is preferred to another; smaller is better,
/// compared part by part.
struct KeeperKey {
    /// 0 inside the library, 1 outside.
    int place = 1;
    /// 0 in a folder named for the file's kind ("Fotos", "Videos", …), 1 in
    /// a neutral folder, 2 in a folder named for the other kind.
    int fit = 1;
    /// Number of path components.
    qsizetype depth = 0;
    /// Length of the path in characters (grapheme clusters).
    qsizetype length = 0;
    /// The path as given, compared in plain string order.
    QString path;

    bool operator==(const KeeperKey&) const = default;
};

bool operator<(const KeeperKey& a, const KeeperKey& b);

/// The key of one copy's path; `library` is the library folder in the same
/// form as the path (both absolute or both relative to one root), or absent.
KeeperKey keeperKey(const QString& path, const std::optional<QString>& library);

/// The copy that stays of several copies of one file: the one with the
/// smallest key, the earlier one on equal keys; absent for no copies.
std::optional<QString> keeper(const QStringList& paths, const std::optional<QString>& library);

} // namespace kelvast::OrganizeLibrary
