#include "core/FolderName.h"

#include "core/Unicode.h"

#include <QStringList>

namespace kelvast::FolderName {

namespace detail_FolderName {

bool isForbidden(const QString& grapheme)
{
    static const QString nine = QStringLiteral("\"*:<>?/\\|");
    if (grapheme.size() == 1 && nine.contains(grapheme.at(0)))
        return true;
    for (char32_t scalar : grapheme.toUcs4())
        if (unicode::isControlOrFormat(scalar))
            return true;
    return false;
}

bool isTrimmable(const QString& grapheme)
{
    if (grapheme == QLatin1String("."))
        return true;
    const auto scalars = grapheme.toUcs4();
    return scalars.size() == 1 && unicode::isWhitespace(scalars.front());
}

} // namespace detail_FolderName

QString safe(const QString& text)
{
    using namespace detail_FolderName;
    QStringList characters = unicode::graphemes(text);
    for (QString& character : characters)
        if (isForbidden(character))
            character = QStringLiteral("-");
    qsizetype first = 0;
    qsizetype last = characters.size();
    while (first < last && isTrimmable(characters.at(first)))
        ++first;
    while (last > first && isTrimmable(characters.at(last - 1)))
        --last;
    const QString result = characters.mid(first, last - first).join(QString());
    return result.isEmpty() ? QStringLiteral("Post") : result;
}

} // namespace kelvast::FolderName
