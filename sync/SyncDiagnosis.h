#pragma once

// How the library and a remote place differ, in numbers: same content,
// content on one side only (with bytes), one-sided files with a namesake of
// the same size on the other side, and empty local files.

#include "core/QuickXorHash.h"
#include "core/RelativePath.h"

#include <QHash>
#include <QList>
#include <QString>

namespace kelvast {

struct SyncDiagnosis {
    /// Grouping key of the namesake search: file name in lower case and size.
    struct Key {
        QString name;
        qint64 size = 0;
        bool operator==(const Key&) const = default;
    };

    /// Local files whose content also exists remotely, under any path.
    qint64 sameContent = 0;
    QList<RelativePath> onlyLocal;
    qint64 onlyLocalBytes = 0;
    QList<RelativePath> onlyRemote;
    qint64 onlyRemoteBytes = 0;
    /// Local-only files for which a remote-only file has the same name
    /// (ignoring case) and the same size.
    QList<RelativePath> sameNameAndSizeButDifferentHash;
    /// Local files of size 0.
    QList<RelativePath> emptyLocal;

    /// Every list is sorted ascending by path.
    static SyncDiagnosis analyze(const QHash<RelativePath, Fingerprint>& local,
                                 const QHash<RelativePath, Fingerprint>& remote);

    bool operator==(const SyncDiagnosis&) const = default;
};

size_t qHash(const SyncDiagnosis::Key& key, size_t seed = 0);
size_t qHash(const SyncDiagnosis& diagnosis, size_t seed = 0);

} // namespace kelvast
