/*
 * Converts between an instant and the wall clock shown in an inner field. A user's change goes
 * through `instantOf` into `m_instant` and out as `edited`; an instant set from outside goes
 * through `wallTime` into the field, with `m_filling` keeping that from counting as an edit.
 * `m_instant` is the reference, and the field's text may differ from it until editing ends.
 */
#include "Quorvel/Design/ZonedDateTimeEdit.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLocale>

namespace quorvel {

ZonedDateTimeEdit::ZonedDateTimeEdit(const kelvast::Calendar& calendar, QWidget* parent)
    : QWidget(parent), m_calendar(calendar)
{
    setObjectName(QStringLiteral("zonedDateTimeEdit"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_field = new QDateTimeEdit(this);
    m_field->setObjectName(QStringLiteral("zonedDateTimeField"));
    m_field->setTimeSpec(Qt::UTC);
    m_field->setLocale(QLocale(QLocale::German, QLocale::Germany));
    m_field->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    m_field->setCalendarPopup(true);
    // Changes are reported during typing, so `edited` can fire before editing is finished.
    m_field->setKeyboardTracking(true);
    row->addWidget(m_field);
    setFocusProxy(m_field);

    connect(m_field, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& wall) {
        if (m_filling)
            return;
        const std::optional<QDateTime> picked = instantOf(wall, m_calendar);
        // Wall times that map to the instant already held, such as 02:30 and 03:00 around a
        // skipped hour, emit nothing.
        if (!picked || *picked == m_instant)
            return;
        m_instant = *picked;
        emit edited(m_instant);
    });
    // Once editing ends the field shows the instant as the zone's clock
    // shows it (03:00 for a typed 02:30).
    connect(m_field, &QDateTimeEdit::editingFinished, this, [this] {
        if (m_instant.isValid())
            show(m_instant);
    });
}

void ZonedDateTimeEdit::setCalendar(const kelvast::Calendar& calendar)
{
    m_calendar = calendar;
    if (m_instant.isValid())
        show(m_instant);
}

void ZonedDateTimeEdit::setInstant(const QDateTime& instant)
{
    if (!instant.isValid())
        return;
    m_instant = instant.toUTC();
    // A wall time being typed that already stands for the instant stays as
    // the user typed it.
    if (m_field->hasFocus()) {
        const std::optional<QDateTime> typed = instantOf(m_field->dateTime(), m_calendar);
        if (typed && *typed == m_instant)
            return;
    }
    show(m_instant);
}

void ZonedDateTimeEdit::show(const QDateTime& instant)
{
    const QDateTime wall = wallTime(instant, m_calendar);
    if (!wall.isValid() || wall == m_field->dateTime())
        return;
    // `setDateTime` emits `dateTimeChanged` before it returns. Unguarded, an instant at 10:15:42
    // would be shown as 10:15, read back without its seconds and reported as an edit.
    m_filling = true;
    m_field->setDateTime(wall);
    m_filling = false;
}

QDateTime ZonedDateTimeEdit::wallTime(const QDateTime& instant, const kelvast::Calendar& calendar)
{
    const std::optional<kelvast::Calendar::Components> parts = calendar.components(instant);
    if (!parts)
        return {};
    return QDateTime(QDate(parts->year, parts->month, parts->day), QTime(parts->hour, parts->minute), Qt::UTC);
}

std::optional<QDateTime> ZonedDateTimeEdit::instantOf(const QDateTime& wall, const kelvast::Calendar& calendar)
{
    if (!wall.isValid())
        return std::nullopt;
    // Keeps the clock reading instead of converting it: 14:00 in local time is taken as 14:00.
    const QDateTime utc = wall.timeSpec() == Qt::UTC ? wall : QDateTime(wall.date(), wall.time(), Qt::UTC);
    return calendar.date(utc.date().year(), utc.date().month(), utc.date().day(), utc.time().hour(),
                         utc.time().minute());
}

} // namespace quorvel
