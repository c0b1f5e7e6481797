#pragma once

// How the collection stores read and write their lists: through the
// support folder's guarded load (missing: nothing; unreadable: barred and
// told; damaged: set aside and told) and guarded save (in the call, or
// handed to the file writer thread for a store on the GUI thread), in the
// library documents' encoding (pretty, sorted keys, "/" plain, ISO-8601
// dates), and which of the path texts handed to them they keep.

#include "Quorvel/SupportFile/SupportFile.h"
#include "core/RelativePath.h"
#include "library/LibraryDocument.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel::StoreDocuments {

/// The file `name` in the support folder.
inline QString path(const QString& name)
{
    return SupportFile::supportFolder() + QLatin1Char('/') + name;
}

template <typename List> std::optional<List> load(const QString& file)
{
    return SupportFile::load<List>(
        file, [](const QByteArray& bytes) { return List::fromJson(kelvast::LibraryDocument::decode(bytes)); });
}

template <typename List> bool save(const List& list, const QString& file)
{
    return SupportFile::saveBytes(kelvast::LibraryDocument::encode(list.toJson()), file);
}

/// The same save for a store on the GUI thread: the bytes go to the
/// program's file writer and the call returns at once (SupportFile::saveSoon).
template <typename List> bool saveSoon(const List& list, const QString& file)
{
    return SupportFile::saveBytesSoon(kelvast::LibraryDocument::encode(list.toJson()), file);
}

/// The texts that are library paths, normalised, in the given order; the
/// others (empty, absolute, with "..") dropped.
inline QList<kelvast::RelativePath> libraryPaths(const QStringList& texts)
{
    QList<kelvast::RelativePath> paths;
    paths.reserve(texts.size());
    for (const QString& text : texts)
        if (const std::optional<kelvast::RelativePath> path = kelvast::RelativePath::make(text))
            paths.append(*path);
    return paths;
}

} // namespace quorvel::StoreDocuments
