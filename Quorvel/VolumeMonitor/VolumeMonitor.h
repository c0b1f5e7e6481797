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

    /// The library and backup folders, answered by the model.
    std::function<QStringList()> protectedFolders;

    /// Scans again; `volumesChanged` follows on the GUI thread, never inside this call.
    virtual void rescan();

    /// Whether the volume holds one of the protected folders.
    bool isProtected(const MountedVolume& volume) const;

signals:
    /// A scan reported the mounted volumes (also when nothing changed).
    void volumesChanged(const QList<MountedVolume>& volumes);

protected:
    QList<MountedVolume> m_volumes;
};

} // namespace quorvel
