#pragma once

// What the tests of the assignment model share: JSON from text, fixed dates
// and ids, and readable failure output for texts.

#include "core/Json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>
#include <QUuid>

#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kelvast::tasks::testing {

inline Json parse(const std::string& text)
{
    return Json::parse(text);
}

inline QDateTime utc(int year, int month, int day, int hour = 9, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), QTimeZone::utc());
}

inline QUuid uuid(const char* text)
{
    return QUuid::fromString(QLatin1String(text));
}

} // namespace kelvast::tasks::testing
