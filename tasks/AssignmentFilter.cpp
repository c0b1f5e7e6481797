/*
 * Decides which assignments a filter lets through, splits a list into titled groups, and lays due
 * and post dates out over calendar days. Matching tests the plain fields first and folds text only
 * for assignments that pass them; query and text go through the same folding and are compared as
 * substrings. Grouping and agenda leave the given list unchanged and copy assignments into their
 * results, so callers own what they get. The hash functions cover the fields of each value,
 * including the raw query and address.
 */
#include "tasks/AssignmentFilter.h"

#include "team/TeamProject.h"

#include "core/Unicode.h"

#include <QHash>
#include <QHashFunctions>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace kelvast::tasks {

namespace detail_assignment_filter {

/// The search form of a text: composed, then fully case folded.
QString folded(const QString& text)
{
    // Query and searched text must both pass through here, or equal words would miss each other:
    // "Straße" and "STRASSE" both become "strasse". Composing first makes an "e" plus combining
    // accent equal to the single letter "é".
    return unicode::caseFold(unicode::nfc(text));
}

/// The text of every page but the caption's, joined as `pageText()` joins
/// them: the caption is not searched.
QString searchedPageText(const Assignment& assignment)
{
    QStringList pieces;
    for (const AssignmentPage& page : assignment.allPages())
        if (page.id != Assignment::captionPageID)
            pieces.append(page.title + QLatin1Char('\n') + page.body);
    return pieces.join(QLatin1Char('\n'));
}

/// Whether the searched text of the assignment (title, client, adventure and
/// the pages but the caption's, as `searchedPageText`, joined by line
/// breaks) holds the folded search. Composing and folding stop at a line
/// break, so a search without one is found in the joined text exactly when
/// it is found in one of the pieces: those are looked through one by one,
/// without joining them.
bool searchedTextContains(const Assignment& assignment, const QString& foldedSearch)
{
    // Trimming takes line breaks only from the ends of a query, so "a\nb" can still arrive here.
    // It may span the end of the title and the start of the client, which only the joined text can
    // show.
    if (foldedSearch.contains(QLatin1Char('\n'))) {
        // An absent client or adventure adds an empty string but keeps its line break, so the
        // number of breaks between title and pages stays the same.
        const QString text = assignment.title + QLatin1Char('\n') + assignment.client().value_or(QString())
            + QLatin1Char('\n') + assignment.adventureID.value_or(QString()) + QLatin1Char('\n')
            + searchedPageText(assignment);
        return folded(text).contains(foldedSearch);
    }
    // Each piece is folded only when its turn comes, and the first hit ends the search; a match in
    // the title costs a single fold.
    const auto holds = [&foldedSearch](const QString& piece) { return folded(piece).contains(foldedSearch); };
    if (holds(assignment.title) || holds(assignment.client().value_or(QString()))
        || holds(assignment.adventureID.value_or(QString())))
        return true;
    // The pages in the order of `allPages()`, read where they are: the
    // briefing's page, then the assignment's own (the caption's page, which
    // `allPages()` adds last, is not searched).
    static const QString briefingTitle = AssignmentPage(Assignment::briefingPageID, PageKind::briefing,
                                                        QStringLiteral("Briefing"), QString(), QDateTime())
                                             .title;
    if (holds(briefingTitle) || holds(assignment.briefing.notes))
        return true;
    // A page stored under the caption's id is passed over here as well, so both search paths leave
    // out the same text.
    for (const AssignmentPage& page : assignment.pages)
        if (page.id != Assignment::captionPageID && (holds(page.title) || holds(page.body)))
            return true;
    return false;
}

/// Stable order of (key, title) pairs by the title in Finder order.
void sortByTitle(QList<std::pair<QString, QString>>& pairs)
{
    // The pairs arrive in order of first appearance. The stable sort keeps that order for titles
    // that compare equal, so the result does not vary between calls.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return unicode::compareFinderOrder(a.second, b.second) < 0; });
}

} // namespace detail_assignment_filter

// ---------------------------------------------------------------------------
// AssignmentFilter

bool AssignmentFilter::isEmpty() const
{
    // A query of blanks counts as unset, in line with `foldedSearch()`, which trims it to nothing
    // and so makes `matches` skip the text search.
    return !adventureID && person.kind == Person::Kind::all && !format && !status && !work && !platform && !brandID
        && unicode::trimmed(search).isEmpty();
}

