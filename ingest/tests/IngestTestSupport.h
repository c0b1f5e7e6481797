#pragma once
// Small builders shared by the ingest tests.
#include "ingest/CardScanner.h"
#include "ingest/ImportCheck.h"

#include <QDateTime>
#include <QSet>

namespace ingesttest {

inline kelvast::RelativePath path(const QString& text)
{
    return *kelvast::RelativePath::make(text);
}

inline kelvast::RelativePath path(const char* text)
{
    return path(QString::fromUtf8(text));
}

inline QDateTime at(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

/// A card item as the scanner would make it (kind and group from the path).
inline kelvast::CardItem item(const QString& p, qint64 size = 100,
                              std::optional<QDateTime> captured = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC),
                              bool isOther = false)
{
    kelvast::CardItem i;
    i.path = path(p);
    i.kind = kelvast::mediakind::fromFileExtension(i.path.fileExtension().value_or(QString()))
                 .value_or(kelvast::MediaKind::sidecar);
    i.group = kelvast::CardScanner::groupKey(i.path, i.kind, {});
    if (i.kind == kelvast::MediaKind::sidecar) {
        QSet<QString> stems{i.path.stem().toLower()};
        i.group = kelvast::CardScanner::groupKey(i.path, i.kind, stems);
    }
    i.size = size;
    i.captured = captured;
    i.isOther = isOther;
    return i;
}

inline kelvast::CardItem blockedItem(const QString& p)
{
    kelvast::CardItem i;
    i.path = path(p);
    i.kind = kelvast::MediaKind::sidecar;
    i.group = kelvast::CardScanner::groupKey(i.path, i.kind, {});
    i.isOther = true;
    i.isBlocked = true;
    return i;
}

inline kelvast::LibraryFile libraryFile(const QString& p, qint64 size = 100)
{
    return kelvast::LibraryFile{path(p), size, std::nullopt};
}

} // namespace ingesttest
