#include "Quorvel/VolumeMonitor/VolumeMonitor.h"

#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/Unicode.h"
#include "ingest/VolumeFilter.h"
#include "platform/VolumeWatch.h"

#include <QFileInfo>
#include <QFuture>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>

namespace quorvel {

namespace detail_volumemonitor {

QString lastComponent(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

QStringList standardized(const QStringList& folders)
{
    QStringList paths;
    paths.reserve(folders.size());
    for (const QString& folder : folders)
        paths.append(VolumeMonitor::standardizedPath(folder));
    return paths;
}

} // namespace detail_volumemonitor

VolumeMonitor::VolumeMonitor()
    : VolumeMonitor([](const QStringList& paths) { return VolumeMonitor::scan(paths); },
                    kelvast::platform::VolumeSources{})
{}

VolumeMonitor::VolumeMonitor(Scan scan, const std::optional<kelvast::platform::VolumeSources>& watch)
    : m_scan(std::move(scan))
{
    if (watch) {
        // Stands for both workspace observers (mount and unmount): the
        // connection ends with the monitor.
        m_watch = new kelvast::platform::VolumeWatch(*watch, this);
        connect(m_watch, &kelvast::platform::VolumeWatch::changed, this, [this] { rescan(); });
    }
}

VolumeMonitor::~VolumeMonitor() = default;

void VolumeMonitor::rescan()
{
    setScanning(true);
    const qint64 mine = ++m_generation;
    // Only the folder texts and a copy of the scan cross to the pool; they
    // are standardised there (resolving links may touch a slow disk).
    const QStringList folders = protectedFolders ? protectedFolders() : QStringList{};
    const Scan scan = m_scan;
    QFuture<QList<MountedVolume>> work = QtConcurrent::run([scan, folders] {
        try {
            return scan ? scan(detail_volumemonitor::standardized(folders)) : QList<MountedVolume>{};
        } catch (const std::exception&) {
            return QList<MountedVolume>{};
        }
    });
    // A watcher rather than `then(this, …)`: the monitor may be gone before
    // the scan ends, and then the list is simply dropped.
    auto* watcher = new QFutureWatcher<QList<MountedVolume>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, mine] {
        watcher->deleteLater();
        QFuture<QList<MountedVolume>> done = watcher->future();
        apply(mine, done.resultCount() > 0 ? done.takeResult() : QList<MountedVolume>{});
    });
    watcher->setFuture(work);
}

void VolumeMonitor::apply(qint64 generation, const QList<MountedVolume>& volumes)
{
    // Judged by number, never by order of arrival: a newer scan may have
    // finished first, and an older list must not replace its result.
    if (generation != m_generation)
        return;
    if (volumes != m_volumes) {
        m_volumes = volumes;
        emit volumesChanged(m_volumes);
    }
    setScanning(false);
    emit scanApplied(m_volumes);
}

void VolumeMonitor::setScanning(bool scanning)
{
    if (m_isScanning == scanning)
        return;
    m_isScanning = scanning;
    emit isScanningChanged(m_isScanning);
}

bool VolumeMonitor::isProtected(const MountedVolume& volume) const
{
    return isProtected(volume.url);
}

bool VolumeMonitor::isProtected(const QString& url) const
{
    if (!protectedFolders)
        return false;
    return kelvast::VolumeFilter::holds(standardizedPath(url), detail_volumemonitor::standardized(protectedFolders()));
}

QList<MountedVolume> VolumeMonitor::scan(const QStringList& protectedPaths)
{
    return scan(protectedPaths, kelvast::platform::VolumeSources{},
                [](const QString& volume, const std::optional<QString>& uuid, const QString& name) {
                    return FolderAccess::shared().cardAccess(volume, uuid, name);
                });
}

QList<MountedVolume> VolumeMonitor::scan(const QStringList& protectedPaths,
                                         const kelvast::platform::VolumeSources& sources, const Access& access,
                                         qint64 limit)
{
    QList<MountedVolume> volumes;
    const auto mounted = kelvast::platform::mountedVolumes(sources);
    if (!mounted)
        return volumes;
    for (const kelvast::platform::VolumeValues& values : *mounted) {
        if (auto volume = makeVolume(values, protectedPaths, access, limit))
            volumes.append(std::move(*volume));
    }
    sortByName(volumes);
    return volumes;
}

std::optional<MountedVolume> VolumeMonitor::makeVolume(const kelvast::platform::VolumeValues& values,
                                                       const QStringList& protectedPaths, const Access& access,
                                                       qint64 limit)
{
    const kelvast::VolumeFlags flags{values.isRootFileSystem.value_or(true), values.isInternal.value_or(true),
                                     values.isRemovable.value_or(false), values.isEjectable.value_or(false)};
    if (!kelvast::VolumeFilter::isUserVolume(flags))
        return std::nullopt;

    MountedVolume volume;
    volume.url = values.mountPoint;
    volume.name = values.name.value_or(detail_volumemonitor::lastComponent(values.mountPoint));
    volume.uuid = values.uuid;
    volume.totalBytes = values.totalBytes;
    volume.availableBytes = values.availableBytes;

    // The library or backup disk is never probed as a card.
    if (kelvast::VolumeFilter::holds(standardizedPath(values.mountPoint), protectedPaths))
        return volume;

    const auto answer = access ? access(volume.url, volume.uuid, volume.name) : kelvast::CardScanner::Access::notACard;
    switch (answer) {
    case kelvast::CardScanner::Access::readable:
        try {
            volume.card = kelvast::CardScanner::scan(volume.url, limit);
            if (volume.card)
                volume.cardIdentity = kelvast::CardIdentity::make(volume.cardId(), volume.name, volume.card->items);
        } catch (const std::exception&) {
            // Too many entries, or the walk failed: listed without a card.
            volume.card.reset();
        }
        break;
    case kelvast::CardScanner::Access::notACard:
        break;
    case kelvast::CardScanner::Access::locked:
        volume.isLocked = true;
        break;
    }
    return volume;
}

kelvast::CardIdentity MountedVolume::identityOf(const kelvast::CameraCard& scanned) const
{
    // The scan's identity counts only for the volume's own list (the same
    // shared items) with this volume's id and name, and only while its
    // counts still match that list: a copy of the volume whose card was
    // changed afterwards gets an identity made anew.
    if (cardIdentity && card && card->items.constData() == scanned.items.constData()
        && card->items.size() == scanned.items.size() && cardIdentity->files == scanned.items.size()
        && cardIdentity->id == cardId() && cardIdentity->name == name) {
        qint64 bytes = 0;
        for (const kelvast::CardItem& item : scanned.items)
            bytes += item.size;
        if (bytes == cardIdentity->bytes)
            return *cardIdentity;
    }
    return kelvast::CardIdentity::make(cardId(), name, scanned.items);
}

void VolumeMonitor::sortByName(QList<MountedVolume>& volumes)
{
    std::stable_sort(volumes.begin(), volumes.end(), [](const MountedVolume& a, const MountedVolume& b) {
        return kelvast::unicode::compareFinderOrder(a.name, b.name) < 0;
    });
}

QString VolumeMonitor::standardizedPath(const QString& path)
{
    const QString clean = SupportFile::standardizedPath(path);
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    return canonical.isEmpty() ? clean : canonical;
}

} // namespace quorvel
