#pragma once

// The two far-off moments that stand for "no date": the distant past, the
// date of a value that was never set, and the distant future, which sorts
// after every real date (undated items last).

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

namespace kelvast {

/// 0001-01-01T00:00:00Z.
inline QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
}

/// 4001-01-01T00:00:00Z.
inline QDateTime distantFuture()
{
    return QDateTime(QDate(4001, 1, 1), QTime(0, 0), QTimeZone::utc());
}

} // namespace kelvast
