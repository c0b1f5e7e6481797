#include "library/OrganizeName.h"

#include "core/Unicode.h"

namespace kelvast::OrganizeName {

namespace detail_OrganizeName {

// One user-perceived character as the name rules see it: a scalar with the
// combining marks that follow it.
struct Character {
    char32_t base = 0;
    qsizetype length = 0; // UTF-16 code units, marks included
    bool hasMarks = false;
};

char32_t scalarAt(QStringView text, qsizetype i, qsizetype& length)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    length = 1;
    return c.unicode();
}

Character characterAt(QStringView text, qsizetype i)
{
    Character ch;
    qsizetype length = 0;
    ch.base = scalarAt(text, i, length);
    ch.length = length;
    while (i + ch.length < text.size()) {
        const char32_t next = scalarAt(text, i + ch.length, length);
        if (!unicode::isMark(next))
            break;
        ch.hasMarks = true;
        ch.length += length;
    }
    return ch;
}

bool isAsciiDigit(const Character& ch)
{
    return !ch.hasMarks && ch.base >= U'0' && ch.base <= U'9';
}

} // namespace detail_OrganizeName

using namespace detail_OrganizeName;

QString untitled()
{
    return QStringLiteral("Ohne Namen");
}

std::optional<int> year(QStringView name)
{
    qsizetype i = 0;
    while (i < name.size()) {
        Character ch = characterAt(name, i);
        if (!unicode::isNumber(ch.base)) {
            i += ch.length;
            continue;
        }
        // One run of numeric characters: its length, and whether its first
        // four are ASCII digits with their value.
        int length = 0;
        int value = 0;
        bool asciiHead = true;
        while (true) {
            if (length < 4) {
                if (isAsciiDigit(ch))
                    value = value * 10 + int(ch.base - U'0');
                else
                    asciiHead = false;
            }
            ++length;
            i += ch.length;
            if (i >= name.size())
                break;
            ch = characterAt(name, i);
            if (!unicode::isNumber(ch.base))
                break;
        }
        if ((length == 4 || length == 8) && asciiHead && value >= 1990 && value <= 2100)
            return value;
    }
    return std::nullopt;
}

QString title(QStringView name)
{
    qsizetype i = 0;
    while (i < name.size()) {
        const Character ch = characterAt(name, i);
        const bool separator =
            !ch.hasMarks && (ch.base == U'-' || ch.base == U'_' || ch.base == U'.' || ch.base == U' ');
        if (!separator && !unicode::isNumber(ch.base))
            break;
        i += ch.length;
    }
    QString result = unicode::trimmedSpaces(name.sliced(i).toString());
    result.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (result.isEmpty())
        return untitled();
    return result;
}

} // namespace kelvast::OrganizeName
