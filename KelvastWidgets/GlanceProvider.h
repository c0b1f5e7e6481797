#pragma once

// The timeline all four widgets share: from one read of the snapshot file
// and one moment, the moments at which the widgets are drawn again without
// a new read, and when the file is read anew at the latest.

#include "core/Calendar.h"
#include "glance/GlanceSnapshot.h"
#include "glance/GlanceStore.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace kelvast {

/// One moment of a widget timeline: the views take `date` as their now.
struct GlanceEntry {
    QDateTime date;
    GlanceSnapshot::Read read;

    bool operator==(const GlanceEntry&) const = default;
};

struct GlanceTimeline {
    /// At most `maximumEntries`, the first at the read's moment.
    QList<GlanceEntry> entries;
    /// The file is read again at this moment at the latest.
    QDateTime reloadAt;

    bool operator==(const GlanceTimeline&) const = default;
};

namespace GlanceProvider {

/// The first entry and twelve later moments.
constexpr qsizetype maximumEntries = 13;
/// Six hours between two reads of an unchanged file.
constexpr qint64 reloadSeconds = 21'600;
/// A copy counts as running while its last report is younger than this.
constexpr qint64 copyWindowSeconds = 120;

/// The shared store, or none when the build has no application group.
std::optional<GlanceStore> sharedStore();
/// The shared file read now; missing without a store.
GlanceSnapshot::Read readShared();

/// The placeholder: the sample snapshot at `now`.
GlanceEntry placeholder(const QDateTime& now);
/// A preview (the gallery) shows the sample data unless the read loaded;
/// otherwise the entry holds the read as it is.
GlanceEntry snapshotEntry(const GlanceSnapshot::Read& read, const QDateTime& now, bool preview);

/// The timeline of one read at `now` in `calendar`: the entry for now, then
/// one per refresh date (plus the moment a fresh copy turns stale), each
/// date once, ascending, the earliest twelve; a reload six hours on.
GlanceTimeline timeline(const GlanceSnapshot::Read& read, const QDateTime& now, const Calendar& calendar);

/// The calendar of the computer's time zone.
Calendar currentCalendar();

} // namespace GlanceProvider

} // namespace kelvast
