/*
 * Reads the catalogue of shortcut texts from a JSON resource built into the program and hands out
 * its parts. The resource is parsed on the first request and kept for the life of the process, so
 * the accessors can return references. Missing or misshapen content leads to empty texts or lists,
 * not to an error.
 */
#include "Quorvel/AppIntents/KelvastShortcuts.h"

#include "Quorvel/AppIntents/IntentChannel.h"
#include "core/Json.h"

#include <QFile>

namespace quorvel {

namespace detail_kelvastshortcuts {

using kelvast::Json;

struct Catalogue {
    QList<AppShortcut> shortcuts;
    NewAssignmentTexts newAssignment;
};

// Accepts any JSON value: a non-object, a missing key or a value that is not a string all give an
// empty text.
QString textOf(const Json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key) || !object[key].is_string())
        return {};
    return QString::fromStdString(object[key].get<std::string>());
}

Catalogue read()
{
    Catalogue catalogue;
    QFile file(QStringLiteral(":/intents/shortcuts.json"));
    if (!file.open(QIODevice::ReadOnly))
        return catalogue;
    const QByteArray data = file.readAll();
    // The last argument turns parse exceptions off; broken JSON yields a discarded value, which
    // fails the object test below.
    const Json root = Json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    if (!root.is_object())
        return catalogue;
    if (root.contains("shortcuts") && root["shortcuts"].is_array())
        for (const Json& entry : root["shortcuts"]) {
            AppShortcut shortcut{textOf(entry, "intent"),      textOf(entry, "title"),  textOf(entry, "shortTitle"),
                                 textOf(entry, "systemImage"), textOf(entry, "target"), {}};
            if (entry.contains("phrases") && entry["phrases"].is_array())
                for (const Json& phrase : entry["phrases"])
                    if (phrase.is_string())
                        shortcut.phrases.append(QString::fromStdString(phrase.get<std::string>()));
            catalogue.shortcuts.append(shortcut);
        }
    if (root.contains("newAssignment") && root["newAssignment"].is_object()) {
        const Json& texts = root["newAssignment"];
        // Without "parameters" this is a null value, from which textOf reads empty texts, while
        // question and summary are still taken.
        const Json parameters = texts.contains("parameters") ? texts["parameters"] : Json();
        catalogue.newAssignment = {textOf(parameters, "name"), textOf(parameters, "format"), textOf(parameters, "due"),
                                   textOf(texts, "question"), textOf(texts, "summary")};
    }
    return catalogue;
}

const Catalogue& catalogue()
{
    // Initialised once, even when several threads ask first. An empty catalogue from a failed read
    // is kept as well.
    static const Catalogue read = detail_kelvastshortcuts::read();
    return read;
}

} // namespace detail_kelvastshortcuts

const QList<AppShortcut>& KelvastShortcuts::appShortcuts()
{
    return detail_kelvastshortcuts::catalogue().shortcuts;
}

// Gives a copy of the first entry with this intent name.
std::optional<AppShortcut> KelvastShortcuts::shortcut(const QString& intent)
{
    for (const AppShortcut& each : appShortcuts())
        if (each.intent == intent)
            return each;
    return std::nullopt;
}

const NewAssignmentTexts& KelvastShortcuts::newAssignment()
{
    return detail_kelvastshortcuts::catalogue().newAssignment;
}

QString KelvastShortcuts::withApplicationName(const QString& phrase)
{
    // Works on a copy, because replace changes the string in place.
    return QString(phrase).replace(applicationNameMark, IntentChannel::applicationName());
}

} // namespace quorvel
