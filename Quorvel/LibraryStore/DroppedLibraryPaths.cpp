#include "Quorvel/LibraryStore/DroppedLibraryPaths.h"

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/SupportFile/SupportFile.h"

#include <QHash>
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
    // Runs one step past the end so the last line is closed without a break after it. For "a", CR,
    // LF, "b" it adds "a" at index 1, skips the LF and adds "b" at index 4, the size.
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
    std::optional<QString> prefix;
    if (folder) {
        QString root = SupportFile::standardizedPath(*folder);
        // With the slash, a folder "/a/lib" does not claim "/a/library/x".
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        prefix = root;
    }

    QStringList taken;
    for (const QString& text : texts) {
        for (const QString& line : droppedLines(text)) {
            if (!line.startsWith(QLatin1String("file://")) || !prefix) {
                taken.append(line);
                continue;
            }
            const QUrl url(line, QUrl::StrictMode);
            // Kept as plain text, such a line counts only if a library file has exactly that path.
            if (!url.isValid() || !url.isLocalFile()) {
                taken.append(line);
                continue;
            }
            // Standardised like the root, so the two prefixes can be compared; a URL outside the
            // folder is dropped.
            const QString path = SupportFile::standardizedPath(url.toLocalFile());
            if (path.startsWith(*prefix))
                taken.append(path.mid(prefix->size()));
        }
    }
    if (taken.isEmpty())
        return {};

    // A drop names a few lines and the library holds many files: one pass
    // over the files marks the lines that name one, without a table of the
    // whole list (this runs on every move of a drag over a row).
    QHash<QString, bool> named;
    named.reserve(taken.size());
    for (const QString& line : std::as_const(taken))
        named.insert(line, false);
    // Counts distinct lines not found yet: "a", "a", "b" start at 2. At 0 the pass over the files
    // stops early.
    qsizetype open = named.size();
    for (qsizetype i = 0; i < files.size() && open > 0; ++i) {
        const auto it = named.find(files[i].path.string());
        if (it != named.end() && !*it) {
            *it = true;
            --open;
        }
    }
    QStringList kept;
    // Walks the list, not the hash, which would lose the drop order and the repeats.
    for (const QString& line : std::as_const(taken))
        if (named.value(line))
            kept.append(line);
    return kept;
}

QStringList droppedLibraryPaths(const QStringList& texts, const LibraryStore& library)
{
    return droppedLibraryPaths(texts, library.files(), library.folder());
}

} // namespace quorvel
