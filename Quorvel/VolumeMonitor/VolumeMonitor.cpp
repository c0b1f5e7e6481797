#include "Quorvel/VolumeMonitor/VolumeMonitor.h"

#include <QMetaObject>
#include <QPointer>

namespace quorvel {

void VolumeMonitor::rescan()
{
    QPointer<VolumeMonitor> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                emit self->volumesChanged(self->m_volumes);
        },
        Qt::QueuedConnection);
}

bool VolumeMonitor::isProtected(const MountedVolume& volume) const
{
    if (!protectedFolders)
        return false;
    QString root = volume.url;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    for (const QString& folder : protectedFolders()) {
        if (folder == root || folder.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace quorvel
