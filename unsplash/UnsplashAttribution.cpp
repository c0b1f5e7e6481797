#include "unsplash/UnsplashAttribution.h"

#include "KelvastCloud/PercentEncoding.h"
#include "unsplash/UnsplashConfig.h"

#include <QStringList>

namespace kelvast::unsplash::UnsplashAttribution {

QString utmSource()
{
    return QStringLiteral("morvane_kelvast");
}

QString utmMedium()
{
    return QStringLiteral("referral");
}

QUrl link(const QUrl& url)
{
    if (!url.isValid())
        return url;
    // The query is rebuilt from its encoded pieces, so a kept item keeps
    // exactly the text it had ("%2B" stays "%2B", "+" stays "+").
    QStringList kept;
    if (url.hasQuery()) {
        for (const QString& item : url.query(QUrl::FullyEncoded).split(u'&', Qt::SkipEmptyParts)) {
            const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(item.section(u'=', 0, 0).toUtf8()));
            if (!name.startsWith(QLatin1String("utm_")))
                kept.append(item);
        }
    }
    kept.append(QStringLiteral("utm_source=") + percentEncoded(utmSource()));
    kept.append(QStringLiteral("utm_medium=") + percentEncoded(utmMedium()));
    QUrl result = url;
    result.setQuery(kept.join(u'&'), QUrl::StrictMode);
    return result.isValid() ? result : url;
}

QUrl profile(const QString& username)
{
    return profile(username, UnsplashConfig::builtInWebBase());
}

QUrl profile(const QString& username, const QString& webBase)
{
    QUrl page(UnsplashConfig::webAddress(webBase, QStringLiteral("/@") + username), QUrl::TolerantMode);
    if (!page.isValid())
        page = QUrl(webBase, QUrl::TolerantMode);
    return link(page);
}

QString text(const QString& photographer)
{
    return QStringLiteral("Foto von ") + photographer + QStringLiteral(" auf Unsplash");
}

} // namespace kelvast::unsplash::UnsplashAttribution