// Folds the query anew on each call. A loop over many assignments should fold once and use the
// overload that takes the folded text.
bool AssignmentFilter::matches(const Assignment& assignment) const
{
    return matches(assignment, foldedSearch());
}

QString AssignmentFilter::foldedSearch() const
{
    // Only the ends are trimmed. Blanks inside the query stay and must occur in the text just as
    // they were typed.
    return detail_assignment_filter::folded(unicode::trimmed(search));
}

// Reads the query from the parameter, not from `search`. It has to come from `foldedSearch()` of
// this filter: an unfolded "Reel" would never be found, because the searched text has become
// "reel".
bool AssignmentFilter::matches(const Assignment& assignment, const QString& foldedSearch) const
{
    // Compares optional with optional, so an assignment without an adventure fails as soon as the
    // filter names one. Platform and brand below work the same way.
    if (adventureID && assignment.adventureID != adventureID)
        return false;
    if (format && assignment.format != *format)
        return false;
    if (status && assignment.status != *status)
        return false;
    // The kind of work is derived from the format, so a filter for `podcast` work with the `stock`
    // format matches nothing. The `tasks::` is needed because the member `work` hides the function
    // of that name here.
    if (work && tasks::work(assignment.format) != *work)
        return false;
    if (platform && assignment.platform != platform)
        return false;
    if (brandID && assignment.brandID != brandID)
        return false;

    // An empty folded query restricts nothing and skips the text folding, the costliest step of
    // the match.
    if (!foldedSearch.isEmpty() && !detail_assignment_filter::searchedTextContains(assignment, foldedSearch))
        return false;

    switch (person.kind) {
    case Person::Kind::all:
        return true;
    case Person::Kind::nobody:
        return !assignment.assignee.has_value();
    case Person::Kind::email:
        // `assign()` stores the assignee normalized, so only the address from the filter, kept as
        // typed, has to be normalized before comparing.
        return assignment.assignee && *assignment.assignee == team::TeamMember::normalized(person.address);
    }
    return true;
}

// Follows the defaulted `==`, which compares the raw fields. " reel" and "reel" find the same
// assignments but are different filters, and a cache keyed by filter holds them apart.
size_t qHash(const AssignmentFilter& filter, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, filter.adventureID.value_or(QString()));
    // `value_or` gives an absent adventure and an empty path the same text; the extra flag tells
    // them apart. The brand gets a flag for the same reason, with the null id.
    seed = combine(seed, int(filter.adventureID.has_value()));
    seed = combine(seed, int(filter.person.kind));
    seed = combine(seed, filter.person.address);
    // -1 marks an unset criterion, so that it does not hash like the enum case whose value is 0.
    seed = combine(seed, filter.format ? int(*filter.format) : -1);
    seed = combine(seed, filter.status ? int(*filter.status) : -1);
    seed = combine(seed, filter.work ? int(*filter.work) : -1);
    seed = combine(seed, filter.platform ? int(*filter.platform) : -1);
    seed = combine(seed, filter.brandID.value_or(QUuid()));
    seed = combine(seed, int(filter.brandID.has_value()));
    seed = combine(seed, filter.search);
    return seed;
}

// ---------------------------------------------------------------------------
// AssignmentGrouping

QString toString(AssignmentGrouping grouping)
{
    switch (grouping) {
    case AssignmentGrouping::none:
        return QStringLiteral("none");
    case AssignmentGrouping::work:
        return QStringLiteral("work");
    case AssignmentGrouping::format:
        return QStringLiteral("format");
    case AssignmentGrouping::adventure:
        return QStringLiteral("adventure");
    case AssignmentGrouping::person:
        return QStringLiteral("person");
    }
    return {};
}

// Searches by way of `toString`, so the texts are kept in one place. A new case must also be added
// to `allAssignmentGroupings`, or its stored text reads back as absent.
std::optional<AssignmentGrouping> assignmentGroupingFromString(const QString& text)
{
    for (const AssignmentGrouping grouping : allAssignmentGroupings)
        if (toString(grouping) == text)
            return grouping;
    return std::nullopt;
}

