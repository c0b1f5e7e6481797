#pragma once

// How the collection stores read and write their lists: through the
// support folder's guarded load (missing: nothing; unreadable: barred and
// told; damaged: set aside and told) and guarded save, in the library
// documents' encoding (pretty, sorted keys, "/" plain, ISO-8601 dates).

#include "Quorvel/SupportFile/SupportFile.h"
#include "library/LibraryDocument.h"

#include <QByteArray>
#include <QString>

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

} // namespace quorvel::StoreDocuments
