#include "tasks/Rhythm.h"

#include "tasks/PostPlan.h"

#include "core/Saturating.h"

#include <QSet>

#include <limits>

namespace kelvast::tasks {

namespace detail_rhythm {

constexpr qint64 secondsPerWeek = 7 * 86400;

bool countsInWeek(const Assignment& assignment, const BrandProfile& brand, const DateInterval& week)
{
    if (assignment.archived || assignment.brandID != brand.id)
        return false;
    const auto date = PostPlan::shownDate(assignment);
    return date && week.contains(*date);
}

// Goals compare brand files other people write: every sum and difference
// stops at the ends of the 64-bit range instead of overflowing.
QList<RhythmGap> gapsInWeek(const BrandProfile& brand, const QList<Assignment>& assignments, const DateInterval& week)
{
    if (brand.goals.isEmpty())
        return {};
    qint64 total = 0;
    qint64 byFormat[int(AssignmentFormat::delivery) + 1] = {};
    for (const auto& assignment : assignments) {
        if (!countsInWeek(assignment, brand, week))
            continue;
        ++total;
        ++byFormat[int(assignment.format)];
    }
    QList<RhythmGap> gaps;
    for (const auto& goal : brand.goals) {
        const qint64 count = goal.format ? byFormat[int(*goal.format)] : total;
        const qint64 missing = saturatingSub(goal.perWeek, count);
        if (missing > 0)
            gaps.append(RhythmGap{goal.format, missing});
    }
    return gaps;
}

QString phrase(const RhythmGap& gap)
{
    if (gap.missing != 1)
        return QString::number(gap.missing) + QLatin1Char(' ') + Rhythm::noun(gap.format, gap.missing);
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
    const Calendar monday = calendar.withFirstWeekday(Calendar::monday);
    QDateTime start = date.toUTC();
    if (const auto interval = monday.weekInterval(date))
        start = interval->start;
    else if (const auto day = monday.startOfDay(date))
        start = *day;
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
    return detail_rhythm::gapsInWeek(brand, assignments, week(date, calendar));
}

std::optional<QString> Rhythm::sentence(const BrandProfile& brand, const QList<RhythmGap>& gaps)
{
    if (gaps.isEmpty())
        return std::nullopt;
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
    return std::nullopt;
}

QStringList Rhythm::quietPillars(const BrandProfile& brand, const QList<Assignment>& assignments, const QDateTime& now,
                                 qint64 weeks)
{
    if (brand.pillars.isEmpty())
        return {};
    // A window too long for the date range has no start: every dated post
    // counts.
    std::optional<QDateTime> windowStart;
    qint64 seconds = 0;
    if (!__builtin_mul_overflow(weeks, detail_rhythm::secondsPerWeek, &seconds)
        && seconds != std::numeric_limits<qint64>::min()) {
        const QDateTime start = now.addSecs(-seconds);
        if (start.isValid())
            windowStart = start;
    }
    QStringList quiet = brand.pillars;
    QStringList quietLower;
    for (const auto& pillar : brand.pillars)
        quietLower.append(pillar.toLower());
    // Spellings already looked at, so each is lower-cased once.
    QSet<QString> seen;
    for (const auto& assignment : assignments) {
        if (quiet.isEmpty())
            break;
        if (assignment.archived || assignment.brandID != brand.id)
            continue;
        const auto& pillar = assignment.pillar();
        if (!pillar || pillar->isEmpty() || seen.contains(*pillar))
            continue;
        const auto date = PostPlan::shownDate(assignment);
        if (!date || (windowStart && *date < *windowStart))
            continue;
        seen.insert(*pillar);
        const QString lower = pillar->toLower();
        for (qsizetype i = quiet.size() - 1; i >= 0; --i) {
            if (quietLower[i] == lower) {
                quiet.removeAt(i);
                quietLower.removeAt(i);
            }
        }
    }
    return quiet;
}

std::optional<QString> Rhythm::pillarSentence(const BrandProfile& brand, const QStringList& quiet, qint64 weeks)
{
    if (quiet.isEmpty())
        return std::nullopt;
    QString text;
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
    QStringList lines;
    for (const auto& brand : brands) {
        if (brand.archived)
            continue;
        if (auto line = sentence(brand, detail_rhythm::gapsInWeek(brand, assignments, thisWeek))) {
            lines.append(*line);
            continue;
        }
        if (auto line = pillarSentence(brand, quietPillars(brand, assignments, now, pillarWeeks), pillarWeeks))
            lines.append(*line);
    }
    return lines;
}

} // namespace kelvast::tasks
