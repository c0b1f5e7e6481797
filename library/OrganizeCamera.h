#pragma once

// Whether a file came straight out of a camera or a phone (what has to be
// secured into the library) or is something else: an export, a download, a
// screenshot, a render, a proxy, a preset, a sidecar without its recording.
// Decided from the name and size and, where those cannot settle it, from
// the camera maker the image records. Reads files and folders, never writes.
//
// verdict, isCameraVideo, isPresetFolder, kind and isCodeFolder(names) are
// pure and safe on any thread; the others read the disk and may also be
// called from any thread.

#include "library/OrganizeKind.h"

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelvast::OrganizeCamera {

/// What a name and a size say about a file.
enum class Verdict {
    /// A camera file.
    original,
    /// A camera file only when the image records a camera maker.
    needsMake,
    /// A metadata sidecar; it belongs to a camera file of the same name.
    sidecar,
    /// Not a camera file.
    none,
};

/// One file found by originals().
struct File {
    /// Below the searched folder, "/" between components, names as on disk.
    QString relative;
    /// 0 when the size cannot be read.
    qint64 bytes = 0;
    bool isSidecar = false;

    bool operator==(const File&) const = default;
};

size_t qHash(const File& file, size_t seed = 0);

/// A video below this size (a decimal megabyte) is never a camera file.
inline constexpr qint64 minimumVideoBytes = 1'000'000;

/// True when the lower-cased name contains "preset".
bool isPresetFolder(const QString& name);

/// The verdict from name and size alone; no disk access.
Verdict verdict(const QString& name, qint64 bytes);

/// Whether a video's extension or name is one that cameras give.
bool isCameraVideo(const QString& name);

/// The kind a file counts as when only camera files count: a photo, raw
/// photo or video that is no camera file counts as `other`. `make` is
/// called at most once, and only for the verdict `needsMake`.
std::optional<OrganizeKind> kind(const QString& name, qint64 bytes,
                                 const std::function<std::optional<QString>()>& make);

/// The whole test for one file on disk: reads the size when `bytes` is
/// absent (0 when it cannot be read) and the maker when the verdict asks.
bool isOriginal(const QString& path, std::optional<qint64> bytes = std::nullopt);

/// The camera maker recorded in an image file (EXIF "Make"), trimmed of
/// white space and line breaks; absent when the file cannot be read, has no
/// maker or an empty one. Pixels are never decoded, nothing is cached.
std::optional<QString> make(const QString& path);

/// Whether a folder with these entry names is a code project.
bool isCodeFolder(const QStringList& names);
/// The same for a folder on disk (hidden entries included); a folder that
/// cannot be listed is none.
bool isCodeFolder(const QString& folder);

/// The camera files and their sidecars below `folder`, in Finder order of
/// their relative paths. `except` holds paths relative to the folder
/// ("/" between components) that are left out, compared case-insensitively;
/// a folder so named is not entered.
QList<File> originals(const QString& folder, const QSet<QString>& except);

} // namespace kelvast::OrganizeCamera
