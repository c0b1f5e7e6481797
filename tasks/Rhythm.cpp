/*
 * Measures brands' posts against their weekly goals and content pillars and words the result as
 * German sentences. An assignment passes through `Tally::count`, which reads the ranges held in
 * `Bounds`; `Tally::gaps` and `Tally::quietPillars` then turn the counters into data, and
 * `sentence` and `pillarSentence` turn that data into text. `report` runs this whole chain for
 * many brands in one pass, while the single-brand functions run parts of it. A tally is complete
 * only once the loop over the assignments has ended, so its results must not be read earlier.
 */
#include "tasks/Rhythm.h"

#include "tasks/PlanPosts.h"

#include "core/Saturating.h"

#include <QHash>
#include <QSet>

#include <limits>

namespace kelvast::tasks {

namespace detail_rhythm {

// 604,800 seconds, a week of exactly 168 hours. A calendar week in which the clocks change is an
// hour shorter or longer, so `Rhythm::week` uses this only as a fallback.
constexpr qint64 secondsPerWeek = 7 * 86400;

// An absent `brandID` equals no brand's id, so assignments without a brand drop out here as well.
// `Tally::count` applies the same week rule to the goals; change both together, or `posts` and
// `gaps` will disagree about one week.
bool countsInWeek(const Assignment& assignment, const BrandProfile& brand, const DateInterval& week)
{
    if (assignment.brandID != brand.id || assignment.archived)
        return false;
    const auto& date = PlanPosts::shownDate(assignment);
    return date && week.contains(*date);
}

// The week to count and the start of the pillar window, either of them
// possibly absent (no week to count; every date counts for pillars). Valid
// bounds are also kept as milliseconds, so each date is converted once
// instead of once per comparison.
struct Bounds {
    // Neither pointer is owned. Whoever builds the bounds keeps the interval and the window start
    // alive for as long as they are used.
    const DateInterval* week = nullptr;
    const QDateTime* pillarWindow = nullptr;
    // While this is false the millisecond fields stay 0 and mean nothing; `Tally::count` then
    // compares the QDateTime values themselves.
    bool plain = false;
    qint64 weekStart = 0;
    qint64 weekEnd = 0;
    qint64 windowStart = 0;

    Bounds(const DateInterval* week, const QDateTime* pillarWindow) : week(week), pillarWindow(pillarWindow)
    {
        // All or nothing: one invalid bound turns the millisecond path off for the week and the
        // window alike. An absent bound does not count as invalid.
        plain = (!week || (week->start.isValid() && week->end.isValid())) && (!pillarWindow || pillarWindow->isValid());
        if (!plain)
            return;
        if (week) {
            weekStart = week->start.toMSecsSinceEpoch();
            weekEnd = week->end.toMSecsSinceEpoch();
        }
        if (pillarWindow)
            windowStart = pillarWindow->toMSecsSinceEpoch();
    }
};

// What one pass over the assignments learns about one brand: its posts in
// the week by format, and the pillars its posts used since the window start.
struct Tally {
    qint64 total = 0;
    // Indexed by the numeric value of the format, so `delivery` has to keep the highest value; a
    // format placed after it would be counted past the end of the array.
    qint64 byFormat[int(AssignmentFormat::delivery) + 1] = {};
    // Spellings already looked at, so each is lower-cased once.
    QStringList seenPillars;
    QSet<QString> usedPillars;

