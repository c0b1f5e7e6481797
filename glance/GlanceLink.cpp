#include "glance/GlanceLink.h"

namespace kelvast::glanceLink {

QList<GlanceLink> allCases()
{
    return {GlanceLink::start,      GlanceLink::importing, GlanceLink::cloud,       GlanceLink::settings,
            GlanceLink::shotWishes, GlanceLink::release,   GlanceLink::assignments, GlanceLink::posts};
}

QString rawValue(GlanceLink link)
{
    switch (link) {
    case GlanceLink::start:
        return QStringLiteral("start");
    case GlanceLink::importing:
        return QStringLiteral("import");
    case GlanceLink::cloud:
        return QStringLiteral("cloud");
    case GlanceLink::settings:
        return QStringLiteral("einstellungen");
    case GlanceLink::shotWishes:
        return QStringLiteral("shotwuensche");
    case GlanceLink::release:
        return QStringLiteral("freigabe");
    case GlanceLink::assignments:
        return QStringLiteral("auftraege");
    case GlanceLink::posts:
        return QStringLiteral("posts");
    }
    return {};
}

std::optional<GlanceLink> fromRawValue(const QString& text)
{
    for (const GlanceLink link : allCases())
        if (rawValue(link) == text)
            return link;
    return std::nullopt;
}

QUrl url(GlanceLink link)
{
    const QUrl made(scheme + QStringLiteral("://") + rawValue(link), QUrl::StrictMode);
    return made.isValid() ? made : QUrl::fromLocalFile(QStringLiteral("/"));
}

std::optional<GlanceLink> parse(const QUrl& url)
{
    const QString linkScheme = url.scheme();
    if (linkScheme.isEmpty() || linkScheme.toLower() != scheme)
        return std::nullopt;
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return std::nullopt;
    return fromRawValue(host.toLower());
}

} // namespace kelvast::glanceLink
