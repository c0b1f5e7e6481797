#pragma once

// Does a folder still lie on the volume it was chosen on? An unplugged disk
// leaves its mount point behind as an empty folder on the disk above it, so
// a plain existence test would see an empty library (or write to the system
// disk). Callers remember the device number of the folder when it is chosen
// and ask this before scanning, copying or measuring.

#include "core/KelvastError.h"

#include <QString>

#include <optional>
#include <sys/types.h>

namespace kelvast {

namespace VolumeCheck {

/// The device number the folder lies on now; absent when it cannot be read.
std::optional<dev_t> deviceOf(const QString& folder);

/// True when `folder` is a folder on the device `expectedDevice`. False when
/// it is missing, not a folder, or lies on another device: in particular
/// when it is a mount point that nothing is mounted on (it then shares the
/// device of its parent folder).
bool liesOnVolume(const QString& folder, dev_t expectedDevice);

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
