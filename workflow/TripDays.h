#pragma once

// The days of an adventure, a small preview of each day, and the highlights
// of the whole adventure that open with its cover.
//
// Two orders are used throughout:
//   - chronological: shots with a capture date before those without, earlier
//     dates first, equal dates (or none) by path in plain string order;
//   - best first (within one list): higher rank first, then higher score (an
//     absent score counts as -2), then the shot that comes earlier in the
//     chronological order of that list (a path listed twice takes the place
//     of its first occurrence).
// Shots are told apart by their path, compared exactly as given.
//
// Days begin where the given calendar's time zone says; nothing here reads
// the system's calendar.

#include "core/Calendar.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace kelvast::TripDays {

struct Shot {
    /// The recording's key (its path in the library).
    QString path;
    /// When it was taken; absent (or invalid) when unknown.
    std::optional<QDateTime> captured;
    bool isVideo = false;
    /// Selection rank: -1 rejected, 0 unrated, 1 to 5 stars.
    qint64 rank = 0;
    /// Aesthetic score, higher is better; absent when not computed.
    std::optional<float> score;

    bool operator==(const Shot&) const = default;
};

struct Day {
    /// The start of the day in the calendar used; absent for the group of
    /// shots without a capture date.
    std::optional<QDateTime> date;
    /// In chronological order.
    QList<Shot> shots;

    bool operator==(const Day&) const = default;

    /// The date, or the most distant future date (4001-01-01 00:00 UTC) for
    /// the group without date.
    QDateTime id() const;
    qsizetype photoCount() const;
    qsizetype videoCount() const;

    /// Up to `limit` shots of the day, rejected ones never, in the day's
    /// order: all of them when they fit; otherwise the best rated ones, and
    /// the places left filled evenly from the others.
    QList<Shot> preview(qsizetype limit) const;
};

/// The shots grouped into days, earliest first, then one day without date
/// for the shots without a capture date. Rejected shots stay in their days.
QList<Day> days(const QList<Shot>& shots, const Calendar& calendar);

/// Up to `count` highlights, rejected shots never, the cover first and the
/// others in chronological order. Photos are drawn on first, videos only
/// for the places left. The cover is the chosen one when it is among the
/// shots, else the best rated photo, else the fallback cover when it is
/// among the shots, else the first of the photos' even spread (for an
/// adventure without photos: the same from its videos). Then from each kind:
/// the best shot of each day, the other rated shots best first, the
/// fallback cover, and an even spread of the rest.
QList<Shot> highlights(const QList<Shot>& shots, const std::optional<QString>& chosenCover,
                       const std::optional<QString>& fallbackCover, qsizetype count, const Calendar& calendar);

size_t qHash(const Shot& shot, size_t seed = 0) noexcept;
size_t qHash(const Day& day, size_t seed = 0) noexcept;

} // namespace kelvast::TripDays
