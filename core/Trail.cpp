/*
 * Computes what a trail of marks shows and speaks, and moves a user through a list of steps. Trail
 * looks only at its marks: next step, share done, spoken texts and sidebar signal. StepTrail keeps
 * a position and a set of answered ids; a position equal to the number of steps stands for the
 * summary after the last step. Its movement methods test the answers before going forward, and
 * trail() turns the current position and answers into a Trail for drawing.
 */
#include "core/Trail.h"

#include <QStringList>

#include <algorithm>

namespace kelvast {

namespace detail_trail {

// Takes a zero-based index and speaks it one-based: index 2 of 5 gives "Schritt 3 von 5".
QString stepOf(qsizetype index, qsizetype count)
{
    return QStringLiteral("Schritt ") + QString::number(index + 1) + QStringLiteral(" von ") + QString::number(count);
}

} // namespace detail_trail

// ---------------------------------------------------------------------------
// Trail

std::optional<qsizetype> Trail::next() const
{
    return next(0);
}

// A mark in state single counts as not done and can be returned. For done, open, done, single, a
// search from 0 gives 1 and from 2 gives 3. A negative start is raised to 0; one past the end
// finds nothing.
std::optional<qsizetype> Trail::next(qsizetype from) const
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i < marks.size(); ++i) {
        if (marks[i].state != MarkState::done)
            return i;
    }
    return std::nullopt;
}

qsizetype Trail::doneCount() const
{
    qsizetype count = 0;
    for (const Mark& mark : marks) {
        if (mark.state == MarkState::done)
            ++count;
    }
    return count;
}

// An empty trail needs the explicit test, since 0 done of 0 marks would otherwise count as
// reached.
bool Trail::isSummitReached() const
{
    return !marks.isEmpty() && doneCount() == marks.size();
}

// Three done marks of four give 0.75. The early return avoids dividing zero by zero.
double Trail::summitFill() const
{
    if (marks.isEmpty())
        return 0.0;
    return double(doneCount()) / double(marks.size());
}

// The `from` value must match the one used for drawing, or the spoken next step differs from the
// one shown. An index outside the marks gives an empty text.
QString Trail::accessibilityLabel(qsizetype index, qsizetype from) const
{
    if (index < 0 || index >= marks.size())
        return {};
    const Mark& mark = marks[index];
    const bool isNext = next(from) == index;
    QStringList parts{detail_trail::stepOf(index, marks.size()), mark.title};
    switch (mark.state) {
    case MarkState::done:
        parts.append(QStringLiteral("erledigt"));
        break;
    case MarkState::single:
        parts.append(QStringLiteral("gibt es nur einmal"));
        break;
    case MarkState::open:
        // An open mark that is next is announced just as "als Nächstes", without "offen" before
        // it. A single mark that is next gets both phrases.
        if (!isNext)
            parts.append(QStringLiteral("offen"));
        break;
    }
    if (isNext)
        parts.append(QStringLiteral("als Nächstes"));
    return parts.join(QStringLiteral(", "));
}

QString Trail::accessibilitySummary() const
{
    if (marks.isEmpty())
        return QStringLiteral("noch leer");
    const auto first = next();
    // No next mark means all are done, so the summit's name replaces the count.
    if (!first)
        return summit;
    return QString::number(doneCount()) + QStringLiteral(" von ") + QString::number(marks.size())
        + QStringLiteral(" erledigt, als Nächstes ") + marks[*first].title;
}

// Selection and hovering take precedence, so a single mark is signalled only while neither
// applies.
Trail::SidebarSignal Trail::sidebarSignal(bool isSelected, bool isHovering) const
{
    if (isSelected || isHovering)
        return SidebarSignal::trail;
    for (const Mark& mark : marks) {
        if (mark.state == MarkState::single)
            return SidebarSignal::singleCopy;
    }
    return SidebarSignal::none;
}

// ---------------------------------------------------------------------------
// StepTrail

StepTrail::StepTrail(QList<Step> steps_, QString summit_, QSet<QString> answered_,
                     const std::optional<QString>& startAt)
    : steps(std::move(steps_)), summit(std::move(summit_)), answered(std::move(answered_))
{
    // Searches the member, because the parameter has already been moved from. An unknown id leaves
    // the position at its initial value; with duplicate ids the first wins.
    if (startAt) {
        for (qsizetype i = 0; i < steps.size(); ++i) {
            if (steps[i].id == *startAt) {
                position = i;
                break;
            }
        }
    }
}

