#pragma once

// A closed range of points in time (both ends included): the dates of an
// adventure's recordings, of a card's new shots.

#include <QDateTime>

namespace kelvast {

struct DateRange {
    QDateTime lower;
    QDateTime upper;
    bool contains(const QDateTime& t) const { return lower <= t && t <= upper; }
    bool operator==(const DateRange&) const = default;
};

} // namespace kelvast
