#pragma once

// The launcher-entry signal of the desktop's docks and task bars
// (`com.canonical.Unity.LauncherEntry.Update(app_uri, properties)` on the
// session bus): a count on the application's launcher icon and a progress
// bar over it. Docks that follow the signal (Dash to Dock, Plank, KDE's task
// manager, …) match it to the launcher by its desktop id. The signal is a
// broadcast: with no dock listening, or no session bus at all, nothing
// happens and nothing fails.

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QDBusConnection;

namespace kelvast::platform {

class LauncherEntry {
public:
    /// The interface and signal name.
    static inline const QString interfaceName = QStringLiteral("com.canonical.Unity.LauncherEntry");
    static inline const QString signalName = QStringLiteral("Update");
    /// The object path the signal is sent from.
    static inline const QString objectPath = QStringLiteral("/com/canonical/unity/launcherentry/quorvel");

    /// "application://<id>.desktop" for a desktop id with or without ".desktop".
    static QString applicationUri(const QString& desktopId);

    /// On the session bus, for the application's desktop file name.
    LauncherEntry();
    /// On a given bus (tests use a bus of their own), for the given `app_uri`.
    LauncherEntry(const QDBusConnection& bus, const QString& appUri);
    ~LauncherEntry();
    LauncherEntry(const LauncherEntry&) = delete;
    LauncherEntry& operator=(const LauncherEntry&) = delete;

    QString appUri() const { return m_appUri; }

    /// The count on the icon: "count" and "count-visible"; absent hides it.
    void setCount(std::optional<qint64> count);
    /// The progress bar: "progress" (held to 0 … 1) and "progress-visible";
    /// absent hides it.
    void setProgress(std::optional<double> fraction);

    /// How many signals were sent (or would have been, without a bus).
    int sent() const { return m_sent; }

    /// The properties of a count and of a progress, as the signal carries them.
    static QVariantMap countProperties(std::optional<qint64> count);
    static QVariantMap progressProperties(std::optional<double> fraction);

private:
    void send(const QVariantMap& properties);

    std::unique_ptr<QDBusConnection> m_bus;
    QString m_appUri;
    int m_sent = 0;
};

} // namespace kelvast::platform
