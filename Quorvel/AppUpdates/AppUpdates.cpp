/*
 * Looks for a newer release in an XML feed and reports the outcome by signal: an offer, up to
 * date, or a failed check. The constructor takes the feed address from the given info; without
 * one, checks and the daily timer stay off. A check runs from `checkForUpdates` through the
 * network reply to `finished`, which hands the body to `newestOffer`. The can-check flag is down
 * while a request is under way.
 */
#include "Quorvel/AppUpdates/AppUpdates.h"

#include "core/AppVersion.h"
#include "core/UpdateFeed.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QXmlStreamReader>

namespace quorvel {

namespace detail_appupdates {
const QString automaticKey = QStringLiteral("SUEnableAutomaticChecks");
const QString lastSeenVersionKey = QStringLiteral("lastSeenVersion");
// Has to stay below both keys: objects at namespace scope in one file are initialized top to
// bottom, and this one reads them.
const kelvast::platform::DefaultsKeys::Registration registration({automaticKey, lastSeenVersionKey});
// 86,400,000 ms, which fits the int a `QTimer` interval takes.
constexpr int dayMs = 24 * 60 * 60 * 1000;
} // namespace detail_appupdates

QString AppUpdates::automaticKey()
{
    return detail_appupdates::automaticKey;
}

std::optional<QString> AppUpdates::lastSeenVersion()
{
    return kelvast::platform::Defaults::standard().string(detail_appupdates::lastSeenVersionKey);
}

void AppUpdates::setLastSeenVersion(const QString& version)
{
    kelvast::platform::Defaults::standard().setString(detail_appupdates::lastSeenVersionKey, version);
}

AppUpdates::AppUpdates(const QVariantMap& info, const QString& currentVersion, QObject* parent)
    : QObject(parent), m_current(currentVersion)
{
    m_feed = kelvast::UpdateFeed::url(info.value(QString::fromLatin1(kelvast::UpdateFeed::infoKey)));
    if (!m_feed)
        return;
    m_network = new QNetworkAccessManager(this);
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_daily.setInterval(detail_appupdates::dayMs);
    connect(&m_daily, &QTimer::timeout, this, &AppUpdates::checkForUpdates);
    // The first automatic check comes a full day after the start, since the timer waits out its
    // interval first.
    if (automaticallyChecks())
        m_daily.start();
    setCanCheck(true);
}

bool AppUpdates::automaticallyChecks() const
{
    // A choice never stored counts as off.
    return m_feed && kelvast::platform::Defaults::standard().boolean(automaticKey()).value_or(false);
}

void AppUpdates::setAutomaticallyChecks(bool on)
{
    if (!m_feed)
        return;
    kelvast::platform::Defaults::standard().setBool(automaticKey(), on);
    if (on)
        m_daily.start();
    else
        m_daily.stop();
}

void AppUpdates::setCanCheck(bool can)
{
    if (can == m_canCheck)
        return;
    m_canCheck = can;
    emit canCheckChanged();
}

void AppUpdates::checkForUpdates()
{
    if (!m_feed || !m_canCheck)
        return;
    // Lowered before the request goes out, so a second call returns early and only one reply is in
    // flight.
    setCanCheck(false);
    QNetworkRequest request(*m_feed);
    request.setTransferTimeout(30000);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Aborting makes the reply finish with an error, so an oversized feed ends in
        // `checkFailed`.
        if (received > maximumFeedSize)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void AppUpdates::finished(QNetworkReply* reply)
{
    // Deferred because the reply is still emitting the signal that led here.
    reply->deleteLater();
    // Raised before the outcome is told, so a slot on those signals can start the next check at
    // once.
    setCanCheck(true);
    // The reply's address is the one after redirects, so the scheme is tested where the feed
    // really came from.
    if (reply->error() != QNetworkReply::NoError || reply->url().scheme() != QLatin1String("https")) {
        emit checkFailed(reply->errorString());
        return;
    }
    const QByteArray body = reply->read(maximumFeedSize);
    if (const auto offer = newestOffer(body, m_current))
        emit offerFound(*offer);
    else
        emit upToDate();
}

// Picks the highest version above `current` whatever the item order: with 1.2 installed and items
// 1.3, 1.5 and 1.4, the answer is 1.5. Malformed XML ends the loop, and items closed before that
// point still count.
std::optional<UpdateOffer> AppUpdates::newestOffer(const QByteArray& appcast, const QString& current)
{
    const auto currentVersion = kelvast::AppVersion::fromString(current);
    if (!currentVersion)
        return std::nullopt;
    std::optional<UpdateOffer> best;
    std::optional<kelvast::AppVersion> bestVersion;
    QXmlStreamReader xml(appcast);
    QString version;
    QString link;
    bool inItem = false;
    QString element;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            element = xml.qualifiedName().toString();
            if (element == QLatin1String("item")) {
                inItem = true;
                version.clear();
                link.clear();
            } else if (inItem && element == QLatin1String("enclosure")) {
                const auto attributes = xml.attributes();
                // Attributes only fill gaps, the short version first.
                if (version.isEmpty())
                    version = attributes.value(QStringLiteral("sparkle:shortVersionString")).toString();
                if (version.isEmpty())
                    version = attributes.value(QStringLiteral("sparkle:version")).toString();
                if (link.isEmpty())
                    link = attributes.value(QStringLiteral("url")).toString();
            }
        } else if (xml.isCharacters() && inItem) {
            const QString text = xml.text().toString().trimmed();
            if (text.isEmpty())
                continue;
            // The short version replaces whatever was found before; the other elements only fill
            // an empty value.
            if (element == QLatin1String("sparkle:shortVersionString"))
                version = text;
            else if (element == QLatin1String("sparkle:version") && version.isEmpty())
                version = text;
            else if (element == QLatin1String("link") && link.isEmpty())
                link = text;
        } else if (xml.isEndElement()) {
            // Judged at the closing tag, because version and link may come in any order within the
            // item.
            if (xml.qualifiedName() == QLatin1String("item")) {
                inItem = false;
                const auto parsed = kelvast::AppVersion::fromString(version);
                const QUrl url(link);
                // The strict comparison keeps the first of two items with equal versions.
                if (parsed && *parsed > *currentVersion && url.scheme() == QLatin1String("https")
                    && !url.host().isEmpty() && (!bestVersion || *parsed > *bestVersion)) {
                    bestVersion = parsed;
                    best = UpdateOffer{version, url};
                }
            }
            // Keeps text after a closed child from being taken for that child's value.
            element.clear();
        }
    }
    return best;
}

} // namespace quorvel
