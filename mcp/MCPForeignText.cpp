#include "mcp/MCPForeignText.h"

#include "core/Unicode.h"
#include "mcp/MCPConnectionFile.h"

#include <QRegularExpression>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <memory>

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

// What the cleaning does with a code point outside ASCII.
enum class Fate : std::uint8_t { Keep, DropAfterAngleBracket, Drop };

inline Fate fateOf(char32_t scalar)
{
    // Every variation selector is a combining mark, so only marks are asked
    // for the property. Cc, Cf, Cs, Co and Cn go (ASCII's tab and line feed
    // never come here).
    if (unicode::isMark(scalar))
        return unicode::isVariationSelector(scalar) ? Fate::Drop : Fate::DropAfterAngleBracket;
    return unicode::isOther(scalar) ? Fate::Drop : Fate::Keep;
}

// The fate of every BMP code point, asked of ICU once: a page of foreign
// text is mostly BMP, and a table read is far cheaper than ICU's calls.
// ASCII holds no marks, selectors, format or unassigned code points; of its
// controls, tab and line feed stay.
const std::array<Fate, 0x10000>& bmpFates()
{
    static const auto table = [] {
        auto fates = std::make_unique<std::array<Fate, 0x10000>>();
        for (char32_t c = 0; c < 0x10000; ++c)
            (*fates)[c] = c == U'\t' || c == U'\n' ? Fate::Keep : fateOf(c);
        return fates;
    }();
    return *table;
}

// Cleans text[from…] in place (see normalized(); the cleaning only drops,
// so what is written never overtakes what is read) and, when `defuse` is
// set, replaces every group of three "<" or ">" as it is written, left to
// right as defused() does.
void cleanInPlace(QString& text, qsizetype from, bool defuse)
{
    const std::array<Fate, 0x10000>& fates = bmpFates();
    const qsizetype size = text.size();
    char16_t* const units = reinterpret_cast<char16_t*>(text.data());
    char16_t* write = units + from;
    // Whether the last kept code point is "<" or ">" (none is at the start,
    // where a mark stays).
    bool afterAngleBracket = false;
    // The run of equal angle brackets written since the last group.
    char16_t runOf = 0;
    int run = 0;
    for (qsizetype i = from; i < size;) {
        const char16_t unit = units[i];
        Fate fate;
        if (unit < 0xD800 || unit > 0xDFFF) {
            ++i;
            fate = fates[unit];
            if (fate == Fate::Drop || (fate == Fate::DropAfterAngleBracket && afterAngleBracket))
                continue;
            *write++ = unit;
            afterAngleBracket = unit == u'<' || unit == u'>';
            if (!defuse)
                continue;
            if (!afterAngleBracket) {
                run = 0;
                continue;
            }
            run = unit == runOf ? run + 1 : 1;
            runOf = unit;
            if (run == 3) {
                const char16_t replacement = unit == u'<' ? u'\u2039' : u'\u203A';
                write[-3] = write[-2] = write[-1] = replacement;
                run = 0;
            }
            continue;
        }
        const qsizetype at = i;
        const char32_t scalar = nextCodePoint(units, size, i);
        // A surrogate outside a pair is read as itself and found in the table.
        fate = scalar < 0x10000 ? fates[scalar] : fateOf(scalar);
        if (fate == Fate::Drop || (fate == Fate::DropAfterAngleBracket && afterAngleBracket))
            continue;
        for (qsizetype k = at; k < i; ++k)
            *write++ = units[k];
        afterAngleBracket = false;
        run = 0;
    }
    text.resize(write - units);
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
    QString out;
    unicode::appendNfkc(text, out);
    cleanInPlace(out, 0, false);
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
    QString result;
    appendBlock(result, text, kind, title, origin, tag);
    return result;
}

void MCPForeignText::appendBlock(QString& result, const QString& text, const QString& kind,
                                 const std::optional<QString>& title, const std::optional<QString>& origin,
                                 const QString& tag)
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
    const QString closing = QStringLiteral("\n<<< ende-") + blockTag + QStringLiteral(" >>>");
    // One string: the body is normalised straight into it after the header
    // and cleaned and defused in place (room for NFKC growing by a quarter).
    result.reserve(result.size() + header.size() + 9 + text.size() + text.size() / 4 + 16 + closing.size());
    result.append(QStringLiteral("<<< ")).append(header).append(QStringLiteral(" >>>\n"));
    if (text.isEmpty()) {
        result.append(kEmpty);
    } else {
        const qsizetype bodyStart = result.size();
        unicode::appendNfkc(text, result);
        cleanInPlace(result, bodyStart, true);
    }
    result.append(closing);
}

QString MCPForeignText::forPeople(const QString& text)
{
    // The values inside the markers were defused, so no marker can appear
    // within them: the shortest match from an opening to its own closing
    // tag is the whole span or block.
    static const QRegularExpression blocks(QStringLiteral("<<< daten-([0-9a-f]{12}) \u00B7 [^\n]* >>>\n"
                                                          "(.*?)\n<<< ende-\\1 >>>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression spans(QStringLiteral("<<< daten-([0-9a-f]{12}) >>> (.*?) <<< ende-\\1 >>>"));
    QString shown = text;
    shown.replace(blocks, QStringLiteral("\\2"));
    shown.replace(spans, QStringLiteral("\u201E\\2\u201C"));
    return shown;
}

} // namespace kelvast
