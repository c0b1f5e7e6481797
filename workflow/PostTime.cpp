#include "workflow/PostTime.h"
#include "workflow/PostTimeTexts.h"

#include "core/Calendar.h"
#include "core/GermanFormat.h"

#include <limits>

namespace kelvast::PostTime {

QDateTime suggestion(const QDateTime& on, const QTimeZone& local, const QTimeZone& home, int homeHour)
{
    const auto localCalendar = Calendar::create(local);
    const auto homeCalendar = Calendar::create(home);
    if (!localCalendar || !homeCalendar)
        return on;
    const auto day = localCalendar->components(on);
    if (!day)
        return on;
    return homeCalendar->date(day->year, day->month, day->day, homeHour, 0, 0).value_or(on);
}

} // namespace kelvast::PostTime

namespace kelvast {

QString postTimeText(const QDateTime& date, const QTimeZone& home, const QTimeZone& local)
{
    const QString here = GermanFormat::weekdayTime(date, local);
    if (home.offsetFromUtc(date) == local.offsetFromUtc(date))
        return here;
    return here + QStringLiteral(" (zu Hause ") + GermanFormat::time(date, home) + QLatin1Char(')');
}

PostTimeTexts::PostTimeTexts(const QTimeZone& home, const QTimeZone& local)
    : m_home(home), m_local(local), m_sameZone(home.isValid() && home == local)
{}

int PostTimeTexts::offsetAt(const QTimeZone& zone, std::vector<OffsetSpan>& spans, const QDateTime& date)
{
    if (!date.isValid() || !zone.isValid())
        return zone.offsetFromUtc(date);
    const qint64 at = date.toMSecsSinceEpoch();
    for (const OffsetSpan& span : spans)
        if (span.from <= at && at < span.to)
            return span.offset;
    const int offset = zone.offsetFromUtc(date);
    // The stretch from the last transition up to this instant to the next
    // one after it; kept only when its start states the offset asked, so
    // every later instant in it has that offset too.
    constexpr qint64 earliest = std::numeric_limits<qint64>::min();
    constexpr qint64 latest = std::numeric_limits<qint64>::max();
    OffsetSpan span{earliest, latest, offset};
    if (zone.hasTransitions()) {
        const QTimeZone::OffsetData previous = zone.previousTransition(date.addMSecs(1));
        const QTimeZone::OffsetData next = zone.nextTransition(date);
        if (previous.atUtc.isValid()) {
            if (previous.offsetFromUtc != offset)
                return offset;
            span.from = previous.atUtc.toMSecsSinceEpoch();
        }
        if (next.atUtc.isValid())
            span.to = next.atUtc.toMSecsSinceEpoch();
        if (!(span.from <= at && at < span.to))
            return offset;
    } else if (zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)) != offset) {
        return offset;
    }
    if (spans.size() < 64)
        spans.push_back(span);
    return offset;
}

QString PostTimeTexts::text(const QDateTime& date)
{
    const QString here = m_local.weekdayTime(date);
    if (m_sameZone
        || offsetAt(m_home.timeZone(), m_homeSpans, date) == offsetAt(m_local.timeZone(), m_localSpans, date))
        return here;
    return here + QStringLiteral(" (zu Hause ") + m_home.time(date) + QLatin1Char(')');
}

} // namespace kelvast
