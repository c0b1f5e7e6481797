/*
 * Turns one read of the shared snapshot into the list of moments at which the widgets are redrawn.
 * Each timeline entry carries the same read with a different date, so a view changes between
 * reloads through its date alone. A read without a snapshot gives a single entry for now.
 */
#include "KelvastWidgets/GlanceProvider.h"

#include "KelvastWidgets/Palette.h"

#include <QTimeZone>

#include <algorithm>

namespace kelvast::GlanceProvider {

std::optional<GlanceStore> sharedStore()
{
    return GlanceStore::shared();
}

GlanceSnapshot::Read readShared()
{
    const std::optional<GlanceStore> store = sharedStore();
    return store ? store->read() : GlanceSnapshot::Read::missing();
}

GlanceEntry placeholder(const QDateTime& now)
{
    return {now, GlanceSnapshot::Read::loaded(sampleSnapshot(now))};
}

GlanceEntry snapshotEntry(const GlanceSnapshot::Read& read, const QDateTime& now, bool preview)
{
    if (preview && read.kind != GlanceSnapshot::Read::Kind::loaded)
        return placeholder(now);
    return {now, read};
}

GlanceTimeline timeline(const GlanceSnapshot::Read& read, const QDateTime& now, const Calendar& calendar)
{
    QList<QDateTime> dates;
    if (const std::optional<GlanceSnapshot>& snapshot = read.snapshot()) {
        dates = snapshot->refreshDates(now, calendar);
        // A report 90 s old passes, and its extra entry falls 31 s after now, when the copy is
        // past the window.
        if (snapshot->copy && snapshot->copy->updatedAt.isValid()
            && snapshot->copy->updatedAt.secsTo(now) < copyWindowSeconds)
            dates.append(snapshot->copy->updatedAt.addSecs(copyWindowSeconds + 1));
    }
    // Sorting comes first: unique drops equal neighbours only, and the cut below must lose the
    // latest dates.
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    if (dates.size() > maximumEntries - 1)
        dates.resize(maximumEntries - 1);

    GlanceTimeline result;
    result.entries.append({now, read});
    for (const QDateTime& date : dates)
        result.entries.append({date, read});
    result.reloadAt = now.addSecs(reloadSeconds);
    return result;
}

Calendar currentCalendar()
{
    if (std::optional<Calendar> calendar = Calendar::create(QTimeZone::systemTimeZone()))
        return *calendar;
    return *Calendar::create(QTimeZone::utc());
}

} // namespace kelvast::GlanceProvider
