#include "core/DeepLink.h"

#include "core/Json.h"

#include <unicode/uchar.h>

namespace kelvast {

namespace detail_deeplink {

// Blanks and tabs: the Unicode space separators and the horizontal tab. Line
// breaks are not blanks here. Every space separator lies in the BMP.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || u_charType(UChar32(c.unicode())) == U_SPACE_SEPARATOR;
}

QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// The standard textual form: 8-4-4-4-12 hexadecimal digits, either case.
std::optional<QUuid> parseUuid(const QString& text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace ? text[i] != QLatin1Char('-') : !isHexDigit(text[i]))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

// A decimal integer with an optional sign, limited to a small range so that
// no number of digits can overflow; absent when it is no integer.
std::optional<int> parseStageNumber(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    int value = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        value = value * 10 + int(u - u'0');
        if (value > 1000)
            value = 1000; // anything this large is out of range anyway
    }
    return negative ? -value : value;
}

} // namespace detail_deeplink

std::optional<DeepLink> DeepLink::parse(const QString& input)
{
    using namespace detail_deeplink;
    const QString text = trimBlanks(input);

    if (text == QLatin1String("uebersicht"))
        return DeepLink{Overview{}};
    if (text == QLatin1String("sync"))
        return DeepLink{Sync{}};
    if (text == QLatin1String("auftraege"))
        return DeepLink{Assignments{}};

    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const QString prefix = text.left(colon);
    const QString rest = text.mid(colon + 1);
    if (rest.isEmpty())
        return std::nullopt;

    if (prefix == QLatin1String("trip"))
        return DeepLink{Adventure{rest}};

    if (prefix == QLatin1String("auftrag") || prefix == QLatin1String("sammlung")
        || prefix == QLatin1String("ordner")) {
        const auto uuid = parseUuid(rest);
        if (!uuid)
            return std::nullopt;
        if (prefix == QLatin1String("auftrag"))
            return DeepLink{Assignment{*uuid}};
        if (prefix == QLatin1String("sammlung"))
            return DeepLink{Collection{*uuid}};
        return DeepLink{Folder{*uuid}};
    }

    if (prefix == QLatin1String("stage")) {
        // Number and identifier around the first colon; an empty piece on
        // either side leaves fewer than two pieces.
        const qsizetype split = rest.indexOf(QLatin1Char(':'));
        if (split <= 0 || split == rest.size() - 1)
            return std::nullopt;
        const auto number = parseStageNumber(rest.left(split));
        if (!number || *number < 1 || *number > 4)
            return std::nullopt;
        return DeepLink{Stage{*number, rest.mid(split + 1)}};
    }

    return std::nullopt;
}

QString DeepLink::rawValue() const
{
    using namespace detail_deeplink;
    struct Writer {
        QString operator()(const Adventure& a) const { return QStringLiteral("trip:") + a.id; }
        QString operator()(const Stage& s) const
        {
            return QStringLiteral("stage:") + QString::number(s.number) + QLatin1Char(':') + s.adventureId;
        }
        QString operator()(const Assignment& a) const { return QStringLiteral("auftrag:") + json::uuidText(a.id); }
        QString operator()(const Collection& c) const { return QStringLiteral("sammlung:") + json::uuidText(c.id); }
        QString operator()(const Folder& f) const { return QStringLiteral("ordner:") + json::uuidText(f.id); }
        QString operator()(const Overview&) const { return QStringLiteral("uebersicht"); }
        QString operator()(const Sync&) const { return QStringLiteral("sync"); }
        QString operator()(const Assignments&) const { return QStringLiteral("auftraege"); }
    };
    return std::visit(Writer{}, value);
}

size_t qHash(const DeepLink& link, size_t seed) noexcept
{
    // Equal links have equal route texts and the other way round.
    return qHashMulti(seed, link.value.index(), link.rawValue());
}

} // namespace kelvast
