#pragma once

// The text of a planned post time (`postTimeText` in PostTime.h) for many
// dates in the same two zones.

#include "core/DateTexts.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace kelvast {

/// `postTimeText` for many dates in the same two zones, each time worded
/// once per minute it shows (see `GermanFormat::DateTexts`).
class PostTimeTexts {
public:
    PostTimeTexts(const QTimeZone& home, const QTimeZone& local);
    QString text(const QDateTime& date);

private:
    GermanFormat::DateTexts m_home;
    GermanFormat::DateTexts m_local;
};

} // namespace kelvast
