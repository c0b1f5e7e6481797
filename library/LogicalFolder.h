#pragma once

// Manual folders: the user's hand-made collections. A folder holds
// references to library files (library-relative paths) in an order the user
// chooses, and may belong to one adventure; no file is moved. All folders form
// one document, "sammlungen-hand.json"; the older "ordner.json" has the same
// form and may hold nested folders, which are merged in once.

#include "core/Json.h"
#include "core/LibraryFile.h"
#include "core/RelativePath.h"
#include "library/OrganizeRelocation.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace kelvast {

/// Cleans a name typed by the user: white space and line breaks removed at
/// both ends; absent when nothing is left. Inner spaces stay.
std::optional<QString> cleanedName(const QString& name);

/// A folder reference resolved against the library's files.
struct ResolvedReference {
    std::variant<LibraryFile, RelativePath> value; ///< found file, or the missing path

    static ResolvedReference found(LibraryFile file) { return {std::move(file)}; }
    static ResolvedReference missing(RelativePath path) { return {std::move(path)}; }
    bool isFound() const { return value.index() == 0; }
    RelativePath path() const;
    std::optional<LibraryFile> file() const;
    bool operator==(const ResolvedReference&) const = default;
};

struct LogicalFolder {
    QUuid id;
    QString name;
    std::optional<QString> adventureID;
    std::optional<QUuid> parentID;
    QList<RelativePath> items;

    LogicalFolder() = default;
    /// The items pass through add(), so duplicates collapse to the first.
    LogicalFolder(QUuid id, QString name, std::optional<QString> adventureID, std::optional<QUuid> parentID,
                  const QList<RelativePath>& items);

    bool operator==(const LogicalFolder&) const = default;

    /// Appends the paths the folder does not hold yet; the number added.
    int add(const QList<RelativePath>& paths);
    /// Removes every item in the set; the number removed.
    int remove(const QSet<RelativePath>& paths);
    /// Moves the held items among `paths` (in folder order) before `target`,
    /// or to the end when the target is absent or itself moved.
    void move(const QList<RelativePath>& paths, const std::optional<RelativePath>& target);
    /// Replaces the items, duplicates collapsed.
    void restore(const QList<RelativePath>& paths);
    QList<ResolvedReference> resolve(const QList<LibraryFile>& files) const;
    QList<ResolvedReference> resolve(const QHash<RelativePath, LibraryFile>& files) const;

    Json toJson() const;
    /// Throws DecodingError when "id" (or a present "parentID") is no UUID.
    static LogicalFolder fromJson(const Json& value);
};

struct LogicalFolderList {
    static constexpr int currentSchema = 1;
    static QString defaultName() { return QStringLiteral("Neue Sammlung"); }
    static QString fileName() { return QStringLiteral("sammlungen-hand.json"); }
    static QString legacyFileName() { return QStringLiteral("ordner.json"); }

    qint64 schemaVersion = currentSchema;
    QList<LogicalFolder> folders;
    QSet<QUuid> importedFolders;

    LogicalFolderList() = default;
    explicit LogicalFolderList(QList<LogicalFolder> folders);

    bool operator==(const LogicalFolderList&) const = default;

    const LogicalFolder* folder(const QUuid& id) const;
    LogicalFolder create(const QString& name, const std::optional<QString>& adventureID);
    void rename(const QUuid& id, const QString& name);
    void setAdventure(const QUuid& id, const std::optional<QString>& adventureID);
    /// Removes every folder with the id (named after the user command "delete").
    void delete_(const QUuid& id);
    int add(const QList<RelativePath>& paths, const QUuid& id);
    int remove(const QSet<RelativePath>& paths, const QUuid& id);
    void move(const QList<RelativePath>& paths, const std::optional<RelativePath>& target, const QUuid& id);
    void restore(const QList<RelativePath>& paths, const QUuid& id);
    int usage(const RelativePath& path) const;
    QHash<RelativePath, int> usageCounts() const;
    /// The folders holding the path (the field `folders` takes the plain name).
    QList<LogicalFolder> foldersContaining(const RelativePath& path) const;
    /// Merges the folders of the older document once; the number added.
    int importLegacy(const LogicalFolderList& legacy);
    /// Carries every folder's items (repeats dropped, the first kept) and its
    /// adventure along after an organize run.
    void relocate(const OrganizeRelocation& relocation);

    Json toJson() const;
    static LogicalFolderList fromJson(const Json& value);

    /// Reads "sammlungen-hand.json" of the support folder and merges the
    /// legacy "ordner.json" into it. A document that does not read is set
    /// aside under a dated name and the list starts empty; `changed` tells
    /// whether the merge added anything that should be saved.
    static LogicalFolderList load(const QString& supportFolder, const QDateTime& now, bool* changed = nullptr);
    void save(const QString& supportFolder) const;

private:
    LogicalFolder* find(const QUuid& id);
};

} // namespace kelvast
