#include "team/ProjectLayout.h"

#include "core/FolderName.h"
#include "core/Json.h"
#include "core/RelativePath.h"
#include "core/Unicode.h"

#include <QSet>

namespace kelvast::team {

const QString ProjectLayout::rawFolderName = QStringLiteral("01 Roh");
const QString ProjectLayout::editedFolderName = QStringLiteral("02 Bearbeitet");
const QString ProjectLayout::publishedFolderName = QStringLiteral("03 Veröffentlicht");
const QString ProjectLayout::metadataFolderName = QStringLiteral(".kelvast");

namespace detail_project_layout {

const QString projectFileName = QStringLiteral("project.json");
const QString postsFolderName = QStringLiteral("posts");

} // namespace detail_project_layout

ProjectLayout::ProjectLayout(const QString& root)
    : m_root(root.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/')))
{}

QString ProjectLayout::join(const QStringList& parts) const
{
    QStringList all{m_root};
    all += parts;
    all.removeAll(QString());
    return all.join(QLatin1Char('/'));
}

QString ProjectLayout::metadataFolder() const
{
    return join({metadataFolderName});
}

QString ProjectLayout::assignmentsFolder() const
{
    return metadataFolder() + QStringLiteral("/auftraege");
}

QString ProjectLayout::shotRequestsFolder() const
{
    return metadataFolder() + QStringLiteral("/shotwuensche");
}

QString ProjectLayout::brandsFolder() const
{
    return metadataFolder() + QStringLiteral("/marken");
}

QString ProjectLayout::draftsFolder() const
{
    return metadataFolder() + QStringLiteral("/entwuerfe");
}

QString ProjectLayout::projectFile() const
{
    return join({metadataFolderName, detail_project_layout::projectFileName});
}

QString ProjectLayout::postsFolder() const
{
    return join({metadataFolderName, detail_project_layout::postsFolderName});
}

QString ProjectLayout::postFile(const QUuid& postId) const
{
    return join(
        {metadataFolderName, detail_project_layout::postsFolderName, json::uuidText(postId) + QStringLiteral(".json")});
}

QString ProjectLayout::rawFolder(const QString& folderName) const
{
    return join({rawFolderName, folderName});
}

QString ProjectLayout::editedFolder(const QString& folderName) const
{
    return join({editedFolderName, folderName});
}

QString ProjectLayout::publishedFolder(const QString& folderName) const
{
    return join({publishedFolderName, folderName});
}

QString ProjectLayout::absolute(const QString& pathInProject) const
{
    return join({pathInProject});
}

QString ProjectLayout::relative(const QString& drivePath) const
{
    const QString prefix = m_root.isEmpty() ? QString() : m_root + QLatin1Char('/');
    if (drivePath.startsWith(prefix, Qt::CaseSensitive))
        return drivePath.mid(prefix.size());
    return drivePath;
}

QString ProjectLayout::folderName(const QString& text)
{
    return FolderName::safe(text);
}

QString ProjectLayout::uniqueFolderName(const QString& text, const QStringList& existing)
{
    const QString base = folderName(text);
    QSet<QString> taken;
    for (const QString& name : existing)
        taken.insert(unicode::lowercase(name));
    if (!taken.contains(unicode::lowercase(base)))
        return base;
    for (qint64 n = 2;; ++n) {
        const QString candidate = base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        if (!taken.contains(unicode::lowercase(candidate)))
            return candidate;
    }
}

std::optional<QString> ProjectLayout::localWorkFolder(const QString& libraryPath,
                                                      const std::optional<QString>& adventureId,
                                                      const QString& projectName, const QString& postFolder)
{
    QString path;
    if (adventureId) {
        const auto normal = RelativePath::strict(*adventureId);
        if (!normal || normal->string() != *adventureId)
            return std::nullopt;
        path = *adventureId + QStringLiteral("/Team/") + folderName(postFolder);
    } else {
        path = QStringLiteral("Team/") + folderName(projectName) + QLatin1Char('/') + folderName(postFolder);
    }
    const auto relativePath = RelativePath::strict(path);
    if (!relativePath)
        return std::nullopt;
    return relativePath->url(libraryPath, RelativePath::DirectoryHint::isDirectory);
}

} // namespace kelvast::team
