#include "platform/ComputerName.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QSysInfo>
#include <QVariant>

namespace kelvast::platform::ComputerName {

namespace detail_computername {

/// How long hostnamed may take to answer (it may first be started).
constexpr int hostnamedTimeoutMilliseconds = 250;

std::optional<QString> nonBlank(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

/// A shell-style value: quotes removed, backslash escapes inside double
/// quotes and outside quotes resolved.
QString unquoted(const QString& raw)
{
    QString value;
    QChar quote;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
                continue;
            }
            if (quote == u'"' && c == u'\\' && i + 1 < raw.size()) {
                value.append(raw.at(++i));
                continue;
            }
            value.append(c);
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (c == u'\\' && i + 1 < raw.size()) {
            value.append(raw.at(++i));
            continue;
        }
        value.append(c);
    }
    return value;
}

std::optional<QString> fromHostnamed()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.hostname1"), QStringLiteral("/org/freedesktop/hostname1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.hostname1") << QStringLiteral("PrettyHostname");
    const QDBusMessage reply = bus.call(call, QDBus::Block, hostnamedTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant answer = reply.arguments().constFirst();
    const QVariant value = answer.canConvert<QDBusVariant>() ? answer.value<QDBusVariant>().variant() : answer;
    return nonBlank(value.toString());
}

} // namespace detail_computername

std::optional<QString> prettyNameIn(const QString& machineInfoFile)
{
    QFile file(machineInfoFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file is a few lines; a larger one is not a machine-info file.
    const QByteArray bytes = file.read(65536);
    std::optional<QString> found;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0 || line.left(equals).trimmed() != QLatin1String("PRETTY_HOSTNAME"))
            continue;
        // The last assignment counts, as in a shell.
        found = detail_computername::nonBlank(detail_computername::unquoted(line.mid(equals + 1).trimmed()));
    }
    return found;
}

std::optional<QString> prettyName()
{
    if (std::optional<QString> answered = detail_computername::fromHostnamed())
        return answered;
    return prettyNameIn(QStringLiteral("/etc/machine-info"));
}

std::optional<QString> localizedName(const std::optional<QString>& prettyName, const QString& hostName)
{
    if (prettyName)
        if (std::optional<QString> pretty = detail_computername::nonBlank(*prettyName))
            return pretty;
    return detail_computername::nonBlank(hostName);
}

std::optional<QString> localizedName()
{
    return localizedName(prettyName(), QSysInfo::machineHostName());
}

} // namespace kelvast::platform::ComputerName
