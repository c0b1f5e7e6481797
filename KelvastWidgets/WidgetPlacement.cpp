/*
 * Turns the list of placed widgets into JSON and back, and keeps the autostart entry in step with
 * whether it is wanted. load() and save() add the file access to decode() and encode(). Reading
 * reports no error and falls back to fewer widgets or default values, while writing returns a
 * German sentence on failure and an empty text on success.
 */
#include "KelvastWidgets/WidgetPlacement.h"

#include "core/PosixError.h"
#include "platform/DesktopEntry.h"
#include "platform/OwnFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>

namespace kelvast::WidgetPlacement {

namespace detail_widgetplacement {

QString configHome()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // With an empty folder the paths built from it would start at the root, as in
    // "/Brevlin/widgets.json".
    if (folder.isEmpty())
        folder = QDir::home().filePath(QStringLiteral(".config"));
    return folder;
}

QString failure(const QString& path, int error)
{
    return QStringLiteral("„%1“ konnte nicht geschrieben werden (%2).")
        .arg(QDir::toNativeSeparators(path), posix::germanText(error));
}

int coordinate(const nlohmann::json& value)
{
    // Fractions, texts and null give 0. The clamp comes before the cast to int, so 5000000000
    // becomes 1000000 instead of wrapping round.
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        constexpr std::int64_t limit = 1'000'000;
        return int(std::clamp<std::int64_t>(number, -limit, limit));
    }
    return 0;
}

} // namespace detail_widgetplacement

QString file()
{
    return detail_widgetplacement::configHome() + QStringLiteral("/Brevlin/widgets.json");
}

QString autostartFile()
{
    return detail_widgetplacement::configHome() + QStringLiteral("/autostart/kelvast-widgets.desktop");
}

QByteArray encode(const QList<PlacedWidget>& widgets)
{
    nlohmann::json list = nlohmann::json::array();
    // Kind and family are stored by their text keys, so a changed order of the enum values does
    // not alter what a saved file means.
    for (const PlacedWidget& widget : widgets)
        list.push_back({{"kind", GlanceWidgets::info(widget.kind).id.toStdString()},
                        {"family", GlanceWidgets::familyKey(widget.family).toStdString()},
                        {"x", widget.x},
                        {"y", widget.y}});
    const std::string text = nlohmann::json{{"widgets", list}}.dump(2);
    return QByteArray(text.data(), qsizetype(text.size())) + '\n';
}

QList<PlacedWidget> decode(const QByteArray& bytes)
{
    using detail_widgetplacement::coordinate;
    const nlohmann::json value =
        nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    QList<PlacedWidget> widgets;
    // The value is const, and operator[] on a const object requires the key to exist, so
    // contains() has to come first here and for every field below.
    if (!value.is_object() || !value.contains("widgets") || !value["widgets"].is_array())
        return widgets;
    for (const nlohmann::json& item : value["widgets"]) {
        if (!item.is_object() || !item.contains("kind") || !item["kind"].is_string())
            continue;
        const std::optional<GlanceWidgetKind> kind =
            GlanceWidgets::fromId(QString::fromStdString(item["kind"].get<std::string>()));
        if (!kind)
            continue;
        PlacedWidget widget;
        widget.kind = *kind;
        // The first offered family is set before the stored one is looked at, so a missing,
        // unknown or unoffered family needs no branch of its own. first() requires that each kind
        // offers at least one.
        widget.family = GlanceWidgets::info(*kind).families.first();
        if (item.contains("family") && item["family"].is_string()) {
            const std::optional<WidgetFamily> family =
                GlanceWidgets::familyFromKey(QString::fromStdString(item["family"].get<std::string>()));
            if (family && GlanceWidgets::offers(*kind, *family))
                widget.family = *family;
        }
        widget.x = item.contains("x") ? coordinate(item["x"]) : 0;
        widget.y = item.contains("y") ? coordinate(item["y"]) : 0;
        widgets.append(widget);
    }
    return widgets;
}

QList<PlacedWidget> load(const QString& path)
{
    QByteArray bytes;
    // A failed read gives the same empty list as a file without widgets, so the caller cannot tell
    // the two apart.
    if (platform::readRegularFile(path, bytes, 1024 * 1024) != 0)
        return {};
    return decode(bytes);
}

QString save(const QList<PlacedWidget>& widgets, const QString& path)
{
    // 0600 leaves access to the owner alone, unlike the 0644 of the autostart entry.
    if (const int error = platform::writeFileAtomically(path, encode(widgets), 0600))
        return detail_widgetplacement::failure(path, error);
    return {};
}

QByteArray autostartEntry(const QString& program)
{
    // main() looks for exactly this argument; with it, a start that finds the widgets already
    // running exits without asking for the gallery.
    const QString exec = platform::DesktopEntry::execValue({program, QStringLiteral("--background")});
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Quorvel Widgets\n"
                                        "Comment=Die Quorvel-Widgets auf dem Schreibtisch\n"
                                        "Exec=%1\n"
                                        "Icon=quorvel\n"
                                        "Terminal=false\n"
                                        "NoDisplay=true\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(exec);
    return text.toUtf8();
}

QString updateAutostart(bool wanted, const QString& program, const QString& path)
{
    if (!wanted) {
        // A file that is already absent counts as removed, so repeated calls succeed.
        if (QFile::exists(path) && !QFile::remove(path))
            return QStringLiteral("„%1“ konnte nicht entfernt werden.").arg(QDir::toNativeSeparators(path));
        return {};
    }
    const QByteArray entry = autostartEntry(program);
    QByteArray current;
    // An entry with the same bytes is left alone, so repeated saves do not rewrite it. A failed
    // read or any difference, such as a new program path, leads to a fresh write.
    if (platform::readRegularFile(path, current, 64 * 1024) == 0 && current == entry)
        return {};
    if (const int error = platform::writeFileAtomically(path, entry, 0644))
        return detail_widgetplacement::failure(path, error);
    return {};
}

} // namespace kelvast::WidgetPlacement