// Empty on the summary, which is how the methods built on it tell that no step is showing.
std::optional<StepTrail::Step> StepTrail::current() const
{
    if (position < 0 || position >= steps.size())
        return std::nullopt;
    return steps[position];
}

void StepTrail::answer(const QString& id, bool isAnswered)
{
    if (isAnswered)
        answered.insert(id);
    else
        answered.remove(id);
}

// Records the current step as answered without any input; on the summary it does nothing.
void StepTrail::markRead()
{
    if (const auto step = current())
        answered.insert(step->id);
}

bool StepTrail::isFirst() const
{
    return position == 0;
}

// With no steps at all, position 0 is both the first position and the summary.
bool StepTrail::isSummary() const
{
    return position == steps.size();
}

bool StepTrail::isPassable(const Step& step) const
{
    return step.isOptional || answered.contains(step.id);
}

bool StepTrail::canAdvance() const
{
    const auto step = current();
    return step && isPassable(*step);
}

bool StepTrail::canSkip() const
{
    const auto step = current();
    return step && step->isOptional && !answered.contains(step->id);
}

// Only an optional step without an answer offers skipping. A required unanswered step also reads
// "Weiter", although canAdvance() is false for it.
QString StepTrail::advanceTitle() const
{
    return canSkip() ? QStringLiteral("Überspringen") : QStringLiteral("Weiter");
}

// Advancing from the last step lands on the summary; from there canAdvance() is false, so the
// position can't run past it.
bool StepTrail::advance()
{
    if (!canAdvance())
        return false;
    ++position;
    return true;
}

bool StepTrail::back()
{
    if (position <= 0)
        return false;
    --position;
    return true;
}

// Going back is free, and the summary is a valid target. Going forward checks each step before the
// target, including those already passed, because answer() can withdraw an earlier answer. From
// position 1 to 3, steps 0, 1 and 2 must be passable.
bool StepTrail::go(qsizetype target)
{
    if (target < 0 || target > steps.size())
        return false;
    if (target <= position) {
        position = target;
        return true;
    }
    for (qsizetype i = 0; i < target; ++i) {
        if (!isPassable(steps[i]))
            return false;
    }
    position = target;
    return true;
}

// Ignores the position: it holds as soon as the required steps are answered, and also for an empty
// list.
bool StepTrail::canFinish() const
{
    for (const Step& step : steps) {
        if (!step.isOptional && !answered.contains(step.id))
            return false;
    }
    return true;
}

Trail StepTrail::trail() const
{
    Trail result;
    result.summit = summit;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        // A step is drawn done once the user has passed it. One ahead stays
        // open even when it is answered already (a suggested name, what a
        // draft brought): a tick there would say the user gave an answer
        // they have not seen yet.
        const bool passed = i < position && isPassable(step);
        // An optional step passed without an answer is drawn done; a required one whose answer was
        // withdrawn is drawn open again.
        result.marks.append({step.mark, passed ? Trail::MarkState::done : Trail::MarkState::open});
    }
    return result;
}

QString StepTrail::progressLabel() const
{
    if (isSummary())
        return QStringLiteral("Zusammenfassung");
    return detail_trail::stepOf(position, steps.size());
}

QString StepTrail::accessibilityLabel() const
{
    if (const auto step = current())
        return progressLabel() + QStringLiteral(": ") + step->question;
    return QStringLiteral("Zusammenfassung");
}

// ---------------------------------------------------------------------------

size_t qHash(Trail::MarkState state, size_t seed) noexcept
{
    return ::qHash(int(state), seed);
}
size_t qHash(Trail::SidebarSignal signal, size_t seed) noexcept
{
    return ::qHash(int(signal), seed);
}

size_t qHash(const Trail::Mark& mark, size_t seed) noexcept
{
    return qHashMulti(seed, mark.title, mark.state);
}

size_t qHash(const Trail& trail, size_t seed) noexcept
{
    seed = qHashRange(trail.marks.begin(), trail.marks.end(), seed);
    return qHashMulti(seed, trail.summit);
}

size_t qHash(const StepTrail::Step& step, size_t seed) noexcept
{
    return qHashMulti(seed, step.id, step.mark, step.question, step.isOptional);
}

size_t qHash(const StepTrail& trail, size_t seed) noexcept
{
    seed = qHashRange(trail.steps.begin(), trail.steps.end(), seed);
    seed = qHashMulti(seed, trail.summit, trail.position);
    // QSet has no fixed iteration order, so equal sets could hash differently under an
    // order-dependent hash. The steps above are hashed in order, because their order matters.
    return qHashRangeCommutative(trail.answered.begin(), trail.answered.end(), seed);
}

} // namespace kelvast
