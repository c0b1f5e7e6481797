#include "workflow/RatingRevision.h"

#include <QSet>

namespace kelvast {

RatingRevision::RatingRevision(const QStringList& keys, const QHash<QString, qint64>& current)
{
    QSet<QString> seen;
    seen.reserve(keys.size());
    paths.reserve(keys.size());
    for (const QString& key : keys) {
        if (seen.contains(key))
            continue;
        seen.insert(key);
        paths.append(key);
        const auto found = current.constFind(key);
        if (found != current.constEnd())
            values.insert(key, *found);
    }
}

RatingRevision RatingRevision::apply(QHash<QString, qint64>& own) const
{
    RatingRevision inverse(paths, own);
    for (const QString& path : paths) {
        const auto found = values.constFind(path);
        if (found != values.constEnd())
            own.insert(path, *found);
        else
            own.remove(path);
    }
    return inverse;
}

} // namespace kelvast
