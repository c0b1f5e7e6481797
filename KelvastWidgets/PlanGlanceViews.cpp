/*
 * Puts dates into German phrases and draws two tiles from a snapshot: the week's assignments and
 * the next post. Both first ask the snapshot for a hint and, if there is one, draw that in place
 * of their content. Otherwise they measure their texts with GlanceText::fit, work out the
 * positions from the sizes and then draw, so a text must be fitted and drawn with the same style,
 * width and line limit. Progress trails are sized with GlanceTrailView::idealSize and painted into
 * a rectangle of that size.
 */
#include "KelvastWidgets/PlanGlanceViews.h"

#include "KelvastWidgets/GlanceBlocks.h"
#include "KelvastWidgets/GlanceTrailView.h"
#include "KelvastWidgets/Palette.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "glance/GlanceFormat.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kelvast {

namespace detail_planglanceviews {

// The calendar day of `date` in the calendar's zone.
QDate dayOf(const QDateTime& date, const Calendar& calendar)
{
    // The zone decides the day: 23:30 UTC on the 4th is already the 5th in a zone one hour ahead.
    return date.toTimeZone(calendar.timeZone()).date();
}

} // namespace detail_planglanceviews

using namespace detail_planglanceviews;

namespace GlanceDates {

QString dayLabel(const QDateTime& date, const Calendar& calendar)
{
    return GermanFormat::dateWithSkeleton(date, QStringLiteral("EEEdMM"), calendar.timeZone());
}

// Names today and tomorrow by word and gives other days, past ones included, their day label. A
// day interval the calendar cannot supply also ends at the label.
QString timePhrase(const QDateTime& date, const QDateTime& now, const Calendar& calendar)
{
    const QString time = GermanFormat::dateWithSkeleton(date, QStringLiteral("jm"), calendar.timeZone());
    const auto today = calendar.dayInterval(now);
    if (today && today->contains(date))
        return QStringLiteral("heute, ") + time;
    // Tomorrow comes from the calendar and not from adding 24 hours, as a day on which the clocks
    // change is shorter or longer than that.
    if (const auto tomorrow = calendar.addingDays(now, 1)) {
        const auto interval = calendar.dayInterval(*tomorrow);
        if (interval && interval->contains(date))
            return QStringLiteral("morgen, ") + time;
    }
    return dayLabel(date, calendar) + QStringLiteral(", ") + time;
}

// Counts calendar days, not blocks of 24 hours: from Monday 23:00 to Wednesday 01:00 are 26 hours
// but two days, so "in 2 Tagen".
std::optional<QString> daysAheadPhrase(const QDateTime& date, const QDateTime& now, const Calendar& calendar)
{
    const qint64 days = dayOf(now, calendar).daysTo(dayOf(date, calendar));
    // Today and tomorrow already have their own words in timePhrase(), and past dates give a
    // negative count; none of them gets a phrase.
    if (days < 2)
        return std::nullopt;
    return QStringLiteral("in ") + QString::number(days) + QStringLiteral(" Tagen");
}

} // namespace GlanceDates

// Joins what draw() shows into one accessible name, using the same helpers and the same row limit.
// It is composed once, here, from the members, because the parameters have been moved from.
AssignmentsGlanceView::AssignmentsGlanceView(GlanceSnapshot snapshot, QDateTime now, WidgetFamily family,
                                             Calendar calendar, RenderingMode mode, QWidget* parent)
    : SnapshotTile(std::move(snapshot), std::move(now), family, std::move(calendar), std::move(mode), parent)
{
    // With a hint no rows are drawn, so there is no list to read out.
    if (m_snapshot.assignmentsHint()) {
        describe();
        return;
    }
    // One element: the header, each row (its person as "Für …"), the footer.
    const QList<GlanceAssignment> assignments = week();
    QStringList parts = {QStringLiteral("Diese Woche")};
    if (!assignments.isEmpty())
        parts.append(countText());
    else
        parts.append(QStringLiteral("Diese Woche ist nichts fällig."));
    // limit() returns qsizetype like size(); std::min would not compile with two different types.
    for (qsizetype i = 0; i < std::min(limit(), assignments.size()); ++i) {
        const GlanceAssignment& a = assignments[i];
        // A missing due date or person is left out, so the joined text has no empty places between
        // commas.
        if (a.due)
            parts.append(GlanceDates::dayLabel(*a.due, m_calendar));
        parts.append(a.title);
        parts.append(subtitle(a));
        if (a.person)
            parts.append(QStringLiteral("Für ") + *a.person);
    }
    if (!footer().isEmpty())
        parts.append(footer());
    setAccessibleName(parts.join(QStringLiteral(", ")));
}

