#pragma once

// Where everything of a team project lies inside its folder on the shared
// drive, how a typed title becomes a safe folder name, and where the local
// copy of a team post's material lies in the library.

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace kelvast::team {

class ProjectLayout {
public:
    static const QString rawFolderName; ///< "01 Roh"
    static const QString editedFolderName; ///< "02 Bearbeitet"
    static const QString publishedFolderName; ///< "03 Veröffentlicht"
    static const QString metadataFolderName; ///< ".kelvast"

    /// Stores the root in normal form: empty parts between "/" dropped.
    explicit ProjectLayout(const QString& root = {});

    const QString& root() const { return m_root; }

    QString metadataFolder() const;
    QString projectFile() const;
    QString postsFolder() const;
    QString postFile(const QUuid& postId) const;
    QString rawFolder(const QString& folderName) const;
    QString editedFolder(const QString& folderName) const;
    QString publishedFolder(const QString& folderName) const;
    QString absolute(const QString& pathInProject) const;

    /// The assignment files of the project: the metadata folder + "/auftraege".
    QString assignmentsFolder() const;
    /// The shot-wish files: the metadata folder + "/shotwuensche".
    QString shotRequestsFolder() const;
    /// The brand files: the metadata folder + "/marken".
    QString brandsFolder() const;
    /// The draft files: the metadata folder + "/entwuerfe".
    QString draftsFolder() const;
    /// The edited-files folder of an assignment: `editedFolder` of its
    /// `folder` name.
    template <typename Assignment> QString assignmentEditedFolder(const Assignment& assignment) const
    {
        return editedFolder(assignment.folder);
    }

    /// The path inside the project of a drive path; unchanged when it does
    /// not lie below the root.
    QString relative(const QString& drivePath) const;

    /// A safe folder name for any text: `FolderName::safe`.
    static QString folderName(const QString& text);
    /// `folderName` made unique against the existing names, ignoring case:
    /// "Reel", "Reel (2)", "Reel (3)", …
    static QString uniqueFolderName(const QString& text, const QStringList& existing);
    /// The local folder (ending in "/") into which a team post's material is
    /// fetched; absent when the adventure id is no normal library path or the
    /// folder would not lie inside the library.
    static std::optional<QString> localWorkFolder(const QString& libraryPath, const std::optional<QString>& adventureId,
                                                  const QString& projectName, const QString& postFolder);

    bool operator==(const ProjectLayout& other) const = default;

private:
    QString join(const QStringList& parts) const;

    QString m_root;
};

} // namespace kelvast::team
