#pragma once

// The update check. It only tells: it reads the feed (an appcast over
// HTTPS), and when a newer version is listed it offers the download page.
// It never downloads or installs anything itself. Without a usable feed
// address the whole update path stays off.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel {

struct UpdateOffer {
    QString version;
    QUrl download;
    bool operator==(const UpdateOffer&) const = default;
};

class AppUpdates : public QObject {
    Q_OBJECT
public:
    /// The user-defaults key of the automatic daily check.
    static QString automaticKey();
    /// "lastSeenVersion": the version that last showed its window; none
    /// when absent or of another type.
    static std::optional<QString> lastSeenVersion();
    static void setLastSeenVersion(const QString& version);
    static constexpr qsizetype maximumFeedSize = 1024 * 1024;

    /// `info` is the application's information list ("SUFeedURL").
    AppUpdates(const QVariantMap& info, const QString& currentVersion, QObject* parent = nullptr);

    bool hasFeed() const { return m_feed.has_value(); }
    bool canCheck() const { return m_canCheck; }
    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool on);

    /// Reads the feed now; `offerFound` or `upToDate` follow.
    void checkForUpdates();

    /// The newest entry of an appcast that is newer than `current`; only
    /// https download addresses count.
    static std::optional<UpdateOffer> newestOffer(const QByteArray& appcast, const QString& current);

signals:
    void canCheckChanged();
    void offerFound(const UpdateOffer& offer);
    void upToDate();
    void checkFailed(const QString& reason);

private:
    void setCanCheck(bool can);
    void finished(QNetworkReply* reply);

    std::optional<QUrl> m_feed;
    QString m_current;
    bool m_canCheck = false;
    QNetworkAccessManager* m_network = nullptr;
    QTimer m_daily;
};

} // namespace quorvel
