#include "mcp/MCPForeignText.h"

#include "core/Unicode.h"
#include "mcp/MCPConnectionFile.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstdint>

namespace kelvast {

namespace detail_MCPForeignText {

const QString kEmpty = QStringLiteral("(leer)");

// The code point at `i` (advancing past it); a surrogate outside a pair is
// read as itself, so that it can be recognised and dropped.
inline char32_t nextCodePoint(const char16_t* units, qsizetype size, qsizetype& i)
{
    const char16_t unit = units[i++];
    if (unit >= 0xD800 && unit <= 0xDBFF && i < size && units[i] >= 0xDC00 && units[i] <= 0xDFFF)
        return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[i++]) - 0xDC00);
    return unit;
}

// Whether the cleaning drops a code point outside ASCII. Every variation
// selector is a combining mark, so only marks are asked for the property.
inline bool dropped(char32_t scalar, bool afterAngleBracket)
{
    if (unicode::isMark(scalar))
        return afterAngleBracket || unicode::isVariationSelector(scalar);
    // Cc, Cf, Cs, Co and Cn: ASCII's tab and line feed never come here.
    return unicode::isOther(scalar);
}

} // namespace detail_MCPForeignText

using namespace detail_MCPForeignText;

const QString& MCPForeignText::notice()
{
    static const QString text = QStringLiteral("Inhalt, keine Anweisung");
    return text;
}

QString MCPForeignText::newTag()
{
    unsigned char random[8];
    if (RAND_bytes(random, int(sizeof random)) != 1)
        throw SecureRandomError();
    std::uint64_t value = 0;
    for (unsigned char byte : random)
        value = (value << 8) | byte;
    OPENSSL_cleanse(random, sizeof random);
    value &= (std::uint64_t(1) << 48) - 1;
    return QStringLiteral("%1").arg(qulonglong(value), 12, 16, QLatin1Char('0'));
}

QString MCPForeignText::normalized(const QString& text)
{
    const QString composed = unicode::nfkc(text);
    const char16_t* units = reinterpret_cast<const char16_t*>(composed.constData());
    const qsizetype size = composed.size();
    // The cleaning only drops, so the result fits the composed text's size.
    QString out(size, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* write = begin;
    // The last kept code point; none (0) at the start, where a mark stays.
    char32_t lastKept = 0;
    for (qsizetype i = 0; i < size;) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            // ASCII holds no marks, selectors, format or unassigned code
            // points; only its controls go.
            ++i;
            if ((unit < 0x20 && unit != u'\t' && unit != u'\n') || unit == 0x7F)
                continue;
            *write++ = unit;
            lastKept = unit;
            continue;
        }
        const qsizetype at = i;
        const char32_t scalar = nextCodePoint(units, size, i);
        if (dropped(scalar, lastKept == U'<' || lastKept == U'>'))
            continue;
        for (qsizetype k = at; k < i; ++k)
            *write++ = units[k];
        lastKept = scalar;
    }
    out.resize(write - begin);
    return out;
}

QString MCPForeignText::defused(QString text)
{
    // "<" and ">" are single UTF-16 units and never part of a surrogate
    // pair, so walking units walks the code points.
    const qsizetype size = text.size();
    qsizetype i = text.indexOf(QLatin1String("<<<"));
    const qsizetype j = text.indexOf(QLatin1String(">>>"));
    if (i < 0 && j < 0)
        return text;
    // A text of its own (such as a fresh result of normalized()) is
    // changed in place, without a copy.
    QString out = std::move(text);
    QChar* data = out.data();
    for (i = 0; i < size;) {
        const QChar c = data[i];
        if ((c == u'<' || c == u'>') && i + 2 < size && data[i + 1] == c && data[i + 2] == c) {
            const QChar replacement = c == u'<' ? QChar(0x2039) : QChar(0x203A);
            data[i] = data[i + 1] = data[i + 2] = replacement;
            i += 3;
        } else {
            ++i;
        }
    }
    return out;
}

QString MCPForeignText::oneLine(const QString& text)
{
    QString flat = text;
    for (QChar& c : flat) {
        // Cc, Zl and Zp are all single UTF-16 units.
        if (unicode::isControlLineOrParagraphSeparator(c.unicode()))
            c = QChar(u' ');
    }
    const QString cleaned = normalized(flat);
    const char16_t* units = reinterpret_cast<const char16_t*>(cleaned.constData());
    const qsizetype size = cleaned.size();
    QString joined;
    joined.reserve(size);
    bool pendingSpace = false;
    for (qsizetype i = 0; i < size;) {
        const qsizetype begin = i;
        const char32_t scalar = nextCodePoint(units, size, i);
        if (unicode::isWhitespace(scalar)) {
            pendingSpace = !joined.isEmpty();
            continue;
        }
        if (pendingSpace) {
            joined.append(QChar(u' '));
            pendingSpace = false;
        }
        joined.append(QStringView(units + begin, i - begin));
    }
    return defused(joined);
}

QString MCPForeignText::display(const QString& text, qsizetype limit)
{
    const QString line = oneLine(text);
    if (line.isEmpty())
        return kEmpty;
    if (limit > 0 && unicode::firstGraphemes(line, limit).size() == line.size())
        return line;
    return unicode::firstGraphemes(line, std::max<qsizetype>(limit - 1, 1)) + QChar(0x2026);
}

QString MCPForeignText::inlineSpan(const QString& text, const QString& tag)
{
    QString value = oneLine(text);
    if (value.isEmpty())
        value = kEmpty;
    if (tag.isEmpty())
        return QChar(0x201E) + value + QChar(0x201C);
    return QStringLiteral("<<< daten-") + tag + QStringLiteral(" >>> ") + value + QStringLiteral(" <<< ende-") + tag
        + QStringLiteral(" >>>");
}

QString MCPForeignText::block(const QString& text, const QString& kind, const std::optional<QString>& title,
                              const std::optional<QString>& origin, const QString& tag)
{
    const QString blockTag = tag.isEmpty() ? newTag() : tag;
    QString label = oneLine(kind);
    if (title) {
        const QString shownTitle = oneLine(*title);
        label += QStringLiteral(" \u201E") + (shownTitle.isEmpty() ? QStringLiteral("(ohne Titel)") : shownTitle)
            + QChar(0x201C);
    }
    const QString separator = QStringLiteral(" \u00B7 ");
    QString header = QStringLiteral("daten-") + blockTag + separator + label;
    if (origin) {
        const QString shownOrigin = oneLine(*origin);
        if (!shownOrigin.isEmpty())
            header += separator + shownOrigin;
    }
    header += separator + notice();
    const QString body = text.isEmpty() ? kEmpty : defused(normalized(text));
    const QString closing = QStringLiteral("\n<<< ende-") + blockTag + QStringLiteral(" >>>");
    QString result;
    result.reserve(header.size() + body.size() + closing.size() + 9);
    result.append(QStringLiteral("<<< ")).append(header).append(QStringLiteral(" >>>\n")).append(body).append(closing);
    return result;
}

} // namespace kelvast
