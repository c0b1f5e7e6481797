#include "Quorvel/LibraryStore/DroppedLibraryPaths.h"

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/SupportFile/SupportFile.h"

#include <QSet>
#include <QUrl>

namespace quorvel {

namespace detail_droppedlibrarypaths {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace detail_droppedlibrarypaths

QStringList droppedLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && !detail_droppedlibrarypaths::isLineBreak(text.at(i)))
            continue;
        if (i > start)
            lines.append(text.mid(start, i - start));
        // A CR LF pair is one break.
        if (i + 1 < size && text.at(i) == QLatin1Char('\r') && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    return lines;
}

QStringList droppedLibraryPaths(const QStringList& texts, const QList<kelvast::LibraryFile>& files,
                                const std::optional<QString>& folder)
{
    QSet<QString> known;
    known.reserve(files.size());
    for (const kelvast::LibraryFile& file : files)
        known.insert(file.path.string());

    std::optional<QString> prefix;
    if (folder) {
        QString root = SupportFile::standardizedPath(*folder);
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        prefix = root;
    }

    QStringList kept;
    for (const QString& text : texts) {
        for (const QString& line : droppedLines(text)) {
            QString taken = line;
            if (line.startsWith(QLatin1String("file://")) && prefix) {
                const QUrl url(line, QUrl::StrictMode);
                if (url.isValid() && url.isLocalFile()) {
                    const QString path = SupportFile::standardizedPath(url.toLocalFile());
                    if (!path.startsWith(*prefix))
                        continue;
                    taken = path.mid(prefix->size());
                }
            }
            if (known.contains(taken))
                kept.append(taken);
        }
    }
    return kept;
}

QStringList droppedLibraryPaths(const QStringList& texts, const LibraryStore& library)
{
    return droppedLibraryPaths(texts, library.files(), library.folder());
}

} // namespace quorvel
