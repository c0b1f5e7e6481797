#pragma once

// The two widgets about content planning: the assignments due this week
// and the next scheduled post.

#include "KelvastWidgets/GlanceStyle.h"
#include "core/Calendar.h"
#include "glance/GlanceSnapshot.h"

#include <QDateTime>

#include <optional>

namespace kelvast {

namespace GlanceDates {

/// Abbreviated weekday, day and two-digit month in German ("Di., 4.11.").
QString dayLabel(const QDateTime& date, const Calendar& calendar);
/// "heute, 18:00", "morgen, 18:00" or the day label, a comma and the time.
QString timePhrase(const QDateTime& date, const QDateTime& now, const Calendar& calendar);
/// "in 3 Tagen" from two calendar days ahead; absent below.
std::optional<QString> daysAheadPhrase(const QDateTime& date, const QDateTime& now, const Calendar& calendar);

} // namespace GlanceDates

class AssignmentsGlanceView : public SnapshotTile {
public:
    AssignmentsGlanceView(GlanceSnapshot snapshot, QDateTime now, WidgetFamily family, Calendar calendar,
                          RenderingMode mode = RenderingMode::fullColor(), QWidget* parent = nullptr);

    /// This week's assignments in their display order.
    QList<GlanceAssignment> week() const;
    /// 6 rows in the large family, else 2.
    qsizetype limit() const;
    /// "1 Auftrag", "5 Aufträge"; empty for an empty week.
    QString countText() const;
    /// "Und 3 weitere · vom Rechner, Stand 14:05"; empty when it has no part.
    QString footer() const;
    /// The second line of a row: the format and the blocked, overdue or
    /// status word.
    QString subtitle(const GlanceAssignment& assignment) const;

protected:
    void draw(GlanceCanvas& canvas, const QRectF& content) const override;
};

class NextPostGlanceView : public SnapshotTile {
public:
    NextPostGlanceView(GlanceSnapshot snapshot, QDateTime now, WidgetFamily family, Calendar calendar,
                       RenderingMode mode = RenderingMode::fullColor(), QWidget* parent = nullptr);

    std::optional<GlancePost> post() const;

protected:
    void draw(GlanceCanvas& canvas, const QRectF& content) const override;
};

} // namespace kelvast
