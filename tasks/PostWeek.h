#pragma once

// The day and week views of a brand's Instagram post plan: the brand's
// posts grouped by calendar day in the brand's time zone, the posts whose
// day passed without their going online, and on one Monday-based week
// where it starts, whether a post may be dragged to another day, how far
// the week meets the posting rhythm and which posts can be released
// together. Pure functions of their arguments; nothing is stored.

#include "tasks/Assignment.h"
#include "tasks/Brand.h"

#include "core/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace kelvast::tasks {

namespace PostDays {

/// One calendar day of the plan.
struct Day {
    /// The first instant of the day in the brand's zone.
    QDateTime day;
    /// The day's posts, earliest first (equal times in input order).
    QList<Assignment> posts;

    bool operator==(const Day&) const = default;
};

/// `count` days from the day of `from` on, each with the brand's plan posts
/// shown on it (a posted post on the day it went online). A day the
/// calendar cannot form is left out.
QList<Day> days(const QList<Assignment>& posts, const BrandProfile& brand, const QDateTime& from, qint64 count);

/// The brand's plan posts planned before the day of `before` that neither
/// were posted nor have a published release, earliest first.
QList<Assignment> missed(const QList<Assignment>& posts, const BrandProfile& brand, const QDateTime& before);

} // namespace PostDays

namespace PostWeek {

/// "Schon sichtbar."
QString visibleMessage();
/// "Die Uhrzeit ist an diesem Tag schon vorbei."
QString pastMessage();
/// "Erst die Freigabe zurücknehmen."
QString releaseRunningMessage();

/// The outcome of dragging a post to another day.
struct Move {
    enum class Kind { moved, unchanged, refused };
    Kind kind = Kind::unchanged;
    /// The new planned time of a moved post.
    QDateTime date;
    /// Why a move is refused.
    QString reason;

    static Move moved(const QDateTime& date) { return {Kind::moved, date, {}}; }
    static Move unchanged() { return {}; }
    static Move refused(const QString& reason) { return {Kind::refused, {}, reason}; }

    bool operator==(const Move&) const = default;
};

/// How far a week meets the rhythm goals.
struct Progress {
    qint64 planned = 0;
    qint64 target = 0;

    bool isMet() const { return planned >= target; }
    /// "3 von 5 Posts geplant", "0 von 1 Post geplant".
    QString sentence() const;

    bool operator==(const Progress&) const = default;
};

/// The Gregorian calendar in the zone, weeks from Monday, four days in the
/// first week of a year.
Calendar calendar(const QTimeZone& zone);
/// Monday 00:00 of the week of `date` in the zone, `offset` weeks on (back
/// when negative); the week of `date` itself when that cannot be formed.
QDateTime start(const QDateTime& date, const QTimeZone& zone, qint64 offset);
/// The seven days of that week in the brand's zone with the brand's posts.
QList<PostDays::Day> days(const QList<Assignment>& posts, const BrandProfile& brand, const QDateTime& date,
                          qint64 offset);

/// Why the post must stay where it is: its release is running, or it is
/// already visible. Absent when it may move.
std::optional<QString> lockReason(const Assignment& post);
/// Not locked and planned at a time.
bool canMove(const Assignment& post);
/// The post dragged to the day of `target`, at its wall-clock time in the
/// zone (the next existing time where the clocks skip it). The post itself
/// is not changed.
Move move(const Assignment& post, const QDateTime& target, const QTimeZone& zone, const QDateTime& now);

/// The week's posts (as chosen by the caller) against the brand's goals:
/// the first total goal when it asks for posts, else the goals by format;
/// absent without such goals. Posts whose release failed do not count.
std::optional<Progress> progress(const BrandProfile& brand, const QList<Assignment>& posts);

/// The posts, in their order, that can be released now: no reel, not
/// posted, no running or published release, planned after `now`.
QList<Assignment> releasable(const QList<Assignment>& posts, const QDateTime& now);

} // namespace PostWeek

} // namespace kelvast::tasks
