#pragma once

// Whether a folder still holds the files that a listing or a fingerprint
// cache of it recorded, as recorded. That is what shows a folder to be the
// one chosen where its stored volume identity cannot tell (an identity in
// the older form, which the next disk of that type at that device name has
// too): before such an identity is taken over (`upgradableIdentity` in
// files/VolumeCheck.h), the folder must hold what was recorded of it.

#include "files/FingerprintCache.h"

#include <QList>
#include <QString>

#include <optional>

namespace kelvast::RecordedFiles {

/// One recorded file of a folder.
struct File {
    /// Its path below the folder ("2026/Alpen/A.JPG").
    QString path;
    qint64 size = 0;
    /// Its modification time in whole seconds since 1970; absent when the
    /// record has none.
    std::optional<qint64> modified;
    bool operator==(const File&) const = default;
};

/// The files a fingerprint cache records (each entry's path, size and
/// time), ordered by path.
QList<File> ofCache(const FingerprintCache& cache);

/// The recorded files `heldIn` looks at: up to 16, spread over the list.
/// A caller that asks again and again keeps these instead of the whole list.
QList<File> looked(const QList<File>& files);

/// Whether `folder` holds the recorded files: up to 16 of them, spread over
/// the list (a bounded look, `looked`), each a regular file there (not a link) of
/// its recorded size and, where recorded, modification second. False for
/// an empty list, which proves nothing, and for a path that would leave
/// the folder.
bool heldIn(const QString& folder, const QList<File>& files);

} // namespace kelvast::RecordedFiles
