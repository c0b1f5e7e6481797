#include "publish/CaptionParts.h"

#include "core/Unicode.h"

#include <algorithm>

namespace kelvast::publish {

namespace detail_caption_parts {

// Characters are judged as a reader sees them, one grapheme cluster at a
// time, by its first scalar: a decomposed "ü" is one letter.
char32_t firstScalar(const QString& character)
{
    if (character.isEmpty())
        return 0;
    if (character.size() > 1 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(character[0], character[1]);
    return character[0].unicode();
}

bool isTagCharacter(const QString& character)
{
    const char32_t scalar = firstScalar(character);
    return character == QLatin1String("_") || unicode::isLetter(scalar) || unicode::isNumber(scalar);
}

bool isWhitespaceCharacter(const QString& character)
{
    return unicode::isWhitespace(firstScalar(character));
}

// A word of at least two characters that begins with "#" and has only
// letters, numbers and "_" after it: #a, #über, #2024, #my_tag; not #,
// ##tag or #tag!.
bool isHashtagWord(const QString& word)
{
    const QStringList characters = unicode::graphemes(word);
    return characters.size() >= 2 && characters.first() == QLatin1String("#")
        && std::all_of(characters.cbegin() + 1, characters.cend(), isTagCharacter);
}

// The runs of characters between white space, empty ones dropped.
QStringList wordsOf(const QString& line)
{
    QStringList words;
    QString word;
    for (const QString& character : unicode::graphemes(line)) {
        if (isWhitespaceCharacter(character)) {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
        } else {
            word += character;
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

bool sameTag(const QString& a, const QString& b)
{
    return unicode::canonicallyEqual(unicode::lowercase(a), unicode::lowercase(b));
}

bool sameHashtags(const QStringList& a, const QStringList& b)
{
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(), unicode::canonicallyEqual);
}

} // namespace detail_caption_parts

using namespace detail_caption_parts;

CaptionParts::CaptionParts(const QString& caption)
{
    QStringList lines = unicode::trimmed(caption).split(QLatin1Char('\n'));
    QStringList collected;
    while (!lines.isEmpty()) {
        const QStringList words = wordsOf(lines.last());
        if (words.isEmpty()) {
            lines.removeLast();
            continue;
        }
        qsizetype textWords = words.size();
        while (textWords > 0 && isHashtagWord(words[textWords - 1]))
            --textWords;
        QStringList tags;
        for (qsizetype i = textWords; i < words.size(); ++i)
            tags.append(words[i].mid(1));
        collected = tags + collected;
        if (textWords == 0) {
            lines.removeLast();
            continue;
        }
        // A line of text ends the block; its own spacing is given up only
        // when hashtags were taken from its end.
        if (!tags.isEmpty())
            lines.last() = words.mid(0, textWords).join(QLatin1Char(' '));
        break;
    }
    body = unicode::trimmed(lines.join(QLatin1Char('\n')));
    for (const QString& tag : collected)
        add(tag);
}

QString CaptionParts::caption() const
{
    QStringList marked;
    marked.reserve(m_hashtags.size());
    for (const QString& tag : m_hashtags)
        marked.append(QLatin1Char('#') + tag);
    const QString tagText = marked.join(QLatin1Char(' '));
    const QString bodyText = unicode::trimmed(body);
    if (!bodyText.isEmpty() && !tagText.isEmpty())
        return bodyText + QStringLiteral("\n\n") + tagText;
    return bodyText.isEmpty() ? tagText : bodyText;
}

void CaptionParts::add(const QString& text)
{
    QString tag;
    bool leading = true;
    for (const QString& character : unicode::graphemes(unicode::trimmed(text))) {
        if (leading && character == QLatin1String("#"))
            continue;
        leading = false;
        if (isTagCharacter(character))
            tag += character;
    }
    if (tag.isEmpty())
        return;
    if (std::any_of(m_hashtags.cbegin(), m_hashtags.cend(), [&](const QString& have) { return sameTag(have, tag); }))
        return;
    m_hashtags.append(tag);
}

void CaptionParts::remove(const QString& text)
{
    m_hashtags.removeIf([&](const QString& have) { return sameTag(have, text); });
}

bool CaptionParts::operator==(const CaptionParts& other) const
{
    return unicode::canonicallyEqual(body, other.body) && sameHashtags(m_hashtags, other.m_hashtags);
}

size_t qHash(const CaptionParts& parts, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, unicode::nfc(parts.body));
    for (const QString& tag : parts.hashtags())
        seed = combine(seed, unicode::nfc(tag));
    return combine(seed, parts.hashtags().size());
}

} // namespace kelvast::publish
