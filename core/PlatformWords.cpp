#include "core/PlatformWords.h"

namespace kelvast::PlatformWords {

const QList<QPair<QString, QString>>& table()
{
    static const QList<QPair<QString, QString>> t = {
        {QStringLiteral("macOS"), QStringLiteral("das System")},
        {QStringLiteral("zu macOS"), QStringLiteral("zum System")},
        {QStringLiteral("diesem Mac"), QStringLiteral("diesem Rechner")},
        {QStringLiteral("dieser Mac"), QStringLiteral("dieser Rechner")},
        {QStringLiteral("Dieser Mac"), QStringLiteral("Dieser Rechner")},
        {QStringLiteral("deinem Mac"), QStringLiteral("deinem Rechner")},
        {QStringLiteral("Mac App Store"), QStringLiteral("App-Store")},
        {QStringLiteral("Mac"), QStringLiteral("Rechner")},
        {QStringLiteral("Finder"), QStringLiteral("Dateimanager")},
        {QStringLiteral("Dock"), QStringLiteral("Taskleiste")},
        {QStringLiteral("Anmeldeobjekte"), QStringLiteral("Autostart")},
        {QStringLiteral("Systemeinstellungen"), QStringLiteral("Systemeinstellungen des Desktops")},
        {QStringLiteral("Schlüsselbund"), QStringLiteral("Schlüsselverwaltung")},
        {QStringLiteral("Befehl"), QStringLiteral("Strg")},
        {QStringLiteral("Wahltaste"), QStringLiteral("Alt-Taste")},
        {QStringLiteral("Löschen"), QStringLiteral("Rücktaste")},
        {QStringLiteral("Apple Vision"), QStringLiteral("Quorvels Bildanalyse")},
        {QStringLiteral("Spotlight"), QStringLiteral("Suche im Anwendungsstarter")},
        {QStringLiteral("Kurzbefehle"), QStringLiteral("Befehle im Terminal")},
        {QStringLiteral("auf iPhone und Mac"), QStringLiteral("auf iPhone und im Widget-Programm")},
    };
    return t;
}

QString word(const QString& macWord)
{
    for (const auto& [mac, here] : table())
        if (mac == macWord)
            return here;
    return macWord;
}

} // namespace kelvast::PlatformWords
