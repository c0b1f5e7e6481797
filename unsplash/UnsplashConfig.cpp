/*
 * Settles the access key and the base addresses used for Unsplash. Each base is looked up anew on
 * every call: a non-empty user-defaults text wins, else the build macro applies. Page addresses
 * are joined from a base and a path.
 */
#include "unsplash/UnsplashConfig.h"

#include "core/Unicode.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"

#include <QUrl>

#ifndef QUORVEL_UNSPLASH_API_BASE
// An override must be a quoted string literal, because QStringLiteral accepts nothing else.
#define QUORVEL_UNSPLASH_API_BASE "https://api.unsplash.com"
#endif
#ifndef QUORVEL_UNSPLASH_WEB_BASE
#define QUORVEL_UNSPLASH_WEB_BASE "https://unsplash.com"
#endif

namespace kelvast::unsplash::UnsplashConfig {

namespace detail_UnsplashConfig {

// These texts must stay equal to those of apiBaseKey() and webBaseKey(), which the lookups use.
const platform::DefaultsKeys::Registration registration({QStringLiteral("unsplashApiBase"),
                                                         QStringLiteral("unsplashWebBase")});

QString setting(const platform::Defaults& defaults, const QString& key, const QString& built)
{
    const std::optional<QString> stored = defaults.string(key);
    // Blanks are not trimmed, so a single space counts as set and replaces the built-in base.
    return stored && !stored->isEmpty() ? *stored : built;
}

} // namespace detail_UnsplashConfig

QString accessKey()
{
    return {};
}

QString effectiveAccessKey(const std::optional<QString>& stored)
{
    return stored ? unicode::trimmed(*stored) : QString();
}

QString applicationName()
{
    return QStringLiteral("Morvane Kelvast");
}

QString apiBaseKey()
{
    return QStringLiteral("unsplashApiBase");
}

QString webBaseKey()
{
    return QStringLiteral("unsplashWebBase");
}

QString builtInApiBase()
{
    return QStringLiteral(QUORVEL_UNSPLASH_API_BASE);
}

QString builtInWebBase()
{
    return QStringLiteral(QUORVEL_UNSPLASH_WEB_BASE);
}

QString apiBase(const platform::Defaults& defaults)
{
    return detail_UnsplashConfig::setting(defaults, apiBaseKey(), builtInApiBase());
}

QString webBase(const platform::Defaults& defaults)
{
    return detail_UnsplashConfig::setting(defaults, webBaseKey(), builtInWebBase());
}

QString webHost(const platform::Defaults& defaults)
{
    // The base needs a scheme: QUrl reads a bare "unsplash.com" as a path, leaving the host empty.
    return QUrl(webBase(defaults)).host();
}

QString webAddress(const QString& base, const QString& path)
{
    QString address = base;
    // Drops every trailing slash, so "base//" and "/photos" give "base/photos".
    while (address.endsWith(u'/'))
        address.chop(1);
    return address + path;
}

} // namespace kelvast::unsplash::UnsplashConfig