QString label(AssignmentGrouping grouping)
{
    switch (grouping) {
    case AssignmentGrouping::none:
        return QStringLiteral("Ohne Gruppen");
    case AssignmentGrouping::work:
        return QStringLiteral("Nach Art");
    case AssignmentGrouping::format:
        return QStringLiteral("Nach Format");
    case AssignmentGrouping::adventure:
        return QStringLiteral("Nach Abenteuer");
    case AssignmentGrouping::person:
        return QStringLiteral("Nach Person");
    }
    return {};
}

// The assignments are hashed in sequence, so their order counts, as it does for `==`.
size_t qHash(const AssignmentGroup& group, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, group.id);
    seed = combine(seed, group.title);
    return qHashRange(group.assignments.cbegin(), group.assignments.cend(), seed);
}

// Within a group the assignments keep the order of the input. `adventureTitle` is called only when
// grouping by adventure and `personName` only when grouping by person, once for each distinct key;
// the other modes never touch them.
QList<AssignmentGroup> groups(AssignmentGrouping grouping, const QList<Assignment>& assignments,
                              const std::function<QString(const QString&)>& adventureTitle,
                              const std::function<QString(const std::optional<QString>&)>& personName)
{
    QList<AssignmentGroup> result;
    switch (grouping) {
    case AssignmentGrouping::none:
        // The only branch that returns a group for an empty list: one group without a title and
        // without assignments.
        result.append(AssignmentGroup{QStringLiteral("all"), QString(), assignments});
        break;
    case AssignmentGrouping::work:
        // Groups come in the order of `allWorkKinds`, not in the order of the list, with one pass
        // over the list for each kind.
        for (const WorkKind kind : allWorkKinds) {
            AssignmentGroup group{toString(kind), label(kind), {}};
            for (const Assignment& a : assignments)
                if (work(a.format) == kind)
                    group.assignments.append(a);
            if (!group.assignments.isEmpty())
                result.append(std::move(group));
        }
        break;
    case AssignmentGrouping::format:
        for (const AssignmentFormat format : allAssignmentFormats) {
            AssignmentGroup group{toString(format), label(format), {}};
            for (const Assignment& a : assignments)
                if (a.format == format)
                    group.assignments.append(a);
            if (!group.assignments.isEmpty())
                result.append(std::move(group));
        }
        break;
    case AssignmentGrouping::adventure: {
        QList<std::pair<QString, QString>> pairs;
        // Maps an adventure's path to its place in `members`. Only `pairs` is sorted later, so
        // these places stay valid: with b at 0 and a at 1, the sorted pairs are a, b and still
        // find `members[1]` and `members[0]`.
        QHash<QString, qsizetype> index;
        QList<QList<Assignment>> members;
        QList<Assignment> without;
        for (const Assignment& a : assignments) {
            if (!a.adventureID) {
                without.append(a);
                continue;
            }
            auto it = index.constFind(*a.adventureID);
            if (it == index.cend()) {
                // `members.size()` is read before the new list is appended and is therefore the
                // index that list will get. Reordering these steps would put assignments into the
                // wrong group.
                it = index.insert(*a.adventureID, members.size());
                pairs.append({*a.adventureID, adventureTitle(*a.adventureID)});
                members.append(QList<Assignment>());
            }
            members[*it].append(a);
        }
        detail_assignment_filter::sortByTitle(pairs);
        for (const auto& [id, title] : pairs)
            result.append(AssignmentGroup{id, title, members[index.value(id)]});
        // Appended after the sorted groups, so it stays last however its title would sort.
        if (!without.isEmpty())
            result.append(AssignmentGroup{QStringLiteral("none"), QStringLiteral("Ohne Abenteuer"), without});
        break;
    }
    case AssignmentGrouping::person: {
        QList<std::pair<QString, QString>> pairs;
        // Works as for adventures: the index points into `members`, which keeps its order while
        // `pairs` is sorted.
        QHash<QString, qsizetype> index;
        QList<QList<Assignment>> members;
        QList<Assignment> unassigned;
        for (const Assignment& a : assignments) {
            if (!a.assignee) {
                unassigned.append(a);
                continue;
            }
            auto it = index.constFind(*a.assignee);
            if (it == index.cend()) {
                it = index.insert(*a.assignee, members.size());
                pairs.append({*a.assignee, personName(*a.assignee)});
                members.append(QList<Assignment>());
            }
            members[*it].append(a);
        }
        // Appended before the sorted people, so the unassigned come first whatever name
        // `personName` gives them.
        if (!unassigned.isEmpty())
            result.append(AssignmentGroup{QStringLiteral("nobody"), personName(std::nullopt), unassigned});
        detail_assignment_filter::sortByTitle(pairs);
        for (const auto& [id, title] : pairs)
            result.append(AssignmentGroup{id, title, members[index.value(id)]});
        break;
    }
    }
    return result;
}

