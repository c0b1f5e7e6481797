#pragma once

// The posting rhythm of a brand: how its goals per week are named, which of
// them the current week does not meet yet, and which content pillars have
// had no post for a while, each said in one short German sentence.

#include "tasks/Assignment.h"
#include "tasks/AssignmentFormat.h"
#include "tasks/Brand.h"

#include "core/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::tasks {

/// One goal the week does not meet: how many posts it still lacks.
struct RhythmGap {
    /// Absent for the total goal.
    std::optional<AssignmentFormat> format;
    /// Greater than 0.
    qint64 missing = 0;

    bool operator==(const RhythmGap&) const = default;
};

struct Rhythm {
    /// The noun of a format ("Reel", "Fotos"), or of all posts together
    /// ("Post") without a format: the singular for a count of exactly 1,
    /// the plural otherwise (0 and negative counts included).
    static QString noun(const std::optional<AssignmentFormat>& format, qint64 count);

    /// "zwei", "drei", "vier", "sechs", "acht"; every other number in digits.
    static QString numberWord(qint64 number);

    /// The Monday-based week of `date` in the calendar's zone: from Monday
    /// 00:00 (included) to seven calendar days later (excluded).
    static DateInterval week(const QDateTime& date, const Calendar& calendar);

    /// The brand's assignments that are not archived and whose shown date lies
    /// in the week, in their given order; platform, format and deletion play
    /// no part.
    static QList<Assignment> posts(const BrandProfile& brand, const QList<Assignment>& assignments,
                                   const DateInterval& week);

    /// The goals of the brand the week containing `date` does not meet, in
    /// goal order.
    static QList<RhythmGap> gaps(const BrandProfile& brand, const QList<Assignment>& assignments, const QDateTime& date,
                                 const Calendar& calendar);

    /// "Diese Woche fehlen für Nordlicht noch 3 Posts, davon ein Reel."; absent
    /// without gaps.
    static std::optional<QString> sentence(const BrandProfile& brand, const QList<RhythmGap>& gaps);

    /// The brand's pillars (in their order and spelling) no post of the brand
    /// has used since `weeks` × 7 × 24 hours before `now`; later posts count
    /// too. Pillars compare lower-cased.
    static QStringList quietPillars(const BrandProfile& brand, const QList<Assignment>& assignments,
                                    const QDateTime& now, qint64 weeks);

    /// "Reisen, Essen und Kultur hatten für Nordlicht seit vier Wochen
    /// nichts."; absent without quiet pillars.
    static std::optional<QString> pillarSentence(const BrandProfile& brand, const QStringList& quiet, qint64 weeks);

    /// One line per brand that is not archived: its gap sentence for the week
    /// of `now`, else its pillar sentence for the last four weeks; a brand
    /// with neither has no line.
    static QStringList report(const QList<BrandProfile>& brands, const QList<Assignment>& assignments,
                              const QDateTime& now, const Calendar& calendar);
};

} // namespace kelvast::tasks
