#pragma once

// Lists the regular files below a folder (a library, a backup folder) and
// says whether the listing is complete: whatever could not be examined is
// named in a problem list.
//
// The walk is `FolderWalk` (by descriptor, links never followed,
// "lost+found" at the root of a file system left out, the one depth bound);
// it also skips hidden items, the folders of `skippedFolderNames` and macOS
// package folders. A folder the walk does not enter (too deep, on another
// file system, unreadable), a name that is not valid UTF-8, or a second
// name that differs from another in the same folder only in its Unicode
// form (both would be one relative path) is a problem, never dropped
// silently.

#include "core/KelvastError.h"
#include "core/LibraryFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

namespace kelvast {

/// A folder that cannot be read as one, in the platform's words.
class FileReadError : public ErrorBase<FileReadError> {
public:
    enum class Kind {
        fileReadNoSuchFile = 260,
        fileReadUnknown = 256,
    };
    FileReadError(Kind kind, QString path) : m_kind(kind), m_path(std::move(path)) {}
    Kind kind() const { return m_kind; }
    const QString& path() const { return m_path; }
    QString message() const override;

private:
    Kind m_kind;
    QString m_path;
};

namespace LibraryScanner {

struct Scan {
    /// The regular files found, sorted by path (Unicode scalar order).
    QList<LibraryFile> files;
    /// One text per item or folder that could not be examined, in the order met.
    QStringList problems;

    bool isComplete() const { return problems.isEmpty(); }
    bool operator==(const Scan&) const = default;
};

/// Folders whose contents are never listed (compared exactly).
inline constexpr const char* kSkippedFolderNames[] = {
    "$RECYCLE.BIN", "System Volume Information", ".Trashes", ".Spotlight-V100", "_gsdata_",
};

/// Lists `folder`. With `chosenVolume` (the volume identity the folder lay
/// on when it was chosen, VolumeCheck::identityOf) a folder no longer on that volume fails with
/// VolumeMissingError instead of giving an empty listing. Throws
/// FileReadError when the folder is missing, not a folder or cannot be
/// opened. Everything later becomes a problem text.
Scan scanChecked(const QString& folder, std::optional<QString> chosenVolume = std::nullopt);

/// The `files` of `scanChecked`.
QList<LibraryFile> scan(const QString& folder, std::optional<QString> chosenVolume = std::nullopt);

} // namespace LibraryScanner

} // namespace kelvast
