#include "KelvastWidgets/SnapshotFollower.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kelvast {

SnapshotFollower::SnapshotFollower(std::optional<GlanceStore> store, Calendar calendar, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_calendar(std::move(calendar))
{
    m_timeline.entries.append({m_entryTimer.now(), GlanceSnapshot::Read::missing()});
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SnapshotFollower::folderChanged);
    connect(&m_entryTimer, &platform::WallClockTimer::due, this, &SnapshotFollower::entryDue);
    connect(&m_quietTimer, &platform::WallClockTimer::due, this, &SnapshotFollower::quietDue);
}

void SnapshotFollower::setClock(platform::WallClockTimer::Clock clock)
{
    m_entryTimer.setClock(clock);
    m_quietTimer.setClock(std::move(clock));
}

void SnapshotFollower::setMaximumWait(int ms)
{
    m_entryTimer.setMaximumWait(ms);
    m_quietTimer.setMaximumWait(ms);
}

void SnapshotFollower::start()
{
    watch();
    show(read());
}

GlanceSnapshot::Read SnapshotFollower::read() const
{
    return m_store ? m_store->read() : GlanceSnapshot::Read::missing();
}

bool SnapshotFollower::isQuietChange(const GlanceSnapshot::Read& shown, const GlanceSnapshot::Read& next)
{
    if (!shown.snapshot() || !next.snapshot())
        return false;
    GlanceSnapshot before = *shown.snapshot();
    before.copy = next.snapshot()->copy;
    before.writtenAt = next.snapshot()->writtenAt;
    return before == *next.snapshot();
}

void SnapshotFollower::watch()
{
    if (!m_store)
        return;
    const QString target = QDir::cleanPath(QFileInfo(m_store->directory).absoluteFilePath());
    for (;;) {
        // The snapshot's folder when it exists, else the nearest parent
        // that does; the root always does.
        QString folder = target;
        while (!QFileInfo(folder).isDir()) {
            const QString parent = QFileInfo(folder).path();
            if (parent == folder)
                break;
            folder = parent;
        }
        if (folder == m_watchedFolder && m_watcher.directories().contains(folder))
            return;
        if (!m_watcher.directories().isEmpty())
            m_watcher.removePaths(m_watcher.directories());
        m_watchedFolder = folder;
        if (!m_watcher.addPath(folder)) {
            qWarning("Der Ordner %s kann nicht beobachtet werden.", qPrintable(folder));
            return;
        }
        // Folders made in one go (mkdir -p) may have appeared further down
        // before this watch was in place, unheard: look again.
    }
}

void SnapshotFollower::folderChanged()
{
    // A folder on the way down may have appeared, or the watched one gone.
    watch();
    fileChanged();
}

void SnapshotFollower::fileChanged()
{
    const GlanceSnapshot::Read next = read();
    if (next == shownRead()) {
        // The file holds what is shown (an event of the writer's temporary
        // file, or a quiet change written back): nothing waits any more.
        m_quiet.reset();
        m_quietTimer.disarm();
        return;
    }
    if (m_quiet && next == *m_quiet)
        return;
    if (isQuietChange(shownRead(), next)) {
        m_quiet = next;
        m_quietTimer.arm(m_quietTimer.now().addSecs(quietSeconds));
        return;
    }
    m_quiet.reset();
    m_quietTimer.disarm();
    show(next);
}

void SnapshotFollower::quietDue()
{
    if (!m_quiet)
        return;
    const GlanceSnapshot::Read quiet = *m_quiet;
    m_quiet.reset();
    show(quiet);
}

void SnapshotFollower::show(const GlanceSnapshot::Read& read)
{
    m_timeline = GlanceProvider::timeline(read, m_entryTimer.now(), m_calendar);
    m_index = 0;
    emit entryChanged(currentEntry());
    armNext();
}

void SnapshotFollower::armNext()
{
    // The next entry, or the reload when it comes first.
    if (m_index + 1 < m_timeline.entries.size())
        m_entryTimer.arm(std::min(m_timeline.entries[m_index + 1].date, m_timeline.reloadAt));
    else
        m_entryTimer.arm(m_timeline.reloadAt);
}

void SnapshotFollower::entryDue()
{
    const QDateTime now = m_entryTimer.now();
    if (now >= m_timeline.reloadAt) {
        m_quiet.reset();
        m_quietTimer.disarm();
        show(read());
        return;
    }
    // The latest entry whose moment has come; after a long sleep several
    // may have passed at once.
    qsizetype index = m_index;
    while (index + 1 < m_timeline.entries.size() && m_timeline.entries[index + 1].date <= now)
        ++index;
    if (index != m_index) {
        m_index = index;
        emit entryChanged(currentEntry());
    }
    armNext();
}

void SnapshotFollower::checkClock()
{
    m_entryTimer.check();
    m_quietTimer.check();
}

} // namespace kelvast