// ---------------------------------------------------------------------------
// AgendaDay

QList<AgendaDay> AgendaDay::make(const QList<Assignment>& assignments, const QDateTime& from, qint64 days,
                                 const Calendar& calendar)
{
    QList<AgendaDay> result;
    if (days < 1)
        return result;
    const std::optional<QDateTime> start = calendar.startOfDay(from);
    if (!start)
        return result;

    // The days and their spans; a day holds what lies in its span, which is
    // the calendar's same-day test. Only events inside the spans are taken,
    // so a long board costs one comparison per date outside them.
    struct Slot {
        QDateTime date;
        std::optional<DateInterval> span;
    };
    QList<Slot> daySpans;
    bool allSpans = true;
    std::optional<QDateTime> first;
    std::optional<QDateTime> last;
    for (qint64 offset = 0; offset < days; ++offset) {
        // Each day is counted from the first day, not from the one before, so a day that cannot be
        // computed does not stop those after it.
        const std::optional<QDateTime> date = calendar.addingDays(*start, offset);
        if (!date)
            continue;
        Slot slot{*date, calendar.dayInterval(*date)};
        if (slot.span) {
            // `first` and `last` enclose all spans: the earliest start and the latest end. With
            // spans for 3 to 5 March, running from midnight to midnight, they are 3 March 00:00
            // and 6 March 00:00.
            if (!first || slot.span->start < *first)
                first = slot.span->start;
            if (!last || slot.span->end > *last)
                last = slot.span->end;
        } else {
            // A day without a span is filled through `isSameDay`, and its dates may lie outside
            // the known range. One such day therefore switches the range check off for all dates.
            allSpans = false;
        }
        daySpans.append(std::move(slot));
    }
    // The end is exclusive: in the example of 3 to 5 March, a date at exactly 6 March 00:00 is not
    // wanted. If no day could be computed, `first` is unset and nothing is taken.
    const auto wanted = [&](const QDateTime& date) { return !allSpans || (first && date >= *first && date < *last); };

    // The dates first, sorted; an event (with its copy of the assignment)
    // is made once, for the day that shows it.
    struct Hit {
        QDateTime date;
        Event::Kind kind;
        const Assignment* assignment;
    };
    // The hits point into `assignments`, which must not change until the days are filled.
    std::vector<Hit> hits;
    for (const Assignment& a : assignments) {
        // The due date is pushed before the post date, so when both fall on one moment the stable
        // sort leaves the due event first.
        if (a.due && wanted(*a.due))
            hits.push_back(Hit{*a.due, Event::Kind::due, &a});
        if (a.postAt && wanted(*a.postAt))
            hits.push_back(Hit{*a.postAt, Event::Kind::post, &a});
    }
    // The binary search below relies on this order, and so does the ascending order of events
    // within each day.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.date < b.date; });

    result.reserve(daySpans.size());
    for (const Slot& slot : daySpans) {
        AgendaDay day{slot.date, {}};
        if (slot.span) {
            // Jumps to the first hit at or after the start of the day and runs to the exclusive
            // end. A date at midnight thus belongs only to the day that begins then.
            auto it = std::lower_bound(hits.cbegin(), hits.cend(), slot.span->start,
                                       [](const Hit& hit, const QDateTime& date) { return hit.date < date; });
            for (; it != hits.cend() && it->date < slot.span->end; ++it)
                day.events.append(Event{it->date, it->kind, *it->assignment});
        } else {
            for (const Hit& hit : hits)
                if (calendar.isSameDay(hit.date, slot.date))
                    day.events.append(Event{hit.date, hit.kind, *hit.assignment});
        }
        // A day without events is kept, so the agenda also shows free days.
        result.append(std::move(day));
    }
    return result;
}

size_t qHash(const AgendaDay::Event& event, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, event.date);
    seed = combine(seed, int(event.kind));
    return combine(seed, event.assignment);
}

size_t qHash(const AgendaDay& day, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, day.date);
    return qHashRange(day.events.cbegin(), day.events.cend(), seed);
}

} // namespace kelvast::tasks
