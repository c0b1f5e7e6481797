#pragma once
// The list of mounted user volumes (external, removable or ejectable disks
// and cards), each probed for a camera card, rebuilt whenever the mount
// table changes or the model asks.
//
// Scans are numbered: each `rescan()` raises `generation` and runs on a pool
// thread that gets only the protected paths as text; back on the GUI thread
// only the newest scan's list is applied (a newer scan may finish first),
// older ones are dropped. Which volumes the system lists, and their names and
// kinds, come from platform/VolumeWatch (docs/volume-monitor.md).

#include "ingest/CardReleaseBook.h"
#include "ingest/CardScanner.h"
#include "platform/VolumeIdentity.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelvast::platform {
struct VolumeValues;
class VolumeWatch;
} // namespace kelvast::platform

namespace quorvel {

/// One mounted user volume and the camera card found on it.
struct MountedVolume {
    /// The mount point as the system lists it.
    QString url;
    /// The filesystem label; the last component of `url` when there is none.
    QString name;
    std::optional<QString> uuid;
    /// A camera-card marker lies there that this user may not read.
    bool isLocked = false;
    /// What the card probe found; absent when the volume is no card, was not
    /// probed (it holds a protected folder, or may not be read) or the probe
    /// failed.
    std::optional<kelvast::CameraCard> card;
    std::optional<qint64> totalBytes;
    std::optional<qint64> availableBytes;
    /// The identity of `card`, made with it on the scan's thread (a pass over
    /// every file); absent when the volume was listed without one.
    std::optional<kelvast::CardIdentity> cardIdentity = std::nullopt;

    /// The id a card on this volume is known by: its UUID, else "name:" and
    /// its name.
    QString cardId() const { return uuid ? *uuid : QStringLiteral("name:") + name; }
    /// The identity of `card` on this volume: the one made by the scan when
    /// it belongs to this very card, else made now.
    kelvast::CardIdentity identityOf(const kelvast::CameraCard& card) const;

    bool operator==(const MountedVolume&) const = default;
};

class VolumeMonitor : public QObject {
    Q_OBJECT
public:
    /// How far a volume may be read: volume path, UUID, name.
    using Access =
        std::function<kelvast::CardScanner::Access(const QString&, const std::optional<QString>&, const QString&)>;
    /// One whole scan: the standardised protected paths in, the volumes
    /// out. Runs on a pool thread and must touch nothing shared.
    using Scan = std::function<QList<MountedVolume>(const QStringList& protectedPaths)>;

    /// The monitor of this machine: scans with `scan(protectedPaths)` and
    /// watches the mount table. It does not scan before `rescan()`.
    VolumeMonitor();
    /// A monitor whose scans run `scan`; it watches the mount table of
    /// `watch` when given, else nothing.
    explicit VolumeMonitor(Scan scan, const std::optional<kelvast::platform::VolumeSources>& watch = std::nullopt);
    ~VolumeMonitor() override;

    /// The current list, sorted by name; empty until the first scan.
    const QList<MountedVolume>& volumes() const { return m_volumes; }
    /// True from the start of a scan until the newest started scan is applied.
    bool isScanning() const { return m_isScanning; }
    /// The number of the latest started scan; 0 at creation.
    qint64 generation() const { return m_generation; }

    /// The library and backup folders, answered by the model.
    std::function<QStringList()> protectedFolders;

    /// Starts a scan of all mounted volumes; the result arrives later
    /// through `volumes` and `scanApplied`, never inside this call.
    virtual void rescan();

    /// Whether a protected folder lies on the volume (at or below its
    /// standardised mount point).
    bool isProtected(const MountedVolume& volume) const;
    bool isProtected(const QString& url) const;

    /// The scan of this machine's volumes: the mount table's user volumes,
    /// each probed for a card through `FolderAccess::cardAccess`.
    static QList<MountedVolume> scan(const QStringList& protectedPaths);
    /// The scan over the given system tables and access check, with the
    /// card probe's entry limit.
    static QList<MountedVolume> scan(const QStringList& protectedPaths, const kelvast::platform::VolumeSources& sources,
                                     const Access& access, qint64 limit = kelvast::CardScanner::defaultLimit);
    /// One volume from the values the system gave for it; absent when it is
    /// no user volume (the root file system, or internal and neither
    /// removable nor ejectable; a missing value counts as root file system
    /// and as internal).
    static std::optional<MountedVolume> makeVolume(const kelvast::platform::VolumeValues& values,
                                                   const QStringList& protectedPaths, const Access& access,
                                                   qint64 limit = kelvast::CardScanner::defaultLimit);
    /// Sorts by name in the file manager's order (numbers by value, case
    /// ignored); equal names keep their order.
    static void sortByName(QList<MountedVolume>& volumes);
    /// The canonical path (links resolved) when the path exists, else the
    /// cleaned absolute path; no trailing "/".
    static QString standardizedPath(const QString& path);

signals:
    /// `volumes` changed (never sent for an equal list).
    void volumesChanged(const QList<MountedVolume>& volumes);
    /// A scan was applied: sent with the list after every applied scan, also
    /// when it equals the previous one (after `volumesChanged` when it does
    /// not).
    void scanApplied(const QList<MountedVolume>& volumes);
    void isScanningChanged(bool isScanning);

protected:
    QList<MountedVolume> m_volumes;

private:
    void apply(qint64 generation, const QList<MountedVolume>& volumes);
    void setScanning(bool scanning);

    Scan m_scan;
    bool m_isScanning = false;
    qint64 m_generation = 0;
    kelvast::platform::VolumeWatch* m_watch = nullptr;
};

} // namespace quorvel
