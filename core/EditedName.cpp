#include "core/EditedName.h"

#include "core/Unicode.h"

#include <QStringView>

#include <algorithm>

namespace kelvast {

namespace detail_editedname {

bool isWordScalar(char32_t scalar)
{
    return unicode::isLetter(scalar) || unicode::isNumber(scalar);
}

// Calls `visit` with each word of `text` until it returns true; answers
// whether it did. A combining mark continues a word (it belongs to the
// character before it); after a separator it is part of that separator.
template <typename Visit>
bool forEachWord(const QString& text, Visit&& visit)
{
    const QString lower = unicode::lowercase(text);
    QString word;
    const auto flush = [&]() {
        if (word.isEmpty())
            return false;
        const bool stop = visit(word);
        word.clear();
        return stop;
    };
    const char16_t* data = reinterpret_cast<const char16_t*>(lower.utf16());
    const qsizetype size = lower.size();
    for (qsizetype i = 0; i < size;) {
        char32_t scalar = data[i];
        qsizetype length = 1;
        if (QChar::isHighSurrogate(scalar) && i + 1 < size && QChar::isLowSurrogate(data[i + 1])) {
            scalar = QChar::surrogateToUcs4(data[i], data[i + 1]);
            length = 2;
        }
        if (isWordScalar(scalar) || (!word.isEmpty() && unicode::isMark(scalar))) {
            word.append(QStringView(data + i, length));
        } else if (flush()) {
            return true;
        }
        i += length;
    }
    return flush();
}

} // namespace detail_editedname

const QSet<QString>& EditedName::folderWords()
{
    static const QSet<QString> words{
        QStringLiteral("export"),     QStringLiteral("exports"), QStringLiteral("exported"),
        QStringLiteral("edit"),       QStringLiteral("edits"),   QStringLiteral("edited"),
        QStringLiteral("bearbeitet"), QStringLiteral("final"),   QStringLiteral("finals"),
        QStringLiteral("insta"),      QStringLiteral("instagram"), QStringLiteral("web"),
        QStringLiteral("v2"),         QStringLiteral("v3"),      QStringLiteral("v4"),
    };
    return words;
}

const QSet<QString>& EditedName::fileNameWords()
{
    static const QSet<QString> words{
        QStringLiteral("bearbeitet"),
        QStringLiteral("edit"),
        QStringLiteral("edited"),
        QStringLiteral("export"),
    };
    return words;
}

QSet<QString> EditedName::words(const QString& text)
{
    QSet<QString> result;
    detail_editedname::forEachWord(text, [&result](const QString& word) {
        result.insert(word);
        return false;
    });
    return result;
}

bool EditedName::isEditedFolder(const QString& folderName)
{
    const QSet<QString>& members = folderWords();
    return detail_editedname::forEachWord(folderName, [&members](const QString& word) { return members.contains(word); });
}

} // namespace kelvast

namespace kelvast {

bool EditedName::looksEdited(const RelativePath& path, qsizetype skippingFolders)
{
    const QString& text = path.string();
    // The folders are the pieces before the last "/" (empty pieces dropped).
    const qsizetype lastSlash = text.lastIndexOf(QLatin1Char('/'));
    qsizetype toSkip = std::max<qsizetype>(skippingFolders, 0);
    qsizetype start = 0;
    while (start < lastSlash) {
        qsizetype end = text.indexOf(QLatin1Char('/'), start);
        if (end < 0 || end > lastSlash)
            end = lastSlash;
        if (end > start) {
            if (toSkip > 0)
                --toSkip;
            else if (isEditedFolder(text.sliced(start, end - start)))
                return true;
        }
        start = end + 1;
    }
    const QSet<QString>& members = fileNameWords();
    return detail_editedname::forEachWord(path.stem(), [&members](const QString& word) { return members.contains(word); });
}

} // namespace kelvast