    // Brand and archive state are not checked here: the caller passes only assignments that belong
    // to this tally. Undated assignments count neither for the week nor for a pillar.
    void count(const Assignment& assignment, const Bounds& bounds, bool pillarsWanted)
    {
        const auto& date = PlanPosts::shownDate(assignment);
        if (!date)
            return;
        const bool plain = bounds.plain && date->isValid();
        const qint64 at = plain ? date->toMSecsSinceEpoch() : 0;
        // The end is excluded: a post at exactly Monday 00:00 belongs to the week that starts
        // then, not to the one that ends.
        const bool inWeek =
            bounds.week && (plain ? bounds.weekStart <= at && at < bounds.weekEnd : bounds.week->contains(*date));
        if (inWeek) {
            ++total;
            ++byFormat[int(assignment.format)];
        }
        // Placed after the week count and independent of it: a post outside the week can still
        // show that its pillar is in use.
        if (!pillarsWanted)
            return;
        const auto& pillar = assignment.pillar();
        if (!pillar || pillar->isEmpty())
            return;
        // There is no upper limit, so a post planned for next month keeps its pillar from being
        // quiet. Without a window no date is too old.
        if (bounds.pillarWindow && (plain ? at < bounds.windowStart : *date < *bounds.pillarWindow))
            return;
        // Has to follow the window check. If a spelling were noted for a post that is too old, a
        // later recent post with the same spelling would be skipped and the pillar reported as
        // quiet.
        if (seenPillars.contains(*pillar))
            return;
        seenPillars.append(*pillar);
        usedPillars.insert(pillar->toLower());
    }

    // Goals come from brand files other people write: every difference
    // stops at the ends of the 64-bit range instead of overflowing.
    QList<RhythmGap> gaps(const BrandProfile& brand) const
    {
        QList<RhythmGap> result;
        for (const auto& goal : brand.goals) {
            // A goal without a format is measured against all posts of the week, so one reel
            // counts for the reel goal and for the total goal.
            const qint64 posts = goal.format ? byFormat[int(*goal.format)] : total;
            // A goal of 3 with 1 post gives 2 missing; with 5 posts it gives -2, which is met and
            // makes no gap.
            const qint64 missing = saturatingSub(goal.perWeek, posts);
            if (missing > 0)
                result.append(RhythmGap{goal.format, missing});
        }
        return result;
    }

