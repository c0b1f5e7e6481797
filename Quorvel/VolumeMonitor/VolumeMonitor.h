#pragma once
// Neutral placeholder until mount watching is built: it reports no volumes.

#include "ingest/CardScanner.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

/// One mounted volume.
struct MountedVolume {
    QString url;
    QString name;
    std::optional<QString> uuid;
    bool isLocked = false;
    /// The camera card found on the volume, when it holds one.
    std::optional<kelvast::CameraCard> card;

    bool operator==(const MountedVolume&) const = default;
};

class VolumeMonitor : public QObject {
    Q_OBJECT
public:
    VolumeMonitor() = default;

    const QList<MountedVolume>& volumes() const { return m_volumes; }

    std::function<void(const QList<MountedVolume>&)> onChange;
    std::function<QStringList()> protectedFolders;

    /// Scans again; `onChange` follows on the GUI thread, never inside this call.
    void rescan();

    /// Whether the volume holds one of the protected folders.
    bool isProtected(const MountedVolume& volume) const;

protected:
    QList<MountedVolume> m_volumes;
};

} // namespace quorvel
