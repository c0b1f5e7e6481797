#pragma once

// The date texts of many dates in one time zone, for a list that words
// thousands of them (see GermanFormat.h for the texts themselves).

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace kelvast::GermanFormat {

/// Each text is worded once per local day (or minute) it shows and then
/// taken from memory. The results are those of the functions of the same
/// names in GermanFormat.h. One thread at a time.
class DateTexts {
public:
    explicit DateTexts(const QTimeZone& timeZone);
    ~DateTexts();
    DateTexts(const DateTexts&) = delete;
    DateTexts& operator=(const DateTexts&) = delete;

    const QTimeZone& timeZone() const { return m_zone; }
    /// As `GermanFormat::weekdayDayMonth`: "Fr., 3. Okt.".
    QString weekdayDayMonth(const QDateTime& date);
    /// As `GermanFormat::weekdayTime`: "Fr., 14:05".
    QString weekdayTime(const QDateTime& date);
    /// As `GermanFormat::time`: "14:05".
    QString time(const QDateTime& date);

private:
    /// The minute of the local wall clock (minutes since 1970-01-01 00:00
    /// local time), as the formatter's calendar reads the zone; none for an
    /// invalid or far date, which is worded without the memory.
    std::optional<qint64> localMinute(const QDateTime& date) const;

    QTimeZone m_zone;
    std::unique_ptr<icu::TimeZone> m_icuZone;
    QHash<qint64, QString> m_days;
    QHash<qint64, QString> m_weekdays;
    QHash<qint64, QString> m_clockTimes;
    QHash<qint64, QString> m_times;
};

} // namespace kelvast::GermanFormat