    // Lower-casing happens only for the lookup; the result keeps the brand's own spelling and
    // order, because it is printed as it stands.
    QStringList quietPillars(const BrandProfile& brand) const
    {
        QStringList quiet;
        for (const auto& pillar : brand.pillars) {
            if (!usedPillars.contains(pillar.toLower()))
                quiet.append(pillar);
        }
        return quiet;
    }
};

// `weeks` × 7 × 24 hours before `now`; absent (every date counts) when that
// lies outside the dates a QDateTime holds.
std::optional<QDateTime> pillarWindow(const QDateTime& now, qint64 weeks)
{
    qint64 seconds = 0;
    // The product is checked before it is used: an overflow, or the one value whose negation does
    // not fit 64 bits, ends without a window. For 4 weeks the result is 2,419,200 seconds.
    if (__builtin_mul_overflow(weeks, secondsPerWeek, &seconds) || seconds == std::numeric_limits<qint64>::min())
        return std::nullopt;
    const QDateTime start = now.addSecs(-seconds);
    return start.isValid() ? std::optional(start) : std::nullopt;
}

// With exactly one missing post the format must be present, since it is dereferenced to choose the
// article. `sentence` ensures this by handling gaps without a format itself. Three missing reels
// read "3 Reels", a single one "ein Reel".
QString phrase(const RhythmGap& gap)
{
    if (gap.missing != 1)
        return QString::number(gap.missing) + QLatin1Char(' ') + Rhythm::noun(gap.format, gap.missing);
    // The three feminine nouns, Story, Folge and Abgabe, take "eine"; the others take "ein".
    switch (*gap.format) {
    case AssignmentFormat::story:
    case AssignmentFormat::podcast:
    case AssignmentFormat::delivery:
        return QStringLiteral("eine ") + Rhythm::noun(gap.format, 1);
    default:
        return QStringLiteral("ein ") + Rhythm::noun(gap.format, 1);
    }
}

} // namespace detail_rhythm

QString Rhythm::noun(const std::optional<AssignmentFormat>& format, qint64 count)
{
    const bool one = count == 1;
    if (!format)
        return one ? QStringLiteral("Post") : QStringLiteral("Posts");
    switch (*format) {
    case AssignmentFormat::photo:
        return one ? QStringLiteral("Foto") : QStringLiteral("Fotos");
    case AssignmentFormat::carousel:
        return one ? QStringLiteral("Karussell") : QStringLiteral("Karussells");
    case AssignmentFormat::reel:
        return one ? QStringLiteral("Reel") : QStringLiteral("Reels");
    case AssignmentFormat::story:
        return one ? QStringLiteral("Story") : QStringLiteral("Storys");
    case AssignmentFormat::youtube:
        return one ? QStringLiteral("Video") : QStringLiteral("Videos");
    case AssignmentFormat::podcast:
        return one ? QStringLiteral("Folge") : QStringLiteral("Folgen");
    case AssignmentFormat::stock:
        return one ? QStringLiteral("Stock-Foto") : QStringLiteral("Stock-Fotos");
    case AssignmentFormat::delivery:
        return one ? QStringLiteral("Abgabe") : QStringLiteral("Abgaben");
    }
    // Reached only by a value outside the named formats. A new format needs its own case above, or
    // its noun would be empty.
    return {};
}

QString Rhythm::numberWord(qint64 number)
{
    switch (number) {
    case 2:
        return QStringLiteral("zwei");
    case 3:
        return QStringLiteral("drei");
    case 4:
        return QStringLiteral("vier");
    case 6:
        return QStringLiteral("sechs");
    case 8:
        return QStringLiteral("acht");
    default:
        return QString::number(number);
    }
}

DateInterval Rhythm::week(const QDateTime& date, const Calendar& calendar)
{
    // Overrides the first weekday of the calendar passed in, so goals run from Monday whatever the
    // user's setting is. If no week interval is found, the start falls back to the start of the
    // day and last to `date` itself.
    const Calendar monday = calendar.withFirstWeekday(Calendar::monday);
    QDateTime start = date.toUTC();
    if (const auto interval = monday.weekInterval(date))
        start = interval->start;
    else if (const auto day = monday.startOfDay(date))
        start = *day;
    // Seven calendar days rather than 168 hours, so that the end is again midnight when daylight
    // saving time begins or ends within the week.
    const auto end = monday.addingDays(start, 7);
    return DateInterval{start, end ? *end : start.addSecs(detail_rhythm::secondsPerWeek)};
}

QList<Assignment> Rhythm::posts(const BrandProfile& brand, const QList<Assignment>& assignments,
                                const DateInterval& week)
{
    QList<Assignment> result;
    for (const auto& assignment : assignments) {
        if (detail_rhythm::countsInWeek(assignment, brand, week))
            result.append(assignment);
    }
    return result;
}

QList<RhythmGap> Rhythm::gaps(const BrandProfile& brand, const QList<Assignment>& assignments, const QDateTime& date,
                              const Calendar& calendar)
{
    if (brand.goals.isEmpty())
        return {};
    const DateInterval range = week(date, calendar);
    // `range` is a named local because the bounds keep its address. There is no pillar window, and
    // `count` is told to skip pillars.
    const detail_rhythm::Bounds bounds(&range, nullptr);
    detail_rhythm::Tally tally;
    for (const auto& assignment : assignments) {
        if (assignment.brandID == brand.id && !assignment.archived)
            tally.count(assignment, bounds, false);
    }
    return tally.gaps(brand);
}

std::optional<QString> Rhythm::sentence(const BrandProfile& brand, const QList<RhythmGap>& gaps)
{
    if (gaps.isEmpty())
        return std::nullopt;
    // Holds the first total gap; further gaps without a format are ignored.
    std::optional<qint64> overall;
    qint64 total = 0;
    QStringList phrases;
    for (const auto& gap : gaps) {
        if (!gap.format) {
            if (!overall)
                overall = gap.missing;
            continue;
        }
        total = saturatingAdd(total, gap.missing);
        phrases.append(detail_rhythm::phrase(gap));
    }
    const QString joined = phrases.join(QStringLiteral(" und "));
    const QString lead = QStringLiteral("Diese Woche ");
    const QString forBrand = QStringLiteral(" für ") + brand.name + QStringLiteral(" noch ");
    // The total is named only when it exceeds the format gaps together. With 3 missing overall and
    // one reel the text is "noch 3 Posts, davon ein Reel"; with 2 overall and 3 missing reels,
    // those reels fill the total too and only they are named.
    if (overall && total < *overall) {
        QString text = lead + (*overall == 1 ? QStringLiteral("fehlt") : QStringLiteral("fehlen")) + forBrand
            + (*overall == 1 ? QStringLiteral("ein Post") : QString::number(*overall) + QStringLiteral(" Posts"));
        if (!phrases.isEmpty())
            text += QStringLiteral(", davon ") + joined;
        return text + QLatin1Char('.');
    }
    if (!phrases.isEmpty())
        return lead + (total == 1 ? QStringLiteral("fehlt") : QStringLiteral("fehlen")) + forBrand + joined
            + QLatin1Char('.');
    // Only a list whose gaps all lack a format, with a first value of 0 or less, gets here;
    // `Tally::gaps` makes no such gap.
    return std::nullopt;
}

QStringList Rhythm::quietPillars(const BrandProfile& brand, const QList<Assignment>& assignments, const QDateTime& now,
                                 qint64 weeks)
{
    if (brand.pillars.isEmpty())
        return {};
    // An absent window becomes a null pointer in the bounds, which lets every dated post count.
    // The optional must outlive the bounds, which point into it.
    const auto window = detail_rhythm::pillarWindow(now, weeks);
    const detail_rhythm::Bounds bounds(nullptr, window ? &*window : nullptr);
    detail_rhythm::Tally tally;
    for (const auto& assignment : assignments) {
        if (assignment.brandID == brand.id && !assignment.archived)
            tally.count(assignment, bounds, true);
    }
    return tally.quietPillars(brand);
}

std::optional<QString> Rhythm::pillarSentence(const BrandProfile& brand, const QStringList& quiet, qint64 weeks)
{
    if (quiet.isEmpty())
        return std::nullopt;
    QString text;
    // One name takes "hatte", several take "hatten". The last is joined by "und" and the ones
    // before it by commas, so two names get no comma.
    if (quiet.size() == 1)
        text = quiet.first() + QStringLiteral(" hatte");
    else
        text = quiet.mid(0, quiet.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" und ") + quiet.last()
            + QStringLiteral(" hatten");
    return text + QStringLiteral(" für ") + brand.name + QStringLiteral(" seit ") + numberWord(weeks)
        + QStringLiteral(" Wochen nichts.");
}

QStringList Rhythm::report(const QList<BrandProfile>& brands, const QList<Assignment>& assignments,
                           const QDateTime& now, const Calendar& calendar)
{
    constexpr qint64 pillarWeeks = 4;
    const DateInterval thisWeek = week(now, calendar);
    const auto window = detail_rhythm::pillarWindow(now, pillarWeeks);

    // One pass over the assignments for all brands together.
    const detail_rhythm::Bounds bounds(&thisWeek, window ? &*window : nullptr);
    // Only brands that are not archived get a tally, so posts of an archived or unknown brand find
    // no entry below and are dropped.
    QHash<QUuid, detail_rhythm::Tally> tallies;
    for (const auto& brand : brands) {
        if (!brand.archived)
            tallies.insert(brand.id, {});
    }
    for (const auto& assignment : assignments) {
        // The check for a missing brand must stay ahead of the lookup, which dereferences the
        // optional.
        if (!assignment.brandID || assignment.archived)
            continue;
        const auto tally = tallies.find(*assignment.brandID);
        if (tally != tallies.end())
            tally->count(assignment, bounds, true);
    }

    QStringList lines;
    for (const auto& brand : brands) {
        if (brand.archived)
            continue;
        // The entry exists already, because the first loop inserted one under the same condition;
        // the lookup therefore adds nothing to the hash.
        const auto& tally = tallies[brand.id];
        // A gap sentence ends the brand's turn, so quiet pillars are mentioned only when the
        // weekly goals yield no sentence.
        if (auto line = sentence(brand, tally.gaps(brand))) {
            lines.append(*line);
            continue;
        }
        if (auto line = pillarSentence(brand, tally.quietPillars(brand), pillarWeeks))
            lines.append(*line);
    }
    return lines;
}

} // namespace kelvast::tasks
