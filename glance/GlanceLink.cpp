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

namespace detail_glancelink {

/// The host of a URL text as written (still percent-encoded): the authority
/// after "//" without user information and port. Empty when there is none.
QString hostAsWritten(const QString& text, qsizetype schemeEnd)
{
    const qsizetype start = schemeEnd + 1;
    if (text.mid(start, 2) != QLatin1String("//"))
        return {};
    qsizetype end = start + 2;
    while (end < text.size() && text.at(end) != QLatin1Char('/') && text.at(end) != QLatin1Char('?')
           && text.at(end) != QLatin1Char('#'))
        ++end;
    QString authority = text.mid(start + 2, end - start - 2);
    if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0)
        authority = authority.mid(at + 1);
    if (authority.startsWith(QLatin1Char('['))) // an IP v6 address is never a link's text
        return authority;
    if (const qsizetype colon = authority.indexOf(QLatin1Char(':')); colon >= 0)
        authority.truncate(colon);
    return authority;
}

} // namespace detail_glancelink

std::optional<GlanceLink> parse(const QString& url)
{
    // Only a text that forms a URL at all. (The QUrl's own host is of no use
    // here: it has decoded a percent-encoded host.)
    if (!QUrl(url).isValid())
        return std::nullopt;
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    const QString linkScheme = url.left(colon);
    if (linkScheme.toLower() != scheme)
        return std::nullopt;
    const QString host = detail_glancelink::hostAsWritten(url, colon);
    if (host.isEmpty())
        return std::nullopt;
    return fromRawValue(host.toLower());
}

} // namespace kelvast::glanceLink
