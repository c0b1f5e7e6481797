#include "library/OrganizeJunk.h"

namespace kelvast::OrganizeJunk {

QString toString(Kind kind)
{
    switch (kind) {
    case Kind::resolveCache:
        return QStringLiteral("resolveCache");
    case Kind::lightroomPreviews:
        return QStringLiteral("lightroomPreviews");
    case Kind::lightroomBackups:
        return QStringLiteral("lightroomBackups");
    case Kind::editorCache:
        return QStringLiteral("editorCache");
    case Kind::cameraProxies:
        return QStringLiteral("cameraProxies");
    case Kind::partialDownloads:
        return QStringLiteral("partialDownloads");
    case Kind::installers:
        return QStringLiteral("installers");
    case Kind::duplicates:
        return QStringLiteral("duplicates");
    case Kind::macCopies:
        return QStringLiteral("macCopies");
    case Kind::emptyFolders:
        return QStringLiteral("emptyFolders");
    }
    return QStringLiteral("resolveCache");
}

const QList<Kind>& allKinds()
{
    static const QList<Kind> kinds{Kind::resolveCache,     Kind::lightroomPreviews, Kind::lightroomBackups,
                                   Kind::editorCache,      Kind::cameraProxies,     Kind::partialDownloads,
                                   Kind::installers,       Kind::duplicates,        Kind::macCopies,
                                   Kind::emptyFolders};
    return kinds;
}

std::optional<Kind> kindFromString(const QString& rawValue)
{
    for (const Kind kind : allKinds())
        if (toString(kind) == rawValue)
            return kind;
    return std::nullopt;
}

size_t qHash(const Item& item, size_t seed)
{
    return qHashMulti(seed, item.kind, item.path, item.bytes, bool(item.date),
                      item.date ? item.date->toMSecsSinceEpoch() : 0);
}

} // namespace kelvast::OrganizeJunk
