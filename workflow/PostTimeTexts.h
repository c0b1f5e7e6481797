#pragma once

// The text of a planned post time (`postTimeText` in PostTime.h) for many
// dates in the same two zones.

#include "core/DateTexts.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <vector>

namespace kelvast {

/// `postTimeText` for many dates in the same two zones, each time worded
/// once per minute it shows (see `GermanFormat::DateTexts`).
class PostTimeTexts {
public:
    PostTimeTexts(const QTimeZone& home, const QTimeZone& local);
    QString text(const QDateTime& date);

private:
    /// A stretch between two transitions of a zone, with its offset.
    struct OffsetSpan {
        qint64 from = 0; ///< ms since the epoch, inclusive
        qint64 to = 0; ///< ms since the epoch, exclusive
        int offset = 0;
    };
    /// The zone's offset from UTC at `date`, as `QTimeZone::offsetFromUtc`
    /// gives it, asked once per stretch between the zone's transitions.
    static int offsetAt(const QTimeZone& zone, std::vector<OffsetSpan>& spans, const QDateTime& date);

    GermanFormat::DateTexts m_home;
    GermanFormat::DateTexts m_local;
    bool m_sameZone;
    std::vector<OffsetSpan> m_homeSpans;
    std::vector<OffsetSpan> m_localSpans;
};

} // namespace kelvast
