#include "files/EditSignalReader.h"

#include "core/Unicode.h"
#include "files/ContainerMetadata.h"

#include <QSet>
#include <QStringView>

namespace kelvast {

namespace detail_editsignalreader {

// The packet is searched as text, never parsed as XML: the clues are a few
// simple properties, and a packet that does not hold together as XML still
// gives what it names. The searches below find what these patterns find
// (whitespace being ASCII whitespace, a word character [A-Za-z0-9_]):
//   attribute   <tag>="([^"]*)"
//   element     <<tag>(?:\s[^>]*)?>\s*([^<]*?)\s*</<tag>>
//   derivation  <xmpMM:DerivedFrom\b[\s\S]*?(/>|</xmpMM:DerivedFrom>)
// A packet holds a few thousand characters and a file asks for about ten
// properties; a regular expression engine would check the whole text for
// valid UTF-16 before every search.

bool isAsciiSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

bool isAsciiWord(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

/// The trimmed text between `from` and `to` of `packet`; absent when empty.
std::optional<QString> trimmedPart(QStringView packet, qsizetype from, qsizetype to)
{
    QString value = unicode::trimmed(packet.sliced(from, to - from).toString());
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

/// The property written as an attribute: the first `tag="…"` with its
/// closing quote.
std::optional<QString> attributeValue(QStringView tag, QStringView packet)
{
    for (qsizetype at = packet.indexOf(tag); at >= 0; at = packet.indexOf(tag, at + 1)) {
        const qsizetype open = at + tag.size();
        if (open + 1 >= packet.size() || packet[open] != u'=' || packet[open + 1] != u'"')
            continue;
        const qsizetype close = packet.indexOf(u'"', open + 2);
        if (close < 0)
            return std::nullopt; // no later one closes either
        return trimmedPart(packet, open + 2, close);
    }
    return std::nullopt;
}

/// The property written as a simple element: the first `<tag …>text</tag>`
/// whose text holds no further element.
std::optional<QString> elementValue(QStringView tag, QStringView packet)
{
    for (qsizetype at = packet.indexOf(tag); at >= 0; at = packet.indexOf(tag, at + 1)) {
        if (at == 0 || packet[at - 1] != u'<')
            continue;
        qsizetype next = at + tag.size();
        if (next >= packet.size())
            return std::nullopt;
        if (isAsciiSpace(packet[next]))
            next = packet.indexOf(u'>', next + 1);
        else if (packet[next] != u'>')
            continue;
        if (next < 0)
            return std::nullopt; // no later start tag ends either
        const qsizetype content = next + 1;
        const qsizetype end = packet.indexOf(u'<', content);
        if (end < 0)
            return std::nullopt;
        const QStringView closing = packet.sliced(end);
        if (closing.size() < tag.size() + 3 || closing[1] != u'/' || !closing.sliced(2).startsWith(tag)
            || closing[tag.size() + 2] != u'>')
            continue;
        return trimmedPart(packet, content, end);
    }
    return std::nullopt;
}

std::optional<QString> xmpValueIn(QStringView tag, QStringView packet)
{
    if (auto value = attributeValue(tag, packet))
        return value;
    return elementValue(tag, packet);
}

std::optional<QString> derivedFromIn(QStringView packet)
{
    static constexpr QStringView start = u"<xmpMM:DerivedFrom";
    static constexpr QStringView closing = u"</xmpMM:DerivedFrom>";
    for (qsizetype at = packet.indexOf(start); at >= 0; at = packet.indexOf(start, at + 1)) {
        const qsizetype after = at + start.size();
        if (after < packet.size() && isAsciiWord(packet[after]))
            continue;
        const qsizetype empty = packet.indexOf(u"/>", after);
        const qsizetype closed = packet.indexOf(closing, after);
        if (empty < 0 && closed < 0)
            break; // no later block ends either
        const qsizetype end = empty >= 0 && (closed < 0 || empty < closed) ? empty + 2 : closed + closing.size();
        const QStringView block = packet.sliced(at, end - at);
        for (const QStringView tag : {QStringView(u"stRef:documentID"), QStringView(u"stRef:originalDocumentID"),
                                      QStringView(u"stRef:instanceID")})
            if (auto value = xmpValueIn(tag, block))
                return value;
        return std::nullopt;
    }
    return xmpValueIn(u"xmpMM:DerivedFrom", packet);
}

// Pieces of a container item's identifier that mark software, encoders and
// writing applications.
constexpr const char* encoderPieces[] = {"swr",  "software", "/too",    "encoder",    "tool",
                                         "hdlr", "handler",  "writing", "application"};

} // namespace detail_editsignalreader

std::optional<QString> EditSignalReader::xmpValue(const QString& tag, const QString& packet)
{
    return detail_editsignalreader::xmpValueIn(tag, packet);
}

QStringList EditSignalReader::encoders(const QList<VideoContainer::Item>& items)
{
    QStringList names;
    QSet<QString> seen;
    for (const auto& item : items) {
        const ContainerKey key = containerKey(item.key);
        bool taken = key.commonKey == ContainerCommonKey::software;
        const QString identifier = key.identifier.toLower();
        for (const char* piece : detail_editsignalreader::encoderPieces)
            taken = taken || identifier.contains(QLatin1String(piece));
        if (!taken)
            continue;
        const QString value = unicode::trimmed(item.value);
        if (value.isEmpty() || value.size() > 200 || seen.contains(value))
            continue;
        seen.insert(value);
        names.push_back(value);
    }
    return names;
}

std::optional<QString> EditSignalReader::derivedFrom(const QString& packet)
{
    return detail_editsignalreader::derivedFromIn(packet);
}

} // namespace kelvast
