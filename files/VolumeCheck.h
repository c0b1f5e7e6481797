#pragma once

// Does a folder still lie on the volume it was chosen on? An unplugged disk
// leaves its mount point behind as an empty folder on the disk above it, so
// a plain existence test would see an empty library (or write to the system
// disk). Callers remember the volume identity of the folder when it is
// chosen and ask this before scanning, copying or measuring. The identity
// is the platform's (UUID first), so a disk that comes back under another
// device number is still the same disk.

#include "core/KelvastError.h"

#include <QString>

#include <optional>

#include <sys/stat.h>

namespace kelvast {

/// A folder chosen to receive copies (a library, a backup folder, a card
/// import's target) and the identity of the volume it lay on when it was
/// chosen (`VolumeCheck::identityOf`).
struct ChosenFolder {
    QString path;
    QString volume;
    bool operator==(const ChosenFolder&) const = default;
};

namespace VolumeCheck {

/// The identity of the volume the folder lies on now, to remember when it is
/// chosen; absent when it cannot be told.
std::optional<QString> identityOf(const QString& folder);

/// True when `folder` is a folder on the volume `chosenIdentity`. False when
/// it is missing or lies on another volume: in particular when it is a
/// mount point that nothing is mounted on (it then lies on the disk above).
bool liesOnVolume(const QString& folder, const QString& chosenIdentity);

/// True when a folder that copies read from or go into no longer lies on
/// the volume it lay on when the copies started: an unplugged disk leaves
/// its empty mount point behind, which a plain existence test takes for the
/// disk. Without a known volume, when it is no folder any more.
bool isGone(const ChosenFolder& root);

/// True when `identity` still names the same disk after a re-mount and no
/// other disk can have it: a UUID, never an identity that names one mount
/// (`platform::outlastsRemount`).
bool outlastsRemount(const QString& identity);

/// For an identity stored in the older form (file system type and device
/// name alone, which the next disk at that name has too) or one that names
/// an earlier mount, whose type and device the folder's volume still has:
/// the identity to record instead (the UUID where one is stated now), once
/// the caller has verified that the folder is the one it chose (its own
/// marker, its recorded content). Until then `liesOnVolume` refuses it.
std::optional<QString> upgradableIdentity(const QString& folder, const QString& storedIdentity);

/// How a folder came to be used without a volume identity stored for it.
enum class Choice {
    /// The user picked it just now (a library, backup or target chosen in a
    /// dialog): its disk is the one it lies on, also the system disk.
    byUser,
    /// It comes from earlier settings or is taken as it is found: its disk
    /// must not be the system disk, where an unplugged disk leaves its
    /// mount-point folder.
    found,
};

/// What the rule of `identityToRecord` looks at.
struct FolderFacts {
    /// The identity of the volume that holds the folder now.
    std::optional<QString> identity;
    /// It lies on the disk of the system's root or of the user's home.
    bool onSystemDisk = false;
    /// It lies where a disk of its own is mounted when it is there, and
    /// nothing is mounted there now.
    bool leftByAbsentDisk = false;
    /// Nothing is in it (or it does not exist).
    bool empty = false;
    bool operator==(const FolderFacts&) const = default;
};

/// The facts of `folder` as the system tells them now.
FolderFacts factsOf(const QString& folder);

/// The one rule for every chosen folder (library, backup, transfer target,
/// export) that has no volume identity stored: the identity to record for
/// it, and with it the answer that it is taken as lying on its disk. Absent
/// means it is not: an empty folder that an unplugged disk left behind is
/// never taken, and a folder found on the system or home disk only when
/// the user chose it there.
std::optional<QString> identityToRecord(const FolderFacts& facts, Choice how);
std::optional<QString> identityToRecord(const QString& folder, Choice how);

/// Keeps a chosen folder open while copies go into it. It is checked with
/// `liesOnVolume` once, when the guard is made; from then on one `stat` of
/// its path tells whether the path still leads to the very folder that was
/// checked and is held open (while it is held, its file system and inode
/// cannot be taken by another disk). An unplugged disk or a lazy unmount
/// leaves the path leading elsewhere, and the guard says the disk is missing.
/// Usable from several threads at once.
class Guard {
public:
    /// Checks the folder and opens it. Throws VolumeMissingError when it does
    /// not lie on its volume, PosixError when the volume is there but the
    /// folder is not (ENOENT) or cannot be opened.
    explicit Guard(ChosenFolder folder);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    const ChosenFolder& folder() const { return m_folder; }
    /// The open folder: folders and files below it are reached from here.
    int descriptor() const { return m_descriptor; }
    /// True while the folder's path leads to the folder checked at the start.
    bool holds() const;
    /// Throws VolumeMissingError unless `holds()`.
    void ensure() const;
    /// True while `path` leads to the open folder `descriptor`, which must
    /// lie below this guard's folder (a folder created below it).
    bool leadsTo(const QString& path, int descriptor) const;

private:
    ChosenFolder m_folder;
    int m_descriptor = -1;
    struct stat m_opened {};
};

} // namespace VolumeCheck

/// The disk that holds a folder is not attached.
class VolumeMissingError : public ErrorBase<VolumeMissingError> {
public:
    explicit VolumeMissingError(QString folder) : m_folder(std::move(folder)) {}
    const QString& folder() const { return m_folder; }
    /// "Der Datenträger mit dem Ordner „<name>“ ist nicht angesteckt."
    QString message() const override;

private:
    QString m_folder;
};

} // namespace kelvast
