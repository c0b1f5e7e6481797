#include "KelvastCloud/RemoteInventory.h"

#include "core/Unicode.h"
#include "sync/CloudUploadPlanner.h"

namespace kelvast {

namespace detail_RemoteInventory {

/// The path's remaining components below the prefix, joined; absent when it
/// does not lie strictly below it.
std::optional<RelativePath> below(const RelativePath& path, const QStringList& prefix)
{
    const QStringList parts = path.string().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() <= prefix.size())
        return std::nullopt;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (unicode::lowercase(parts.at(i)) != prefix.at(i))
            return std::nullopt;
    return RelativePath::make(parts.mid(prefix.size()).join(QLatin1Char('/')));
}

} // namespace detail_RemoteInventory

RemoteInventory RemoteInventory::within(const QString& folder) const
{
    QStringList prefix = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString& part : prefix)
        part = unicode::lowercase(part);
    RemoteInventory result;
    result.inventory = kelvast::within(inventory, folder);
    // An identifier goes along only with the file it names.
    for (auto it = itemIDs.cbegin(); it != itemIDs.cend(); ++it)
        if (const auto path = detail_RemoteInventory::below(it.key(), prefix);
            path && result.inventory.contains(*path) && inventory.value(it.key()) == result.inventory.value(*path))
            result.itemIDs.insert(*path, it.value());
    for (const RelativePath& path : withoutHash)
        if (const auto inner = detail_RemoteInventory::below(path, prefix))
            result.withoutHash.append(*inner);
    return result;
}

} // namespace kelvast
