#include "files/FolderOverlap.h"

#include "core/Unicode.h"
#include "files/FolderGrant.h"

#include <QFileInfo>

namespace kelvast::FolderOverlap {

namespace detail_folderoverlap {

QString resolveLinks(const QString& standardized)
{
    // The existing part is resolved by the file system; a part that does not
    // exist (yet) is kept as written.
    QString existing = standardized;
    QString rest;
    for (int guard = 0; guard < 4096 && !existing.isEmpty(); ++guard) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty()) {
            if (rest.isEmpty())
                return canonical;
            return canonical == QLatin1String("/") ? QLatin1Char('/') + rest : canonical + QLatin1Char('/') + rest;
        }
        if (existing == QLatin1String("/"))
            break;
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            break;
        const QString name = existing.mid(slash + 1);
        rest = rest.isEmpty() ? name : name + QLatin1Char('/') + rest;
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
    return standardized;
}

} // namespace detail_folderoverlap

QStringList canonicalComponents(const QString& folder)
{
    const QString first = FolderGrant::normalForm(folder);
    const QString resolved = FolderGrant::normalForm(detail_folderoverlap::resolveLinks(first));
    QStringList components;
    if (resolved.startsWith(QLatin1Char('/')))
        components.push_back(QStringLiteral("/"));
    for (const QString& piece : resolved.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components.push_back(unicode::nfc(piece));
    return components;
}

bool overlaps(const QString& a, const QString& b)
{
    const QStringList first = canonicalComponents(a);
    const QStringList second = canonicalComponents(b);
    const QStringList& shorter = first.size() <= second.size() ? first : second;
    const QStringList& longer = first.size() <= second.size() ? second : first;
    for (qsizetype i = 0; i < shorter.size(); ++i) {
        if (shorter[i] != longer[i])
            return false;
    }
    return true;
}

std::optional<QString> firstConflict(const QString& folder, const QStringList& folders)
{
    for (const QString& other : folders) {
        if (overlaps(folder, other))
            return other;
    }
    return std::nullopt;
}

} // namespace kelvast::FolderOverlap
