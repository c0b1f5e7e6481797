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

namespace kelvast {

namespace VolumeCheck {

/// The identity of the volume the folder lies on now, to remember when it is
/// chosen; absent when it cannot be told.
std::optional<QString> identityOf(const QString& folder);

/// True when `folder` is a folder on the volume `chosenIdentity`. False when
/// it is missing or lies on another volume: in particular when it is a
/// mount point that nothing is mounted on (it then lies on the disk above).
bool liesOnVolume(const QString& folder, const QString& chosenIdentity);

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