// Worked out anew on each call. The count, the footer and the rows agree because they all ask with
// the same m_now and calendar.
QList<GlanceAssignment> AssignmentsGlanceView::week() const
{
    return m_snapshot.assignmentsThisWeek(m_now, m_calendar);
}

// The number of rows drawn; the footer counts what lies beyond it.
qsizetype AssignmentsGlanceView::limit() const
{
    return family() == WidgetFamily::large ? 6 : 2;
}

// Counts the whole week, not just the rows shown, with the singular for one and an empty text for
// none.
QString AssignmentsGlanceView::countText() const
{
    const qsizetype count = week().size();
    if (count == 0)
        return {};
    if (count == 1)
        return QStringLiteral("1 Auftrag");
    return QString::number(count) + QStringLiteral(" Aufträge");
}

// Nine assignments in the large family leave three over its limit of 6, so the text begins "Und 3
// weitere". The plan's time follows after a dot if it is known; with neither part the footer is
// empty and takes no space.
QString AssignmentsGlanceView::footer() const
{
    QStringList parts;
    const qsizetype count = week().size();
    if (count > limit())
        parts.append(QStringLiteral("und ") + QString::number(count - limit()) + QStringLiteral(" weitere"));
    if (m_snapshot.planWrittenAt)
        parts.append(QStringLiteral("vom ") + PlatformWords::word(QStringLiteral("Mac")) + QStringLiteral(", Stand ")
                     + GlanceFormat::moment(*m_snapshot.planWrittenAt, m_now, m_calendar));
    QString text = parts.join(QStringLiteral(" · "));
    // Either part may come first, so the capital is set after joining. An empty text has no first
    // character to change.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// The order is the rule: blocked hides overdue, and either one hides the plain status.
QString AssignmentsGlanceView::subtitle(const GlanceAssignment& assignment) const
{
    if (assignment.isBlocked)
        return assignment.format + QStringLiteral(" · blockiert");
    if (assignment.isOverdue(m_now))
        return assignment.format + QStringLiteral(" · überfällig");
    return assignment.format + QStringLiteral(" · ") + assignment.status;
}

// Works from the edges inwards: header and count at the top, footer at the bottom, rows downwards
// from below the header. Each row sets its own height, and `y` carries the lower edge on to the
// next.
void AssignmentsGlanceView::draw(GlanceCanvas& canvas, const QRectF& content) const
{
    const QString eyebrow = QStringLiteral("Diese Woche");
    const QString symbol = QStringLiteral("rectangle.3.group");
    if (const auto hint = m_snapshot.assignmentsHint()) {
        QuietHint{eyebrow, symbol, *hint, family()}.paint(canvas, content);
        return;
    }
    const QList<GlanceAssignment> assignments = week();
    const double width = content.width();
    const GlanceEyebrow header{eyebrow, symbol};
    const QSizeF headerSize = header.paint(canvas, content.topLeft(), width);
    const TextStyle countStyle = textStyle(11, QFont::DemiBold);
    if (!assignments.isEmpty()) {
        // Measured first, since the count is aligned to the right edge and centred on the header's
        // height.
        const GlanceText::Fitted count = GlanceText::fit(countText(), countStyle, 0, 1);
        canvas.text(QPointF(content.right() - count.size.width(),
                            content.top() + (headerSize.height() - count.size.height()) / 2),
                    countText(), countStyle, WidgetPalette::inkSoft(), 0, 1);
    }
    const QString footerText = footer();
    const TextStyle footerStyle = textStyle(11, QFont::Normal);
    // Moves up by the footer and a gap of 8 if there is a footer. The message for an empty week is
    // centred in what remains above it.
    double bottom = content.bottom();
    if (!footerText.isEmpty()) {
        const GlanceText::Fitted fitted = GlanceText::fit(footerText, footerStyle, width, 1);
        bottom -= fitted.size.height();
        canvas.text(QPointF(content.left(), bottom), footerText, footerStyle, WidgetPalette::inkSoft(), width, 1);
        bottom -= 8;
    }
    const double top = content.top() + headerSize.height() + 8;
    if (assignments.isEmpty()) {
        const TextStyle emptyStyle = textStyle(16, QFont::Black, true);
        const QString text = QStringLiteral("Diese Woche ist nichts fällig.");
        const GlanceText::Fitted fitted = GlanceText::fit(text, emptyStyle, width, 1000);
        // A text taller than the space would give a negative offset; the maximum keeps it below
        // the header.
        canvas.text(QPointF(content.left(), top + std::max(0.0, (bottom - top - fitted.size.height()) / 2)), text,
                    emptyStyle, WidgetPalette::ink(), width, 1000);
        return;
    }
    const bool large = family() == WidgetFamily::large;
    const double padding = large ? 7 : 3;
    const qsizetype shown = std::min(limit(), assignments.size());
    const TextStyle dueStyle = textStyle(12, QFont::DemiBold);
    const TextStyle titleStyle = textStyle(14, QFont::DemiBold);
    const TextStyle subtitleStyle = textStyle(12, QFont::Normal);
    const TextStyle initialsStyle = textStyle(11, QFont::Bold);
    QPainter& painter = canvas.painter();
    double y = top;
    for (qsizetype i = 0; i < shown; ++i) {
        const GlanceAssignment& a = assignments[i];
        const bool overdue = a.isOverdue(m_now);
        // Overdue and blocked rows show no trail and leave its width to the title and the red
        // subtitle.
        const bool hasTrail = a.stage && !overdue && !a.isBlocked;
        // The empty trail is a mere filler for rows without a stage; its size goes unused because
        // hasTrail is false then.
        const GlanceTrail trail = a.stage ? glanceStage::trail(*a.stage, m_snapshot.forClients()) : GlanceTrail{};
        const QSizeF trailSize = GlanceTrailView::idealSize(trail, GlanceTrailView::Size::small);
        // `right` moves left past each item placed. With content from 0 to 300, a person and a
        // trail of four marks (55 px), the circle starts at 278, the trail at 213 and the text
        // column at 68, which leaves 213 - 14 - 68 = 131 px for the title.
        double right = content.right();
        const double circleLeft = a.person ? right - 22 : right;
        if (a.person)
            right = circleLeft - 10;
        const double trailLeft = hasTrail ? right - trailSize.width() : right;
        if (hasTrail)
            right = trailLeft;
        const double columnLeft = content.left() + 58 + 10;
        // At least 1, so narrow content never gives a zero or negative width.
        const double columnWidth = std::max(1.0, right - 4 - 10 - columnLeft);
        const GlanceText::Fitted titleFit = GlanceText::fit(a.title, titleStyle, columnWidth, 1);
        const GlanceText::Fitted subtitleFit = GlanceText::fit(subtitle(a), subtitleStyle, columnWidth, 1);
        const double textHeight = titleFit.size.height() + 1 + subtitleFit.size.height();
        // A row with a person is at least as tall as the 22 px circle.
        const double rowContent = std::max(textHeight, a.person ? 22.0 : 0.0);
        const double rowTop = y + padding;
        const QColor alert = WidgetPalette::alertRed();
        // Lowers the smaller due label until its bottom meets the title's: with heights of 17 and
        // 15 it moves down by 2. The height comes from a fixed letter, so a missing date needs no
        // special case.
        canvas.text(
            QPointF(
                content.left(),
                rowTop + (titleFit.size.height() - GlanceText::fit(QStringLiteral("A"), dueStyle, 0, 1).size.height())),
            a.due ? GlanceDates::dayLabel(*a.due, m_calendar) : QString(), dueStyle,
            overdue ? alert : WidgetPalette::inkSoft(), 58, 1);
        canvas.text(QPointF(columnLeft, rowTop), a.title, titleStyle, WidgetPalette::ink(), columnWidth, 1);
        canvas.text(QPointF(columnLeft, rowTop + titleFit.size.height() + 1), subtitle(a), subtitleStyle,
                    overdue || a.isBlocked ? alert : WidgetPalette::inkSoft(), columnWidth, 1);
        if (hasTrail)
            GlanceTrailView::paint(
                canvas, QRectF(QPointF(trailLeft, rowTop + (rowContent - trailSize.height()) / 2), trailSize), trail,
                GlanceTrailView::Size::small);
        if (a.person) {
            const QRectF circle(circleLeft, rowTop + (rowContent - 22) / 2, 22, 22);
            // Saved and restored so the circle's pen and brush do not reach later drawing.
            painter.save();
            painter.setPen(Qt::NoPen);
            painter.setBrush(canvas.mode().plain(WidgetPalette::mist()));
            painter.drawEllipse(circle);
            painter.restore();
            const GlanceText::Fitted initials = GlanceText::fit(*a.person, initialsStyle, 0, 1);
            canvas.text(circle.center() - QPointF(initials.size.width(), initials.size.height()) / 2, *a.person,
                        initialsStyle, WidgetPalette::accentInk(), 0, 1, 1.0, true);
        }
        const double rowBottom = rowTop + rowContent + padding;
        // Lines stand between rows, so the last row gets none.
        if (i < shown - 1)
            // On whole pixels, so the hairline stays one sharp line.
            painter.fillRect(QRectF(content.left(), std::round(rowBottom) - 1, width, 1),
                             canvas.mode().plain(WidgetPalette::hairline()));
        y = rowBottom;
    }
}

// Unlike the assignments tile, it leaves its accessible text to describe() in every case.
NextPostGlanceView::NextPostGlanceView(GlanceSnapshot snapshot, QDateTime now, WidgetFamily family, Calendar calendar,
                                       RenderingMode mode, QWidget* parent)
    : SnapshotTile(std::move(snapshot), std::move(now), family, std::move(calendar), std::move(mode), parent)
{
    describe();
}

std::optional<GlancePost> NextPostGlanceView::post() const
{
    return m_snapshot.nextPost(m_now);
}

// Measures everything before drawing, because the place of the title block depends on the height
// of the rows below it. The block floats between the eyebrow and the time row, which is held at
// the bottom.
void NextPostGlanceView::draw(GlanceCanvas& canvas, const QRectF& content) const
{
    const QString symbol = QStringLiteral("paperplane");
    // Switches the wording and also the kind of trail that is built from the stage.
    const bool clients = m_snapshot.forClients();
    if (const auto hint = m_snapshot.assignmentsHint()) {
        QuietHint{clients ? QStringLiteral("Nächste Abgabe") : QStringLiteral("Nächster Auftrag"), symbol, *hint,
                  family()}
            .paint(canvas, content);
        return;
    }
    const double width = content.width();
    const QSizeF eyebrow =
        GlanceEyebrow{clients ? QStringLiteral("Abgabe") : QStringLiteral("Geht online"), symbol}.paint(
            canvas, content.topLeft(), width);
    const double top = content.top() + eyebrow.height() + 4;
    const auto next = post();
    if (!next) {
        const TextStyle style = textStyle(16, QFont::Black, true);
        const QString text = QStringLiteral("Nichts geplant.");
        const GlanceText::Fitted fitted = GlanceText::fit(text, style, width, 1000);
        canvas.text(QPointF(content.left(), top + std::max(0.0, (content.bottom() - top - fitted.size.height()) / 2)),
                    text, style, WidgetPalette::ink(), width, 1000);
        return;
    }
    const TextStyle titleStyle = textStyle(family() == WidgetFamily::small ? 17 : 20, QFont::Black, true, -0.3);
    const TextStyle subtitleStyle = textStyle(12, QFont::Normal);
    const TextStyle timeStyle = textStyle(13, QFont::DemiBold);
    const TextStyle daysStyle = textStyle(11, QFont::Normal);
    const QString subtitle = next->adventure ? next->format + QStringLiteral(" · ") + *next->adventure : next->format;
    const QString time = GlanceDates::timePhrase(next->scheduled, m_now, m_calendar);
    // Set from two days ahead on. For nearer posts `time` already says today or tomorrow, and the
    // extra line and its height drop out.
    const auto days = GlanceDates::daysAheadPhrase(next->scheduled, m_now, m_calendar);
    const std::optional<GlanceTrail> trail =
        next->stage ? std::optional<GlanceTrail>(glanceStage::trail(*next->stage, clients)) : std::nullopt;
    const QSizeF trailSize = trail ? GlanceTrailView::idealSize(*trail, GlanceTrailView::Size::small) : QSizeF(0, 0);
    // The time shares its row with the trail: at a width of 150 a trail of 55 px and 10 px of gap
    // leave 85.
    const double timeWidth = std::max(1.0, width - (trail ? trailSize.width() + 4 + 6 : 0));

    // The line limit and the 0.85 must match the drawing call below, or the height reserved here
    // is not the height drawn.
    const GlanceText::Fitted titleFit = GlanceText::fit(next->title, titleStyle, width, 3, 0.85);
    const GlanceText::Fitted subtitleFit = GlanceText::fit(subtitle, subtitleStyle, width, 1);
    const GlanceText::Fitted timeFit = GlanceText::fit(time, timeStyle, timeWidth, 1, 0.85);
    const GlanceText::Fitted daysFit = days ? GlanceText::fit(*days, daysStyle, width, 1) : GlanceText::Fitted{};
    // The taller of time and trail sets the row's height; each is then centred in it.
    const double rowHeight = std::max(timeFit.size.height(), trailSize.height());
    const double lower = rowHeight + (days ? 4 + daysFit.size.height() : 0);
    const double upper = titleFit.size.height() + 4 + subtitleFit.size.height();
    // Two flexible spaces share what is left: the title block stands in the
    // middle, the time row at the bottom.
    const double free = std::max(0.0, content.bottom() - top - upper - 4 - lower);
    // With `top` 30, `bottom` 150, `upper` 60 and `lower` 20, 36 px are free. The block starts at
    // 48 and ends at 108, and the time row stands at 130.
    double y = top + free / 2;
    // Advances by the height the canvas reports for the title, so the subtitle follows directly
    // whether it took one line or three.
    y +=
        canvas.text(QPointF(content.left(), y), next->title, titleStyle, WidgetPalette::ink(), width, 3, 0.85).height();
    canvas.text(QPointF(content.left(), y + 4), subtitle, subtitleStyle, WidgetPalette::inkSoft(), width, 1);
    // Normally the row ends at the bottom edge. When space runs out the second value wins and
    // keeps it 4 px below the subtitle instead of overlapping it.
    double rowTop = std::max(content.bottom() - lower, y + 4 + subtitleFit.size.height() + 4);
    canvas.text(QPointF(content.left(), rowTop + (rowHeight - timeFit.size.height()) / 2), time, timeStyle,
                WidgetPalette::accentInk(), timeWidth, 1, 0.85, true);
    if (trail)
        GlanceTrailView::paint(
            canvas,
            QRectF(QPointF(content.right() - trailSize.width(), rowTop + (rowHeight - trailSize.height()) / 2),
                   trailSize),
            *trail, GlanceTrailView::Size::small);
    // This line and its gap of 4 are already part of `lower`, so the row above has made room for
    // them.
    if (days)
        canvas.text(QPointF(content.left(), rowTop + rowHeight + 4), *days, daysStyle, WidgetPalette::inkSoft(), width,
                    1);
}

} // namespace kelvast
