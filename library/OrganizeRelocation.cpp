#include "library/OrganizeRelocation.h"

#include "core/Unicode.h"
#include "library/OrganizeLibrary.h"

#include <QSet>
#include <QStringList>

namespace kelvast {

QString OrganizeRelocation::path(const QString& path) const
{
    if (moves.isEmpty())
        return path;
    QString current = unicode::nfc(path);
    bool moved = false;
    for (const Move& move : moves) {
        const QString from = unicode::nfc(move.from);
        if (current == from) {
            current = move.to;
            moved = true;
        } else if (current.size() > from.size() && current.startsWith(from)
                   && current.at(from.size()) == QLatin1Char('/')) {
            current = move.to + current.mid(from.size());
            moved = true;
        }
        if (moved)
            current = unicode::nfc(current);
    }
    return moved ? current : path;
}

RelativePath OrganizeRelocation::path(const RelativePath& path) const
{
    const QString carried = this->path(path.string());
    if (carried == path.string())
        return path;
    return RelativePath::make(carried).value_or(path);
}

QList<RelativePath> OrganizeRelocation::paths(const QList<RelativePath>& paths) const
{
    QList<RelativePath> result;
    QSet<RelativePath> seen;
    for (const RelativePath& item : paths) {
        const RelativePath carried = path(item);
        if (seen.contains(carried))
            continue;
        seen.insert(carried);
        result.append(carried);
    }
    return result;
}

QString OrganizeRelocation::trip(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    if (parts.size() > 1 && OrganizeLibrary::isYearFolder(parts.first()))
        return parts.at(0) + QLatin1Char('/') + parts.at(1);
    return parts.first();
}

std::optional<QString> OrganizeRelocation::adventure(const std::optional<QString>& adventure,
                                                     const QList<RelativePath>& items) const
{
    if (!adventure)
        return std::nullopt;
    const QString carried = path(*adventure);
    if (carried != *adventure)
        return trip(carried);
    const QString inside = unicode::nfc(*adventure) + QLatin1Char('/');
    QSet<QString> trips;
    for (const RelativePath& item : items) {
        const QString moved = path(item.string());
        if (moved == item.string() && !unicode::nfc(item.string()).startsWith(inside))
            continue;
        trips.insert(trip(moved));
    }
    if (trips.size() == 1)
        return *trips.constBegin();
    return adventure;
}

} // namespace kelvast
