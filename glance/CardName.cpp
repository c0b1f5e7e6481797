#include "glance/CardName.h"

#include "core/Unicode.h"

#include <QStringList>

#include <array>

namespace kelvast::CardName {

namespace detail_cardname {

const QStringList& genericNames()
{
    static const QStringList names{
        QString(),
        QStringLiteral("untitled"),
        QStringLiteral("ohne titel"),
        QStringLiteral("no name"),
        QStringLiteral("noname"),
        QStringLiteral("no_name"),
        QStringLiteral("eos_digital"),
        QStringLiteral("sd"),
        QStringLiteral("sdcard"),
        QStringLiteral("sd card"),
        QStringLiteral("sd-karte"),
        QStringLiteral("sd_card"),
        QStringLiteral("karte"),
        QStringLiteral("card"),
        QStringLiteral("dcim"),
    };
    return names;
}

struct CameraName {
    const char* prefix;
    const char* shown;
};

// Checked in this order; the first prefix that matches wins.
constexpr std::array<CameraName, 4> cameraNames{{
    {"osmoaction", "Osmo Action"},
    {"osmo360", "Osmo 360"},
    {"osmopocket", "Osmo Pocket"},
    {"pocket", "Osmo Pocket"},
}};

/// The last scalar of the text and where it starts.
std::pair<char32_t, qsizetype> lastScalar(const QString& text)
{
    const qsizetype end = text.size();
    if (end >= 2 && text.at(end - 1).isLowSurrogate() && text.at(end - 2).isHighSurrogate())
        return {QChar::surrogateToUcs4(text.at(end - 2), text.at(end - 1)), end - 2};
    return {text.at(end - 1).unicode(), end - 1};
}

const QString noName = QStringLiteral("SD-Karte");

} // namespace detail_cardname

bool isGeneric(const QString& name)
{
    QString key = unicode::lowercase(unicode::trimmed(name));
    while (!key.isEmpty()) {
        const auto [scalar, start] = detail_cardname::lastScalar(key);
        if (!unicode::isNumber(scalar))
            break;
        key.truncate(start);
    }
    key = unicode::trimmedSpaces(key);
    return detail_cardname::genericNames().contains(key);
}

QString display(const std::optional<QString>& name)
{
    if (!name || isGeneric(*name))
        return detail_cardname::noName;
    const QString trimmedName = unicode::trimmed(*name);
    QString key = unicode::lowercase(trimmedName);
    key.remove(QLatin1Char(' '));
    for (const auto& camera : detail_cardname::cameraNames) {
        if (key.startsWith(QLatin1String(camera.prefix)))
            return QString::fromUtf8(camera.shown);
    }
    return trimmedName;
}

QString quoted(const std::optional<QString>& name)
{
    if (!name || isGeneric(*name))
        return detail_cardname::noName;
    return QStringLiteral("„") + display(name) + QStringLiteral("“");
}

QString subject(const std::optional<QString>& name)
{
    if (!name || isGeneric(*name))
        return QStringLiteral("Die Karte");
    return QStringLiteral("„") + unicode::trimmed(*name) + QStringLiteral("“");
}

} // namespace kelvast::CardName
