#include "library/OrganizeCleanup.h"

#include <QDir>

namespace kelvast::OrganizeCleanup {

QString relativePath(const QString& item, const QString& root)
{
    const QString itemPath = QDir::cleanPath(QDir(item).absolutePath());
    QString rootPath = QDir::cleanPath(QDir(root).absolutePath());
    if (!rootPath.endsWith(QLatin1Char('/')))
        rootPath += QLatin1Char('/');
    if (itemPath.startsWith(rootPath))
        return itemPath.sliced(rootPath.size());
    return itemPath.startsWith(QLatin1Char('/')) ? itemPath.sliced(1) : itemPath;
}

QSet<QString> stemVariants(const QString& stem)
{
    const QString lower = stem.toLower();
    QSet<QString> variants{lower};
    if (lower.startsWith(QLatin1String("lrv_"))) {
        const QString rest = lower.sliced(4);
        QString replaced = rest;
        replaced.replace(QLatin1String("_01_"), QLatin1String("_00_"));
        variants.insert(QStringLiteral("vid_") + replaced);
        variants.insert(QStringLiteral("vid_") + rest);
    }
    if (lower.startsWith(QLatin1String("gl"))) {
        const QString rest = lower.sliced(2);
        variants.insert(QStringLiteral("gx") + rest);
        variants.insert(QStringLiteral("gh") + rest);
    }
    return variants;
}

} // namespace kelvast::OrganizeCleanup
