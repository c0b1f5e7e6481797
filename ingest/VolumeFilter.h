#pragma once
// Which mounted volumes are user volumes, whether a volume holds one of the
// protected folders, and the USB link of a connected iPhone.
#include <QString>
#include <QStringList>
#include <cstddef>

namespace kelvast {

struct VolumeFlags {
    bool isRootFileSystem = false;
    bool isInternal = false;
    bool isRemovable = false;
    bool isEjectable = false;
    bool operator==(const VolumeFlags&) const = default;
};
size_t qHash(const VolumeFlags& flags, size_t seed = 0);

struct VolumeFilter {
    VolumeFilter() = delete;
    static bool isUserVolume(const VolumeFlags& flags);
    /// One of the folders lies on the volume (plain text, "/" appended to both).
    static bool holds(const QString& volume, const QStringList& folders);
};

enum class USBLink { usb2, usb3, unknown };

namespace usblink {
USBLink fromModelIdentifier(const QString& modelIdentifier);
double practicalBytesPerSecond(USBLink link);
/// Seconds; the larger of three passes at the practical speed and one pass
/// at 90,000,000 bytes per second. Negative counts count as 0.
double estimatedImportDuration(USBLink link, qint64 bytes);
} // namespace usblink

} // namespace kelvast
