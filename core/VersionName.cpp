#include "core/VersionName.h"

#include "core/Unicode.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringView>

namespace kelvast {

namespace detail_versionname {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char(' ');
}

QList<QStringView> tokens(QStringView stem)
{
    QList<QStringView> result;
    qsizetype start = -1;
    for (qsizetype i = 0; i < stem.size(); ++i) {
        if (isSeparator(stem[i])) {
            if (start >= 0)
                result.push_back(stem.mid(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    if (start >= 0)
        result.push_back(stem.mid(start));
    return result;
}

const QSet<QString>& versionWords()
{
    static const QSet<QString> words{
        QStringLiteral("bearbeitet"), QStringLiteral("edit"),     QStringLiteral("edited"), QStringLiteral("export"),
        QStringLiteral("enhanced"),   QStringLiteral("nr"),       QStringLiteral("hdr"),    QStringLiteral("pano"),
        QStringLiteral("final"),      QStringLiteral("insta"),    QStringLiteral("web"),    QStringLiteral("kopie"),
        QStringLiteral("copy"),       QStringLiteral("retusche"), QStringLiteral("sw"),     QStringLiteral("bw"),
        QStringLiteral("crop"),       QStringLiteral("small"),    QStringLiteral("klein"),
    };
    return words;
}

// Calls `visit` with every scalar of the text.
template <typename Visit> void forEachScalar(QStringView text, Visit&& visit)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t scalar = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        visit(scalar);
    }
}

// One or two characters, all of them numbers (a combining mark belongs to
// the character before it).
bool isShortNumber(QStringView token)
{
    int characters = 0;
    bool allNumbers = true;
    forEachScalar(token, [&](char32_t scalar) {
        if (characters > 0 && unicode::isMark(scalar))
            return;
        ++characters;
        allNumbers = allNumbers && unicode::isNumber(scalar);
    });
    return characters > 0 && characters <= 2 && allNumbers;
}

bool containsLetter(QStringView token)
{
    bool found = false;
    forEachScalar(token, [&](char32_t scalar) { found = found || unicode::isLetter(scalar); });
    return found;
}

bool isVersionToken(QStringView token, QStringView before)
{
    const QString lower = unicode::lowercase(token.toString());
    if (versionWords().contains(lower))
        return true;
    if (isShortNumber(token))
        return containsLetter(before);
    // Anchored at the very end: "$" alone would also match before a final line break.
    static const QRegularExpression versionNumber(QRegularExpression::anchoredPattern(QStringLiteral("^v\\d{1,3}$")),
                                                  QRegularExpression::UseUnicodePropertiesOption);
    return versionNumber.match(lower).hasMatch();
}

} // namespace detail_versionname

QString VersionName::stemOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

VersionName::Analysis VersionName::analyze(const QString& fileName)
{
    using namespace detail_versionname;
    const QString stem = stemOf(fileName);
    const QList<QStringView> parts = tokens(stem);
    qsizetype kept = parts.size();
    if (kept < 2 || !isVersionToken(parts[kept - 1], parts[kept - 2]))
        return Analysis{stem, false};
    --kept;
    while (kept >= 2 && isVersionToken(parts[kept - 1], parts[kept - 2]))
        --kept;

    // Cut just before the separator that ends the kept-th token; leading
    // separators and those between kept tokens stay as they were.
    qsizetype ended = 0;
    for (qsizetype i = 1; i < stem.size(); ++i) {
        if (isSeparator(stem[i]) && !isSeparator(stem[i - 1]) && ++ended == kept)
            return Analysis{stem.left(i), true};
    }
    // Not reached: a removed token lies after a separator that ends the last kept one.
    return Analysis{stem, true};
}

bool VersionName::looksLikeCameraName(const QString& fileName)
{
    static const QRegularExpression cameraName(
        QRegularExpression::anchoredPattern(QStringLiteral("^_?[A-Z]{1,4}_?\\d{4,}([A-Z]\\d{2})?$")),
        QRegularExpression::UseUnicodePropertiesOption);
    return cameraName.match(unicode::uppercase(stemOf(fileName))).hasMatch();
}

} // namespace kelvast
