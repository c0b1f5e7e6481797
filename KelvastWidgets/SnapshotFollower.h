#pragma once

// Follows the shared snapshot file while the widget program runs, in place
// of a widget host's timeline reloads.
//
// The folder is watched, not the file: the application replaces the file
// by renaming a new one over it, and a watch on the old file would hear
// nothing after the first replacement. While the folder does not exist yet,
// its nearest existing parent is watched and the watch moves down as the
// folders appear.
//
// After every change in the folder the file is read and compared with the
// read on screen. A change of only the copy progress and the writing time
// is quiet: it is shown once 20 s have passed without a further quiet
// change. Any other change is shown at once and drops a waiting quiet one.
//
// Each shown read gets its timeline; its entries are handed out at their
// moments, and the file is read again six hours on. The moments are kept on
// the wall clock (`WallClockTimer`), which goes on while the computer
// sleeps; an entry whose moment has passed is handed out at the next look.

#include "KelvastWidgets/GlanceProvider.h"
#include "core/Calendar.h"
#include "glance/GlanceStore.h"
#include "platform/WallClockTimer.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <optional>

namespace kelvast {

class SnapshotFollower : public QObject {
    Q_OBJECT
public:
    /// The wait after the last quiet change.
    static constexpr int quietSeconds = 20;

    /// Follows `store` (none: every read is missing) in `calendar`.
    SnapshotFollower(std::optional<GlanceStore> store, Calendar calendar, QObject* parent = nullptr);

    /// Puts another wall clock in place of the system's (tests).
    void setClock(platform::WallClockTimer::Clock clock);
    /// Shortens the longest wait between two looks at the clock (tests).
    void setMaximumWait(int ms);

    /// Reads the file, hands out the first entry and starts watching.
    void start();

    /// Whether a read differs from `shown` only in the copy and the writing
    /// time. Not quiet without a loaded read on both sides.
    static bool isQuietChange(const GlanceSnapshot::Read& shown, const GlanceSnapshot::Read& next);

    /// The read the widgets show.
    const GlanceSnapshot::Read& shownRead() const { return m_timeline.entries.first().read; }
    /// The entry handed out last.
    const GlanceEntry& currentEntry() const { return m_timeline.entries[m_index]; }
    const GlanceTimeline& timeline() const { return m_timeline; }
    /// A quiet change waiting for its 20 s.
    bool quietChangeWaiting() const { return m_quiet.has_value(); }
    /// The read of that quiet change.
    const std::optional<GlanceSnapshot::Read>& waitingRead() const { return m_quiet; }
    /// The folder being watched: the snapshot's, or its nearest existing
    /// parent while it is missing; empty without a store.
    QString watchedFolder() const { return m_watchedFolder; }

    /// Reads the file now and acts on what changed (the folder watch calls
    /// this; so may anyone who knows of a change).
    void fileChanged();
    /// Looks at the wall clock now (the timers do this on their own).
    void checkClock();

signals:
    /// An entry to draw: a new read, or the next moment of the timeline.
    void entryChanged(const kelvast::GlanceEntry& entry);

private:
    void folderChanged();
    void watch();
    void show(const GlanceSnapshot::Read& read);
    void armNext();
    void entryDue();
    void quietDue();
    GlanceSnapshot::Read read() const;

    std::optional<GlanceStore> m_store;
    Calendar m_calendar;
    QFileSystemWatcher m_watcher;
    QString m_watchedFolder;
    platform::WallClockTimer m_entryTimer;
    platform::WallClockTimer m_quietTimer;
    GlanceTimeline m_timeline;
    qsizetype m_index = 0;
    std::optional<GlanceSnapshot::Read> m_quiet;
};

} // namespace kelvast
