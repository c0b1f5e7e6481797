#include "Quorvel/FolderAccess/OnlyThisFile.h"

#include "Quorvel/SupportFile/SupportFile.h"

#include <QFileSystemModel>

namespace quorvel {

OnlyThisFile::OnlyThisFile(const QString& path, QObject* parent)
    : QSortFilterProxyModel(parent), m_path(SupportFile::standardizedPath(path))
{}

bool OnlyThisFile::enables(const QString& filePath, bool isFolder) const
{
    return isFolder || SupportFile::standardizedPath(filePath) == m_path;
}

Qt::ItemFlags OnlyThisFile::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!index.isValid() || !files)
        return flags;
    const QModelIndex source = mapToSource(index);
    if (enables(files->filePath(source), files->isDir(source)))
        return flags;
    return flags & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

} // namespace quorvel
