#include "core/EditedName.h"

#include "core/Unicode.h"

#include <QStringView>

#include <algorithm>

namespace kelvast {

namespace detail_editedname {

// Calls `visit` with each word of `text` (its lower-cased runs of letters
// and numbers) until it returns true; answers whether it did.
template <typename Visit> bool forEachWord(const QString& text, Visit&& visit)
{
    const QStringList words = unicode::letterNumberRuns(unicode::lowercase(text));
    return std::any_of(words.begin(), words.end(), visit);
}

} // namespace detail_editedname

const QSet<QString>& EditedName::folderWords()
{
    static const QSet<QString> words{
        QStringLiteral("export"), QStringLiteral("exports"), QStringLiteral("exported"),   QStringLiteral("edit"),
        QStringLiteral("edits"),  QStringLiteral("edited"),  QStringLiteral("bearbeitet"), QStringLiteral("final"),
        QStringLiteral("finals"), QStringLiteral("insta"),   QStringLiteral("instagram"),  QStringLiteral("web"),
        QStringLiteral("v2"),     QStringLiteral("v3"),      QStringLiteral("v4"),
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
    return detail_editedname::forEachWord(folderName,
                                          [&members](const QString& word) { return members.contains(word); });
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
    return detail_editedname::forEachWord(path.stem(),
                                          [&members](const QString& word) { return members.contains(word); });
}

} // namespace kelvast
