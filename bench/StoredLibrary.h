#pragma once

// A library as a restart of the program finds it: the files in a real
// folder, and the support files the last scan left (the settings with the
// library folder and its volume, the snapshot, the metadata cache), written
// into a fresh home. Shared by the benchmarks that start the program, or its
// window, with a large library.

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/Json.h"
#include "core/LibraryFile.h"
#include "core/RelativePath.h"
#include "files/MetadataCache.h"
#include "files/VolumeCheck.h"
#include "platform/Defaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace kelvast::bench {

struct StoredLibrary {
    QString folder;
    QString volume;
    QByteArray snapshot;
    QString cacheTemplate; // the metadata cache file, written once
    qsizetype count = 0;
};

/// `count` files in adventures of 400 (folders of 50), every other one a
/// photo with cached capture metadata, as a photographer's library has them.
inline bool makeLibrary(StoredLibrary& library, const QString& root, qsizetype count)
{
    using kelvast::LibraryFile;
    library.folder = root + QStringLiteral("/Bibliothek");
    library.count = count;
    if (!QDir().mkpath(library.folder))
        return false;
    const QDateTime base = QDateTime(QDate(2018, 1, 1), QTime(9, 0), Qt::UTC);
    QList<LibraryFile> files;
    files.reserve(count);
    kelvast::MetadataCache cache;
    QString madeFolder;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype trip = i / 400;
        const QString year = QString::number(2018 + trip % 9);
        const QString name = i % 2 == 0 ? QStringLiteral("DSC%1.ARW").arg(i, 7, 10, QLatin1Char('0'))
                                        : QStringLiteral("C%1.MP4").arg(i, 7, 10, QLatin1Char('0'));
        const QString folder = year + QStringLiteral("/Reise %1/Tag %2").arg(trip).arg(i / 50 % 8);
        if (folder != madeFolder) {
            if (!QDir().mkpath(library.folder + QLatin1Char('/') + folder))
                return false;
            madeFolder = folder;
        }
        const QString path = folder + QLatin1Char('/') + name;
        const QByteArray native = QFile::encodeName(library.folder + QLatin1Char('/') + path);
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
        const QDateTime modified = QFileInfo(QString::fromUtf8(native)).lastModified().toUTC();
        files.append(LibraryFile{*kelvast::RelativePath::make(path), 0, modified});
        if (i % 2 == 0) {
            kelvast::MediaMetadata metadata;
            metadata.captured = base.addSecs(qint64(trip) * 86400 * 7 + i % 400 * 60);
            metadata.make = QStringLiteral("SONY");
            metadata.model = QStringLiteral("ILCE-7M4");
            cache.entries.insert(path, {0, kelvast::json::secondsSince1970(modified), metadata});
        }
    }
    // In the order the scan lists them, as the last scan left the snapshot.
    std::stable_sort(files.begin(), files.end(),
                     [](const LibraryFile& a, const LibraryFile& b) { return a.path < b.path; });
    library.volume = kelvast::VolumeCheck::identityOf(library.folder).value_or(QString());
    library.snapshot = quorvel::LibraryStore::Snapshot{library.folder, files}.encode();
    library.cacheTemplate = root + QStringLiteral("/metadata-cache.json");
    cache.save(library.cacheTemplate);
    return QFileInfo::exists(library.cacheTemplate);
}

/// Writes what the program finds of `library` on a restart into the fresh
/// home whose configuration and data folders (XDG) are given.
inline bool storeLibrary(const StoredLibrary& library, const QString& config, const QString& data)
{
    using quorvel::LibraryStore;
    {
        kelvast::platform::Defaults defaults(config + QStringLiteral("/Brevlin/defaults.json"));
        defaults.setString(LibraryStore::folderKey(), library.folder);
        if (!library.volume.isEmpty())
            defaults.setString(LibraryStore::volumeKey(), library.volume);
        if (!defaults.sync())
            return false;
    }
    const QString digest = quorvel::SupportFile::libraryDigest(library.folder);
    const QString support = data + QStringLiteral("/Brevlin");
    QDir().mkpath(support + QStringLiteral("/snapshots"));
    QDir().mkpath(support + QStringLiteral("/metadata"));
    QFile snapshot(support + QStringLiteral("/snapshots/") + digest + QStringLiteral(".json"));
    if (!snapshot.open(QIODevice::WriteOnly) || snapshot.write(library.snapshot) != library.snapshot.size())
        return false;
    snapshot.close();
    return QFile::copy(library.cacheTemplate,
                       support + QStringLiteral("/metadata/") + digest + QStringLiteral(".json"));
}

} // namespace kelvast::bench
